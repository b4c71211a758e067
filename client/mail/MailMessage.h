#pragma once
// A received message read by GMime (in the transfer module, client/net): the header fields the inbox keeps and its parts in order,
// each a text part (its text) or an attachment (its name and bytes). Texts are decoded by the
// charset their part or encoded word names; bytes without a charset are ANSI text (GB18030), and
// every GB2312/GBK label is read as GB18030, its superset, so that characters senders put under
// the narrower label survive.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

struct MailPart {
    bool attachment = false;
    // Attachment: the file name as the headers give it, with RFC 2231 and encoded words decoded.
    QString fileName;
    // Attachment: the bytes, transfer encoding undone.
    QByteArray data;
    // Text part: the text.
    QString text;
};

struct ParsedMail {
    // The Message-ID field as it stands, angle brackets included; empty when there is none.
    QString messageId;
    // Each address as name and address, joined by ", ".
    QString from;
    QString to;
    QString cc;
    QString subject;
    // Local time; invalid when the message carries no usable date.
    QDateTime date;
    // The message's own text outside its parts (before the first part of a multipart).
    QString body;
    std::vector<MailPart> parts;
};

// Reads a whole message or only its header block. Never fails: what cannot be read stays empty
// (also when the transfer module, which reads it, cannot be loaded).
ParsedMail ParseMail(const QByteArray &raw);

// Whether a charset label is one of the GB2312/GBK family, read as GB18030.
bool IsGbCharset(const QByteArray &charset);

// GMime 3.2 loses the second of two adjacent base64 encoded words. Every "B" word of a header
// value is therefore rewritten as the "Q" word of the same bytes before GMime decodes it; a
// GB2312 or GBK label becomes GB18030 on the way.
QByteArray RewriteEncodedWordsForParser(const QByteArray &headerValue);
