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

}  // namespace

TEST(Shell, TheFileIsOneArgumentOfTheOpenerNeverACommand)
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
    const QString path = dir.filePath(QStringLiteral("考核 $(touch pwned); a.xls"));
    EXPECT_TRUE(shell::open(path));
    EXPECT_EQ(QString::fromLocal8Bit(waitForFile(out)), QStringLiteral("1\n") + path + QLatin1Char('\n'));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));

    // A relative path reaches the opener as the absolute path of the current folder's file.
    QFile::remove(out);
    EXPECT_TRUE(shell::open(QStringLiteral("report.doc")));
    EXPECT_EQ(QString::fromLocal8Bit(waitForFile(out)),
              QStringLiteral("1\n") + QDir::current().absoluteFilePath(QStringLiteral("report.doc")) + QLatin1Char('\n'));

    // No opener: false. A test's handler takes the request instead of the desktop.
    qputenv("PATH", dir.filePath(QStringLiteral("nothing")).toLocal8Bit());
    EXPECT_FALSE(shell::open(path));
    QString seen;
    shell::setOpenHandler([&seen](const QString &p) {
        seen = p;
        return true;
    });
    EXPECT_TRUE(shell::open(path));
    EXPECT_EQ(seen, path);
    shell::setOpenHandler(nullptr);
    qputenv("PATH", oldPath);
}
