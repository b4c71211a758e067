// The names received files get on a real folder: cut to what the file system takes, numbered when
// taken, never over another file, by each of the three ways a received file is made.

#include "platform/net/ReceivedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Length in the file system's encoding, which is what the name limit counts: in UTF-8 a single
// QChar such as 报 takes 3 bytes.
qsizetype bytes(const QString &name)
{
    return QFile::encodeName(name).size();
}

// The marker text keeps a file that cannot be opened distinct from an empty one, which would
// otherwise both read as no bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(FittedFileName, NumberBeforeTheExtensionAndWholeCharactersWithinTheLimit)
{
    const QString a300(300, QLatin1Char('a'));
    const QString e = u("e\xCC\x81");  // "e" and a combining acute: one character of 3 bytes
    struct Case {
        QString name;
        int number;
        QString suffix;
        QString fitted;
    };
    // The long cases add up to at most 255 bytes: 251 + 4 for ".pdf", or 246 + 5 + 4 once " (12)"
    // goes in. Whole characters may leave a gap: 62 emoji of 4 bytes plus ".png" make 252, and a
    // 63rd would make 256. A suffix is kept whole after the extension, so ".7.quorvel" takes 10
    // more bytes from the stem.
    const Case cases[] = {
        {u("photo.jpg"), 1, {}, u("photo.jpg")},
        {u("photo.jpg"), 2, {}, u("photo (2).jpg")},
        {u("README"), 3, {}, u("README (3)")},
        {u(".bashrc"), 2, {}, u(".bashrc (2)")},
        {u("archive.tar.gz"), 2, {}, u("archive.tar (2).gz")},
        {a300 + u(".pdf"), 1, {}, QString(251, QLatin1Char('a')) + u(".pdf")},
        {a300 + u(".pdf"), 12, {}, QString(246, QLatin1Char('a')) + u(" (12).pdf")},
        // 3 bytes a character: 83 of them and the extension, never a part of the 84th.
        {u("报").repeated(100) + u(".doc"), 1, {}, u("报").repeated(83) + u(".doc")},
        {e.repeated(130) + u(".txt"), 1, {}, e.repeated(83) + u(".txt")},
        {u("\xF0\x9F\x98\x80").repeated(70) + u(".png"), 1, {}, u("\xF0\x9F\x98\x80").repeated(62) + u(".png")},
        // An extension that leaves no room: the end of the name goes.
        {u("a.") + a300, 2, {}, u("a.") + QString(249, QLatin1Char('a')) + u(" (2)")},
        {a300 + u(".bin"), 1, u(".7.quorvel"), QString(241, QLatin1Char('a')) + u(".bin.7.quorvel")},
        {u("a.bin"), 1, u(".7.quorvel"), u("a.bin.7.quorvel")},
    };
    for (const Case &c : cases) {
        const QString fitted = net::FittedFileName(c.name, c.number, c.suffix);
        EXPECT_EQ(fitted, c.fitted) << c.name.left(20).toStdString() << " " << c.number;
        EXPECT_LE(bytes(fitted), net::MaxNameBytes) << c.name.left(20).toStdString();
    }
}

TEST(ReceivedFileName, ALongNameIsCutOnceAndStaysAsItIs)
{
    const QString name = net::ReceivedFileName(u("C:\\mail\\") + QString(296, QLatin1Char('x')) + u(".jpg"));
    EXPECT_EQ(name, QString(251, QLatin1Char('x')) + u(".jpg"));
    // Fitting a name that already fits must change nothing, or a name passed through twice would
    // shrink or differ between callers.
    EXPECT_EQ(net::ReceivedFileName(name), name);
}

namespace {

// One way a received file is made: `name` with `content` in `folder`, its full path or empty.
using MakeFile = std::function<QString(const QString &folder, const QString &name, const QByteArray &content)>;

// The file is open when the call returns a path; its destructor flushes and closes it on return,
// so the caller can read the content back at once.
QString created(const QString &folder, const QString &name, const QByteArray &content)
{
    QFile file;
    const QString path = net::CreateReceivedFile(folder, name, file);
    if (!path.isEmpty())
        file.write(content);
    return path;
}

// A failed write skips the commit and gives the empty path that stands for failure.
QString written(const QString &folder, const QString &name, const QByteArray &content)
{
    net::ReceivedFileWriter writer(folder, name);
    return writer.write(content.constData(), content.size()) ? writer.commit() : QString();
}

QString finished(const QString &folder, const QString &name, const QByteArray &content)
{
    // Counts across calls, so that each call in this process uses a partial name of its own.
    static int parts = 0;
    const QString part = QStringLiteral("part%1.quorvel").arg(++parts);
    QFile file;
    if (!net::OpenPartialFile(folder, part, file))
        return {};
    file.write(content);
    // QFile buffers writes; closing first puts the bytes on disk before the file gets its final
    // name.
    file.close();
    return net::FinishPartialFile(folder, part, name);
}

class ReceivedFiles : public ::testing::TestWithParam<MakeFile> {};

}  // namespace

TEST_P(ReceivedFiles, FiveOfOneNameAreNumberedAndALongNameIsSaved)
{
    QTemporaryDir dir;
    const MakeFile &make = GetParam();
    for (int i = 1; i <= 5; ++i) {
        // The content is the file's own number, so the second loop would notice a later file
        // written over an earlier one.
        const QString path = make(dir.path(), u("photo.jpg"), QByteArray::number(i));
        const QString expected = i == 1 ? u("photo.jpg") : QStringLiteral("photo (%1).jpg").arg(i);
        EXPECT_EQ(path, QDir(dir.path()).filePath(expected));
    }
    for (int i = 1; i <= 5; ++i) {
        const QString name = i == 1 ? u("photo.jpg") : QStringLiteral("photo (%1).jpg").arg(i);
        EXPECT_EQ(readAll(QDir(dir.path()).filePath(name)), QByteArray::number(i)) << name.toStdString();
    }

    // 83 characters of 3 bytes plus ".pdf" make 253 bytes. Adding " (2)" would give 257, so the
    // second file has to lose one more character: 82 * 3 + 4 + 4 = 254.
    const QString longName = net::ReceivedFileName(u("长").repeated(100) + u(".pdf"));
    const QString first = make(dir.path(), longName, "one");
    const QString second = make(dir.path(), longName, "two");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_TRUE(QFileInfo(second).fileName().endsWith(u(" (2).pdf"))) << second.toStdString();
    EXPECT_LE(bytes(QFileInfo(second).fileName()), net::MaxNameBytes);
    EXPECT_EQ(readAll(first), QByteArray("one"));
    EXPECT_EQ(readAll(second), QByteArray("two"));
    // Five photos and two long names; a leftover partial or hidden file would raise the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 7);
}

TEST_P(ReceivedFiles, EveryNumberTakenLeavesTheFileUnsavedAndTheOthersAlone)
{
    QTemporaryDir dir;
    // Takes each name the code under test may try, from "scan.pdf" for number 1 up to the highest
    // number, with empty files.
    for (int i = 1; i <= net::MaxNameNumber; ++i) {
        QFile f(QDir(dir.path()).filePath(net::FittedFileName(u("scan.pdf"), i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Cleared so that an old EEXIST cannot pass the check below; the value must also survive the
    // helper's own cleanup on return.
    errno = 0;
    EXPECT_EQ(GetParam()(dir.path(), u("scan.pdf"), "new"), QString());
    EXPECT_EQ(errno, EEXIST);
    // Only scan names are counted, so this does not say whether a partial file stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList({u("scan*")}, QDir::Files | QDir::Hidden).size(), net::MaxNameNumber);
    // Empty means present and untouched: "new" would show an overwrite, and "<missing>" a removed
    // file.
    EXPECT_EQ(readAll(QDir(dir.path()).filePath(u("scan.pdf"))), QByteArray());
}

// Runs both tests above once for each way of making a file, so a new way needs only another value
// here.
INSTANTIATE_TEST_SUITE_P(EachWay, ReceivedFiles,
                         ::testing::Values(MakeFile(created), MakeFile(written), MakeFile(finished)));
