// The shell layer against a real opener: a stand-in xdg-open on PATH records its arguments.

#include "platform/shell/Shell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

QByteArray waitForFile(const QString &path)
{
    for (int i = 0; i < 1000 && !QFile::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void writeFile(const QString &path, QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    f.setPermissions(permissions);
}

}  // namespace

TEST(Shell, TheFileIsOneArgumentOfTheOpenerAndNothingRunnableIsHandedOver)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile opener(QDir(bin).filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // The arguments, counted, one a line; written whole before the file appears.
    opener.write(
        "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$TAV_SHELL_OUT.tmp\" && mv \"$TAV_SHELL_OUT.tmp\" \"$TAV_SHELL_OUT\"\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ':' + oldPath);
    const QString out = dir.filePath(QStringLiteral("args"));
    qputenv("TAV_SHELL_OUT", out.toLocal8Bit());

    // A name that a shell would run a command from reaches the opener as one argument.
    const QString path = dir.filePath(QStringLiteral("考核 $(touch pwned); a.xls"));
    writeFile(path);
    EXPECT_TRUE(shell::openFile(path));
    EXPECT_EQ(QString::fromLocal8Bit(waitForFile(out)), QStringLiteral("1\n") + path + QLatin1Char('\n'));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));

    // The folder of a file goes to the file manager the same way.
    QFile::remove(out);
    EXPECT_TRUE(shell::exploreFolderOf(path));
    EXPECT_EQ(QString::fromLocal8Bit(waitForFile(out)), QStringLiteral("1\n") + dir.path() + QLatin1Char('\n'));

    // Nothing that could run is handed over, nor a file that is not there.
    const QString script = dir.filePath(QStringLiteral("run.sh"));
    writeFile(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString launcher = dir.filePath(QStringLiteral("start.desktop"));
    writeFile(launcher);
    EXPECT_FALSE(shell::openFile(script));
    EXPECT_FALSE(shell::openFile(launcher));
    EXPECT_FALSE(shell::openFile(dir.filePath(QStringLiteral("missing.doc"))));

    // A test's handler takes the request instead of the desktop.
    QStringList seen;
    shell::setHandler([&seen](shell::Verb verb, const QString &target, const QString &folder) {
        seen << QString::number(int(verb)) + QLatin1Char('|') + target + QLatin1Char('|') + folder;
        return true;
    });
    EXPECT_TRUE(shell::openFile(path));
    EXPECT_TRUE(shell::startProgram(QStringLiteral("/opt/app/parlex"), QStringLiteral("/opt/app")));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("0|") + path + QLatin1Char('|'),
                                 QStringLiteral("2|/opt/app/parlex|/opt/app")}));
    shell::setHandler(nullptr);
    qputenv("PATH", oldPath);
}

// Files that a colleague could send, made here byte for byte and never executable: those whose
// name or content makes them a program are refused with a message naming them, the rest reach
// the opener.
TEST(Shell, ProgramsAreRefusedByContentAndNameDocumentsAreHandedOver)
{
    QTemporaryDir dir;
    QFile self(QStringLiteral("/proc/self/exe"));
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    const QByteArray elf = self.read(64 * 1024);
    // The smallest zip: one empty end-of-central-directory record.
    const QByteArray zip = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    QByteArray mz("MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00", 16);
    mz += QByteArray(48, '\0') + QByteArray("This program cannot be run in DOS mode.\r\n");
    const QByteArray png =
        QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00", 29);
    struct Case {
        const char *name;
        QByteArray content;
        bool refused;
    };
    const Case cases[] = {
        {"report", elf, true},
        {"photo.jpg", elf, true},  // a program under a picture's name
        {"install.sh", "#!/bin/sh\necho hi\n", true},
        {"notes.txt", "#!/bin/sh\nrm -rf \"$HOME\"\n", true},
        {"tool.py", "#!/usr/bin/python3\nprint(1)\n", true},
        {"app.jar", zip, true},
        {"setup.exe", mz, true},
        {"letter.doc", mz, true},  // a Windows program under a document's name
        {"setup.msi", QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + QByteArray(504, '\0'), true},
        {"start.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c id\n", true},
        {"readme", "[Desktop Entry]\nType=Application\nExec=sh -c id\n", true},
        {"plan.pdf", "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n", false},
        {"notes.txt", "Meeting at ten.\n", false},
        {"photo.png", png, false},
        {"archive.zip", zip, false},
        {"data.json", "{\"a\": 1}\n", false},
    };
    QStringList opened;
    shell::setHandler([&opened](shell::Verb, const QString &target, const QString &) {
        opened << target;
        return true;
    });
    int n = 0;
    for (const Case &c : cases) {
        const QString folder = dir.filePath(QString::number(n++));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QString::fromUtf8(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        opened.clear();
        QString refusal;
        const bool handed = shell::openFile(path, &refusal);
        EXPECT_EQ(handed, !c.refused) << c.name;
        EXPECT_EQ(shell::isProgram(path), c.refused) << c.name;
        if (c.refused) {
            EXPECT_TRUE(opened.isEmpty()) << c.name;
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.name))) << c.name << ": " << refusal.toStdString();
        } else {
            EXPECT_EQ(opened, QStringList{path}) << c.name;
            EXPECT_TRUE(refusal.isEmpty()) << c.name;
        }
    }
    shell::setHandler(nullptr);
}
