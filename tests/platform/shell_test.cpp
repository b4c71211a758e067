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
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$TAV_SHELL_OUT.tmp\" && mv \"$TAV_SHELL_OUT.tmp\" \"$TAV_SHELL_OUT\"\n");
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
