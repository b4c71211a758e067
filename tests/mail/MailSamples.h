#pragma once
// Messages the mail tests share: the reader's tests take them apart, the receive tests put them
// on a real POP3 server.

#include "platform/ansi/Ansi.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <ostream>

// Test failures show texts as text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace samples {

// Lines joined with CR LF, as a server sends them.
inline QByteArray crlf(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    return out;
}

inline QByteArray gbk(const char16_t *text)
{
    return ansi::encode(QString::fromUtf16(text));
}

// Headers in split and adjacent base64 words and a GB2312 label, a text part and a longer HTML
// part, an attachment named by RFC 2231 and one named by a quoted encoded word.
inline QByteArray multipartMail()
{
    return crlf({
        "From: =?gbk?B?1cXI/Q==?= <zhang@example.org>",
        "To: Li Si <li@example.org>,",
        " =?gb2312?B?zfXO5Q==?= <wang@example.org>",
        "Cc: chen@example.org",
        "Subject: =?gbk?B?1tDOxA==?= =?gbk?B?suLK1A==?=",
        "Date: Tue, 15 Dec 2026 10:20:30 +0800",
        "Message-ID: <multi-1@example.org>",
        "MIME-Version: 1.0",
        "Content-Type: multipart/mixed; boundary=\"outer\"",
        "",
        "This is a multi-part message in MIME format.",
        "--outer",
        "Content-Type: multipart/alternative; boundary=\"inner\"",
        "",
        "--inner",
        "Content-Type: text/plain; charset=gb2312",
        "Content-Transfer-Encoding: base64",
        "",
        "1uzpRrv5hrQgcGxhaW4=",
        "--inner",
        "Content-Type: text/html; charset=utf-8",
        "Content-Transfer-Encoding: quoted-printable",
        "",
        "<html><body>=E4=B8=AD html, longer than the plain text</body></html>",
        "--inner--",
        "--outer",
        "Content-Type: application/octet-stream",
        "Content-Disposition: attachment; filename*=gbk''%D6%D0%CE%C4.bin",
        "Content-Transfer-Encoding: base64",
        "",
        "AAFiaW5hcnn/",
        "--outer",
        "Content-Type: application/msword; name=\"=?gbk?B?uL28/i5kb2M=?=\"",
        "Content-Disposition: attachment; filename=\"=?gbk?B?uL28/i5kb2M=?=\"",
        "Content-Transfer-Encoding: base64",
        "",
        "ZG9jIMTayN0=",
        "--outer--",
    });
}

// Nothing but unencoded GBK: header and body bytes without any charset label.
inline QByteArray plainGbkMail()
{
    return crlf({"From: wu@example.org", "To: me@example.org", "Subject: " + gbk(u"你好"),
                 "Message-ID: <plain-2@example.org>", "", gbk(u"没有标签的正文")});
}

// A body that still carries its own base64 part inside the main text.
inline QByteArray base64InBodyMail()
{
    return crlf({"From: zhao@example.org", "To: me@example.org", "Subject: inner base64",
                 "Message-ID: <inner-3@example.org>", "", "Content-Type: text/plain; charset=gbk",
                 "Content-Transfer-Encoding: base64", "", "1f3OxNTa1eLA7w==", ""});
}

// What a phone sends: five pictures, each named "photo.jpg", the n-th holding "picture n".
inline QByteArray phonePhotosMail()
{
    QByteArray mail = crlf({"From: liu@example.org", "To: me@example.org", "Subject: photos",
                            "Message-ID: <photos-4@example.org>", "MIME-Version: 1.0",
                            "Content-Type: multipart/mixed; boundary=\"p\"", "", "--p",
                            "Content-Type: text/plain; charset=utf-8", "", "five photos"});
    for (int n = 1; n <= 5; ++n)
        mail += crlf({"--p", "Content-Type: image/jpeg", "Content-Disposition: attachment; filename=\"photo.jpg\"",
                      "Content-Transfer-Encoding: base64", "", ("picture " + QByteArray::number(n)).toBase64()});
    return mail + crlf({"--p--"});
}

// One attachment whose name takes 300 bytes in UTF-8: 98 times "长", "ab" and ".pdf", in three
// RFC 2231 pieces.
inline const QString LongAttachmentName = QString(98, QChar(u'长')) + QStringLiteral("ab.pdf");
inline QByteArray longNameMail()
{
    const QByteArray encoded = LongAttachmentName.toUtf8().toPercentEncoding();
    const qsizetype third = encoded.size() / 3 / 3 * 3;  // whole %XX triples per piece
    return crlf({"From: sun@example.org",
                 "To: me@example.org",
                 "Subject: long name",
                 "Message-ID: <long-5@example.org>",
                 "MIME-Version: 1.0",
                 "Content-Type: multipart/mixed; boundary=\"l\"",
                 "",
                 "--l",
                 "Content-Type: text/plain",
                 "",
                 "see the file",
                 "--l",
                 "Content-Type: application/pdf",
                 "Content-Disposition: attachment;",
                 " filename*0*=utf-8''" + encoded.left(third) + ";",
                 " filename*1*=" + encoded.mid(third, third) + ";",
                 " filename*2*=" + encoded.mid(2 * third),
                 "Content-Transfer-Encoding: base64",
                 "",
                 QByteArray("the long one").toBase64(),
                 "--l--"});
}

// A file of a plain name and one whose name holds a right-to-left override.
inline QByteArray disguisedNameMail()
{
    return crlf({"From: eve@example.org",
                 "To: me@example.org",
                 "Subject: disguised",
                 "Message-ID: <disguised-6@example.org>",
                 "MIME-Version: 1.0",
                 "Content-Type: multipart/mixed; boundary=\"d\"",
                 "",
                 "--d",
                 "Content-Type: text/plain",
                 "",
                 "two files",
                 "--d",
                 "Content-Type: application/pdf",
                 "Content-Disposition: attachment; filename=\"report.pdf\"",
                 "",
                 "pdf",
                 "--d",
                 "Content-Type: application/octet-stream",
                 "Content-Disposition: attachment; filename*=utf-8''photo%E2%80%AEgpj.exe",
                 "",
                 "exe",
                 "--d--"});
}

// HTML mails with Chinese text, as most HTML mail comes: one in UTF-8 that names its charset in
// the page too, with characters that GBK lacks; one in GBK whose page names gb2312.
inline const QString Utf8HtmlText = QStringLiteral("统一码邮件 한국어 ✓");
inline const QString GbkHtmlText = QStringLiteral("国标码邮件正文");
inline QByteArray utf8HtmlMail()
{
    return crlf(
        {"From: sun@example.org", "To: me@example.org", "Subject: utf-8 html", "Message-ID: <html-utf8@example.org>",
         "MIME-Version: 1.0", "Content-Type: text/html; charset=utf-8", "Content-Transfer-Encoding: base64", "",
         ("<html><head><meta charset=\"utf-8\"></head><body><p>" + Utf8HtmlText.toUtf8() + "</p></body></html>").toBase64()});
}
inline QByteArray gbkHtmlMail()
{
    return crlf({"From: zhou@example.org", "To: me@example.org", "Subject: gbk html", "Message-ID: <html-gbk@example.org>",
                 "MIME-Version: 1.0", "Content-Type: text/html; charset=gbk", "Content-Transfer-Encoding: base64", "",
                 ("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head><body>"
                  + ansi::encode(GbkHtmlText) + "</body></html>")
                     .toBase64()});
}

}  // namespace samples
