/*
 * Checks IniFile and IniSnapshot against files on disk, mostly in a temporary folder made by the
 * test itself. Content goes in as raw or ANSI-encoded bytes, is read or changed through IniFile,
 * and is then compared as decoded text, as raw values or as the whole file. An IniFile follows
 * later changes to its file, while an IniSnapshot keeps what it read when it was built.
 */
#include "platform/ini/IniFile.h"

#include "platform/ansi/Ansi.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The QFile is closed on return, which flushes the content before a test opens the path. The
// folder must outlive that path, since QTemporaryDir deletes its contents when destroyed.
QString writeFile(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

// Opened without the Text flag, so line ends stay as they are and can be compared byte for byte.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

TEST(IniFile, ReadsLikeWindows)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, ansi::encode(QStringLiteral("; comment\r\n[VELBO]\r\nUserName = 张三 \r\n"
                                                                    "quoted=\"a b\"\r\nempty=\r\n[Duty]\r\n"
                                                                    "Server=10.0.0.1\n[设置]\r\n名字=李四\r\n")));
    const IniFile ini(path);
    const IniSnapshot snapshot(ini);
    struct Case {
        const char *section, *key, *value;
    };
    const Case cases[] = {
        {"velbo", "username", "张三"},  // names without regard to case, value trimmed
        {"Velbo", "Quoted", "a b"},     // one pair of quotes dropped
        {"velbo", "empty", ""},           {"duty", "SERVER", "10.0.0.1"},  // LF-only line ends
        {"velbo", "Server", "<none>"},                                     // a key of another section
        {"nosuch", "UserName", "<none>"}, {"设置", "名字", "李四"},        // names in the ANSI code page
        {"设置", "名", "<none>"},
    };
    for (const Case &c : cases) {
        const QString section = QString::fromUtf8(c.section), key = QString::fromUtf8(c.key);
        EXPECT_EQ(ini.readString(section, key, QStringLiteral("<none>")), QString::fromUtf8(c.value))
            << c.section << "/" << c.key;
        EXPECT_EQ(snapshot.readString(section, key, QStringLiteral("<none>")), QString::fromUtf8(c.value))
            << "snapshot " << c.section << "/" << c.key;
    }

    // A snapshot keeps the contents it read: later writes are the file's, not its own.
    IniFile(path).writeString(QStringLiteral("velbo"), QStringLiteral("UserName"), QStringLiteral("王五"));
    EXPECT_EQ(snapshot.readString(QStringLiteral("velbo"), QStringLiteral("UserName")), QStringLiteral("张三"));
    // The write went through a different IniFile object, so the new name shows that this one holds
    // no stale contents.
    EXPECT_EQ(ini.readString(QStringLiteral("velbo"), QStringLiteral("UserName")), QStringLiteral("王五"));
    EXPECT_EQ(IniSnapshot(IniFile(dir.filePath(QStringLiteral("missing.ini"))))
                  .readRaw(QStringLiteral("velbo"), QStringLiteral("UserName"), "<none>"),
              QByteArray("<none>"));
}

TEST(IniFile, RawBytesAreKeptExactly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    IniFile ini(path);
    // 0x81 0xFF is no valid GBK pair, so a trip through text would damage it; the "=;[x]" tail
    // would suffer if parsed as syntax.
    const QByteArray raw("\x81\xFF\x01\x7F=;[x]", 9);
    ASSERT_TRUE(ini.writeRaw(QStringLiteral("velbo"), QStringLiteral("PassWord"), raw));
    EXPECT_EQ(ini.readRaw(QStringLiteral("VELBO"), QStringLiteral("password")), raw);
    // A value a line cannot carry is refused, and the file stays as it was.
    EXPECT_FALSE(ini.writeRaw(QStringLiteral("velbo"), QStringLiteral("PassWord"), QByteArray("a\nb")));
    EXPECT_EQ(ini.readRaw(QStringLiteral("velbo"), QStringLiteral("PassWord")), raw);
}

TEST(IniFile, WritesInPlaceAndAtOnce)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[velbo]\r\nUserName=a\r\nStyle=1\r\n\r\n[Duty]\r\nInTime=08:30\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.writeString(QStringLiteral("VELBO"), QStringLiteral("style"), QStringLiteral("3")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("velbo"), QStringLiteral("HomePage"), QStringLiteral("http://x")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("PlayKind"), QStringLiteral("Loop"), QStringLiteral("1")));
    // "style" replaces its line and takes the caller's spelling, while the [velbo] header keeps
    // its own. HomePage lands before the blank line that ends its section, and the new section
    // follows a blank line at the end.
    EXPECT_EQ(readFile(path), QByteArray("[velbo]\r\nUserName=a\r\nstyle=3\r\nHomePage=http://x\r\n\r\n"
                                         "[Duty]\r\nInTime=08:30\r\n\r\n[PlayKind]\r\nLoop=1\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits, leaving only the permissions: the owner alone may read
    // and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(IniFile, NeverThrowsOnMissingOrUnwritableFiles)
{
    // The parent folder is absent too, so the write cannot succeed by creating the file.
    const IniFile missing(QStringLiteral("/nonexistent/dir/Config.ini"));
    EXPECT_EQ(missing.readString(QStringLiteral("velbo"), QStringLiteral("UserName")), QString());
    IniFile unwritable(QStringLiteral("/nonexistent/dir/Config.ini"));
    EXPECT_FALSE(unwritable.writeString(QStringLiteral("velbo"), QStringLiteral("UserName"), QStringLiteral("x")));
}
