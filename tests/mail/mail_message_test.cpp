/*
 * Checks the way of a received mail from raw bytes to a mailbox row: ParseMail() decodes headers
 * and parts, and BuildInboxMail() picks the text, cleans the header texts and saves attachments.
 * Further tests call the helpers for encoded words, file names, folders, sizes and dates directly.
 * Tests that can write files use the MailboxTest fixture, which sets AppDir to a fresh temporary
 * folder before any mailbox path is asked for. Several look at the files on disk as well as at the
 * returned row.
 */
#include "MailSamples.h"

#include "client/core/Globals.h"
#include "client/mail/InboxMail.h"
#include "client/mail/MailMessage.h"
#include "client/mail/Mailbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using samples::crlf;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one, which matters where a
    // file is expected to have stayed empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each test gets a program folder of its own.
class MailboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppDir = dir.path() + QLatin1Char('/');
    }
    QStringList filesIn(const QString &folder) const
    {
        // Hidden and System also list dot files and broken links, so a stray entry cannot go
        // unnoticed.
        return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    }
    QTemporaryDir dir;
};

// An attachment part named by a Q encoded word, so any byte can go into the name.
QByteArray attachmentNamed(const QByteArray &boundary, const QByteArray &qName, const QByteArray &base64)
{
    return crlf({"--" + boundary, "Content-Type: application/octet-stream",
                 "Content-Disposition: attachment; filename=\"=?gbk?Q?" + qName + "?=\"",
                 "Content-Transfer-Encoding: base64", "", base64});
}

}  // namespace

TEST(MailReader, ReadsHeadersAndPartsOfAMultipartMail)
{
    const ParsedMail mail = ParseMail(samples::multipartMail());
    EXPECT_EQ(mail.messageId, QStringLiteral("<multi-1@example.org>"));
    EXPECT_EQ(mail.from, QStringLiteral("张三 <zhang@example.org>"));
    EXPECT_EQ(mail.to, QStringLiteral("Li Si <li@example.org>, 王五 <wang@example.org>"));
    EXPECT_EQ(mail.cc, QStringLiteral("chen@example.org"));
    // Two adjacent base64 words: GMime alone would keep only the first.
    EXPECT_EQ(mail.subject, QStringLiteral("中文测试"));
    // Compared as a moment in time, so the time zone of the machine does not matter.
    EXPECT_EQ(mail.date, QDateTime::fromString(QStringLiteral("2026-12-15T02:20:30Z"), Qt::ISODate));
    // The body of a multipart mail is the text before its first boundary, which mail programs
    // normally do not show.
    EXPECT_EQ(mail.body.trimmed(), QStringLiteral("This is a multi-part message in MIME format."));

    ASSERT_EQ(mail.parts.size(), 4u);
    EXPECT_FALSE(mail.parts[0].attachment);
    // GB2312 label, GBK-only characters.
    EXPECT_EQ(mail.parts[0].text.trimmed(), QStringLiteral("朱镕基喆 plain"));
    EXPECT_FALSE(mail.parts[1].attachment);
    EXPECT_EQ(mail.parts[1].text.trimmed(),
              QStringLiteral("<html><body>中 html, longer than the plain text</body></html>"));
    EXPECT_TRUE(mail.parts[2].attachment);
    EXPECT_EQ(mail.parts[2].fileName, QStringLiteral("中文.bin"));
    // The length is given because the data begins with a NUL: 2 + 6 + 1 = 9 bytes. The literal is
    // split since "\x01b" would be read as one longer hex escape.
    EXPECT_EQ(mail.parts[2].data, QByteArray("\x00\x01"
                                             "binary\xff",
                                             9));
    EXPECT_TRUE(mail.parts[3].attachment);
    EXPECT_EQ(mail.parts[3].fileName, QStringLiteral("附件.doc"));
    // Attachment data stays as the bytes that were sent, here GBK; only text parts are converted
    // to Unicode.
    EXPECT_EQ(mail.parts[3].data, samples::gbk(u"doc 内容"));
}

TEST(MailReader, UnlabelledBytesAreAnsiText)
{
    const ParsedMail mail = ParseMail(samples::plainGbkMail());
    EXPECT_EQ(mail.subject, QStringLiteral("你好"));
    ASSERT_EQ(mail.parts.size(), 1u);
    EXPECT_EQ(mail.parts[0].text.trimmed(), QStringLiteral("没有标签的正文"));
    EXPECT_FALSE(mail.date.isValid());
}

TEST(MailReader, HeaderBlockAloneGivesTheMessageId)
{
    // The value stands on a folded line of its own: the line break and the leading blanks are not
    // part of the id. A missing header, or no input at all, gives an empty id.
    EXPECT_EQ(ParseMail(crlf({"Subject: x", "Message-ID:", "  <folded@example.org>", ""})).messageId,
              QStringLiteral("<folded@example.org>"));
    EXPECT_TRUE(ParseMail(crlf({"Subject: none", ""})).messageId.isEmpty());
    EXPECT_TRUE(ParseMail(QByteArray()).messageId.isEmpty());
}

TEST(MailReader, RewritesBase64WordsAsQWords)
{
    // 1tDOxA== decodes to the bytes D6 D0 CE C4, written as Q escapes, and gb2312 becomes its
    // superset GB18030. YS1i is "a-b", where the hyphen is escaped as =2D. The word that is
    // already in Q form and the plain text around the words stay as they are.
    EXPECT_EQ(RewriteEncodedWordsForParser(" =?gb2312?B?1tDOxA==?= =?utf-8?b?YS1i?= tail =?x?Q?q_1?="),
              QByteArray(" =?GB18030?Q?=D6=D0=CE=C4?= =?utf-8?Q?a=2Db?= tail =?x?Q?q_1?="));
    EXPECT_EQ(RewriteEncodedWordsForParser("no words"), QByteArray("no words"));
}

TEST_F(MailboxTest, StoresTheLongestTextAndSavesAttachmentsInOneFolder)
{
    const InboxMail row = BuildInboxMail(ParseMail(samples::multipartMail()), 5000);
    EXPECT_EQ(row.from, QStringLiteral("张三 <zhang@example.org>"));
    EXPECT_EQ(row.to, QStringLiteral("Li Si <li@example.org>, 王五 <wang@example.org>"));
    EXPECT_EQ(row.subject, QStringLiteral("中文测试"));
    // Of the two text parts the HTML one is longer, so it becomes the content.
    EXPECT_TRUE(row.content.startsWith(QStringLiteral("<html><body>中 html")));
    // 5000 bytes are 4.88 KiB, and the fraction is dropped.
    EXPECT_EQ(row.size, 4);
    EXPECT_EQ(row.date, MailDateText(QDateTime::fromString(QStringLiteral("2026-12-15T02:20:30Z"), Qt::ISODate)));

    ASSERT_FALSE(row.attach.isEmpty());
    EXPECT_EQ(QFileInfo(row.attach).absolutePath(), MailboxPath());
    // The folder name is a date and a number, in the form 2026-12-15-1.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d-\\d+$")).match(QFileInfo(row.attach).fileName()).hasMatch());
    EXPECT_EQ(filesIn(row.attach), (QStringList{QStringLiteral("中文.bin"), QStringLiteral("附件.doc")}));
    EXPECT_EQ(readAll(row.attach + QStringLiteral("/中文.bin")), QByteArray("\x00\x01"
                                                                            "binary\xff",
                                                                            9));
}

TEST_F(MailboxTest, MailWithoutAttachmentsMakesNoFolder)
{
    const InboxMail row = BuildInboxMail(ParseMail(samples::plainGbkMail()), -1);
    EXPECT_EQ(row.content.trimmed(), QStringLiteral("没有标签的正文"));
    EXPECT_TRUE(row.attach.isEmpty());
    // The size was given as -1, unknown, and is stored as the minimum of 1 KiB.
    EXPECT_EQ(row.size, 1);
    EXPECT_TRUE(row.date.isEmpty());
    // The mailbox folder may exist or not, but a mail without attachments must leave nothing in
    // it.
    EXPECT_FALSE(QFileInfo::exists(MailboxPath()) && !QDir(MailboxPath()).isEmpty());
}

TEST_F(MailboxTest, Base64InsideTheMainTextIsDecoded)
{
    EXPECT_EQ(BuildInboxMail(ParseMail(samples::base64InBodyMail()), 100).content, QStringLiteral("正文在这里"));
}

TEST_F(MailboxTest, EqualTextPartsKeepTheFirstAndNoTextKeepsTheOwnBody)
{
    // "first" and "other" both have 5 letters. Only a longer part replaces the one already chosen,
    // so the first stays.
    const QByteArray twoTexts = crlf({"Content-Type: multipart/alternative; boundary=b", "", "--b",
                                      "Content-Type: text/plain", "", "first", "--b", "Content-Type: text/plain", "",
                                      "other", "--b--"});
    EXPECT_EQ(BuildInboxMail(ParseMail(twoTexts), 1).content.trimmed(), QStringLiteral("first"));

    // Without any text part the content falls back to the text before the first boundary.
    const QByteArray onlyFile = crlf({"Content-Type: multipart/mixed; boundary=b", "", "see the file", "--b",
                                      "Content-Type: application/pdf; name=a.pdf", "", "%PDF", "--b--"});
    const InboxMail row = BuildInboxMail(ParseMail(onlyFile), 1);
    EXPECT_EQ(row.content.trimmed(), QStringLiteral("see the file"));
    EXPECT_EQ(filesIn(row.attach), QStringList{QStringLiteral("a.pdf")});
}

TEST_F(MailboxTest, HeaderTextsLoseLineBreaksAndNul)
{
    // The encoded words hide CR LF, and in the name also "Bcc: x". If the decoded break were kept,
    // the text could start a header line of its own once it is put into another mail.
    const QByteArray mail = crlf(
        {"From: =?gbk?Q?Eve=0D=0ABcc=3A_x?= <eve@example.org>", "Subject: =?gbk?Q?a=0D=0Ab?=c", "", "x"});
    const InboxMail row = BuildInboxMail(ParseMail(mail), 1);
    EXPECT_EQ(row.subject, QStringLiteral("abc"));
    EXPECT_FALSE(row.from.contains(QLatin1Char('\n')) || row.from.contains(QLatin1Char('\r')));
    // The CR is dropped from the first word and the NUL from the second, and the blank between two
    // adjacent encoded words does not count, which leaves "abc".
    EXPECT_EQ(InboxHeaderText(QStringLiteral("=?gbk?Q?a=0Db?= =?gbk?Q?=00c?=")), QStringLiteral("abc"));
}

TEST_F(MailboxTest, AttachmentNamesStayInsideTheMailFolder)
{
    QByteArray mail = crlf({"Subject: names", "MIME-Version: 1.0", "Content-Type: multipart/mixed; boundary=b", ""});
    mail += attachmentNamed("b", "..=5C..=5Cevil.sh", "IyEvYmluL3No");  // ..\..\evil.sh
    mail += attachmentNamed("b", "/etc/passwd", "cm9vdA==");            // absolute path
    mail += attachmentNamed("b", "dir/..", "eA==");                     // nothing left but ".."
    mail += attachmentNamed("b", ".", "eA==");
    mail += attachmentNamed("b", "bell=07name", "eA==");  // a control character
    mail += attachmentNamed("b", "dup.txt", "b25l");
    mail += attachmentNamed("b", "dup.txt", "dHdv");
    mail += "--b--\r\n";
    const InboxMail row = BuildInboxMail(ParseMail(mail), 1);
    ASSERT_FALSE(row.attach.isEmpty());

    const QStringList files = filesIn(row.attach);
    // Seven attachments give four files: "dir/..", "." and the name with the control character
    // leave no usable name and are not saved. The second dup.txt gets a number instead of
    // replacing the first.
    ASSERT_EQ(files.size(), 4) << files.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(files.contains(QStringLiteral("evil.sh")));
    EXPECT_TRUE(files.contains(QStringLiteral("passwd")));
    EXPECT_TRUE(files.contains(QStringLiteral("dup.txt")));
    EXPECT_TRUE(files.contains(QStringLiteral("dup (2).txt")));
    EXPECT_EQ(readAll(row.attach + QStringLiteral("/dup.txt")), QByteArray("one"));
    EXPECT_EQ(readAll(row.attach + QStringLiteral("/dup (2).txt")), QByteArray("two"));
    // Nothing landed beside the mail's folder, and no file can be run.
    EXPECT_EQ(QDir(MailboxPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    for (const QString &file : files) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(row.attach + QLatin1Char('/') + file).constData(), &info), 0);
        // 0111 covers the execute bits of owner, group and others.
        EXPECT_EQ(info.st_mode & 0111, 0u) << file.toStdString();
    }
}

TEST(MailboxNames, KeepsTheLastPathComponent)
{
    const struct {
        QString given;
        QString kept;
    } cases[] = {
        {QStringLiteral("report.doc"), QStringLiteral("report.doc")},
        {QStringLiteral("C:\\Users\\x\\报告.doc"), QStringLiteral("报告.doc")},
        {QStringLiteral("../../etc/cron.d/job"), QStringLiteral("job")},
        {QStringLiteral("a/b\\c"), QStringLiteral("c")},
        {QStringLiteral("dir/"), QString()},
        {QString(), QString()},
        {QStringLiteral("."), QString()},
        {QStringLiteral("x\\.."), QString()},
        {QStringLiteral("tab\tname"), QString()},
        {QStringLiteral("del\x7Fname"), QString()},
        {QStringLiteral(" spaced name "), QStringLiteral(" spaced name ")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AttachmentFileName(c.given), c.kept) << c.given.toStdString();
}

TEST_F(MailboxTest, NeverWritesThroughALink)
{
    const std::optional<QString> folder = CreateAttachmentFolder();
    ASSERT_TRUE(folder.has_value());
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    // Creates the target as an empty file, so that a write through the link would show as content.
    ASSERT_TRUE(QFile(outside).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(outside, *folder + QStringLiteral("/link.txt")));

    // The name is already taken by the link, so the attachment has to land under another name, and
    // the link's target must stay empty.
    const std::optional<QString> saved = SaveAttachment(*folder, QStringLiteral("link.txt"), "payload");
    ASSERT_TRUE(saved.has_value());
    EXPECT_NE(*saved, *folder + QStringLiteral("/link.txt"));
    EXPECT_EQ(readAll(*saved), QByteArray("payload"));
    EXPECT_EQ(readAll(outside), QByteArray());

    // A mail folder that is itself a link is not written into.
    const QString linkedFolder = MailboxPath() + QStringLiteral("/linked");
    ASSERT_TRUE(QFile::link(dir.path(), linkedFolder));
    EXPECT_FALSE(SaveAttachment(linkedFolder, QStringLiteral("x.txt"), "x").has_value());
    // The linked folder leads to dir.path(), so a file written through it would appear there.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.txt"))));
    // A name that is not a plain file name is refused outright.
    EXPECT_FALSE(SaveAttachment(*folder, QStringLiteral("../up.txt"), "x").has_value());
}

TEST_F(MailboxTest, EachMailGetsAFolderOfItsOwn)
{
    const std::optional<QString> first = CreateAttachmentFolder();
    const std::optional<QString> second = CreateAttachmentFolder();
    // Both folders are made one right after the other, so the date in the name cannot tell them
    // apart and the number has to.
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(QDir(*first).isEmpty());
    EXPECT_FALSE(QFileInfo(*first).fileName().contains(QLatin1Char('/')));
}

TEST(InboxValues, SizeAndDateTexts)
{
    // Whole KiB, rounded down but never below 1: 2047 gives 1, 2048 gives 2 and 10 * 1024 + 5
    // gives 10. An unknown size, -1, also gives 1.
    const struct {
        qint64 bytes;
        qint64 kib;
    } sizes[] = {{-1, 1}, {0, 1}, {1023, 1}, {1024, 1}, {2047, 1}, {2048, 2}, {10 * 1024 + 5, 10}};
    for (const auto &s : sizes)
        EXPECT_EQ(MailSizeKiB(s.bytes), s.kib) << s.bytes;
    // Month, day, year, with leading zeros and a 24-hour clock; an invalid date gives an empty
    // text.
    EXPECT_EQ(MailDateText(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), QStringLiteral("01-02-2026 03:04:05"));
    EXPECT_EQ(MailDateText(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58))), QStringLiteral("12-31-2026 23:59:58"));
    EXPECT_EQ(MailDateText(QDateTime()), QString());
}
