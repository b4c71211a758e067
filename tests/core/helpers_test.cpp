/*
 * Checks the free helper functions for text, files and addresses, mostly with tables of inputs and
 * expected results. File tests work inside a QTemporaryDir that removes itself, and the address
 * tests depend on the network set-up of the machine that runs them.
 */
#include "client/core/Helpers.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

// CutField changes both arguments: the text before the first semicolon goes to field and the line
// keeps what follows it. Repeated calls therefore walk a line: "SendLeave;abc;" gives "SendLeave"
// and leaves "abc;", then "abc" and an empty line. Without a semicolon the whole line becomes the
// field.
TEST(CutField, WalksALine)
{
    struct Case {
        const char *line, *field, *rest;
    };
    const Case cases[] = {
        {"SendLeave;abc;", "SendLeave", "abc;"},
        {"abc;", "abc", ""},
        {"", "", ""},
        {";rest", "", "rest"},
        {";;x", "", ";x"},
        {"no separator", "no separator", ""},
        {"请假;张三", "请假", "张三"},
    };
    for (const Case &c : cases) {
        QString line = QString::fromUtf8(c.line);
        // The old value must be overwritten even when the line is empty, or a caller would read
        // the previous field again.
        QString field = QStringLiteral("stale");
        CutField(line, field);
        EXPECT_EQ(field, QString::fromUtf8(c.field)) << c.line;
        EXPECT_EQ(line, QString::fromUtf8(c.rest)) << c.line;
    }
}

TEST(SizeText, UnitsAndBounds)
{
    struct Case {
        const char *size, *text;
    };
    // The unit is chosen before rounding: 1048575 is one byte short of 1 MB, so it stays in KB and
    // 1023.999 is printed as 1024.00KB. 1536 / 1024 gives 1.50KB.
    const Case cases[] = {
        {"0", "0Byte"},           {"1023", "1023Byte"},  {"1024", "1.00KB"},          {"1536", "1.50KB"},
        {"1048575", "1024.00KB"}, {"1048576", "1.00MB"}, {"1073741823", "1024.00MB"}, {"1073741824", "1.00GB"},
        {"2147483647", "2.00GB"},
    };
    // A default-constructed QLocale holds the current default, which is put back after the loop so
    // that later tests do not inherit the German one.
    const QLocale before;
    // The decimal separator is the locale's; a decimal-comma locale groups nothing either.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const Case &c : cases) {
            QString text = QString::fromLatin1(c.text);
            text.replace(QLatin1Char('.'), locale.decimalPoint());
            EXPECT_EQ(SizeText(QString::fromLatin1(c.size)), text) << c.size << " " << locale.name().toStdString();
        }
    }
    QLocale::setDefault(before);
    // 2147483648 is one above the largest signed 32-bit value, the last size accepted above.
    // Empty, non-numeric and fractional text throws as well.
    for (const char *bad : {"", "abc", "2147483648", "1.5"})
        EXPECT_THROW(SizeText(QString::fromLatin1(bad)), std::invalid_argument) << bad;
}

TEST(SaveTextAsHtml, ConvertsLineEndsOnlyForPlainText)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.htm"));
    // The page is UTF-8 behind its byte-order mark.
    auto saved = [&](const QString &text) {
        EXPECT_TRUE(SaveTextAsHtml(text, file));
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << bytes.left(3).toHex().constData();
        return QString::fromUtf8(bytes.mid(3));
    };
    EXPECT_EQ(saved(QStringLiteral("a\r\nb")), QStringLiteral("a<br>b"));
    // Body tags in any mix of case mark the text as finished HTML, whose line ends stay. An html
    // tag alone, as in the next case, does not, so its line ends still become br tags.
    EXPECT_EQ(saved(QStringLiteral("<BODY>x\r\ny</Body>")), QStringLiteral("<BODY>x\r\ny</Body>"));
    EXPECT_EQ(saved(QStringLiteral("<html>x\r\ny")), QStringLiteral("<html>x<br>y"));
    EXPECT_EQ(saved(QStringLiteral("中文\r\n")), QStringLiteral("中文<br>"));
    // Characters that GBK lacks and a page that names another charset are kept as they are.
    const QString page = QStringLiteral("<html><meta charset=\"gb2312\"><body>한국어 €</body></html>");
    EXPECT_EQ(saved(page), page);
}

TEST(DeleteDirectoryTree, EmptiesButKeepsTheFolder)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    root.mkpath(QStringLiteral("mailbox/1/inner"));
    QFile(root.filePath(QStringLiteral("mailbox/1/inner/a.txt"))).open(QIODevice::WriteOnly);
    QFile(root.filePath(QStringLiteral("mailbox/.hidden"))).open(QIODevice::WriteOnly);
    // The path is passed with a trailing slash. Nested folders and the hidden file must go, while
    // the mailbox folder itself stays.
    DeleteDirectoryTree(root.filePath(QStringLiteral("mailbox")) + QLatin1Char('/'));
    EXPECT_TRUE(root.exists(QStringLiteral("mailbox")));
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("mailbox")))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
}

TEST(HostToIP, ResolvesOrGivesEmpty)
{
    EXPECT_EQ(HostToIP(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
    // The .invalid top-level domain is reserved and never resolves, so this takes the failure
    // path, which yields an empty string instead of an exception.
    EXPECT_EQ(HostToIP(QStringLiteral("no-such-host.invalid")), QString());
    EXPECT_EQ(HostToIP(QString()), QString());
}

TEST(DetectLocalIP, IsNotLoopbackWhileAnotherAddressExists)
{
    const QString ip = DetectLocalIP();
    QHostAddress a;
    ASSERT_TRUE(a.setAddress(ip)) << ip.toStdString();
    EXPECT_EQ(a.protocol(), QAbstractSocket::IPv4Protocol);
    // A machine may have no IPv4 address besides loopback, so loopback is ruled out only when the
    // interfaces offer another one.
    bool other = false;
    for (const QHostAddress &candidate : QNetworkInterface::allAddresses())
        other = other || (candidate.protocol() == QAbstractSocket::IPv4Protocol && !candidate.isLoopback());
    if (other) {
        EXPECT_FALSE(a.isLoopback()) << ip.toStdString();
    }
}
