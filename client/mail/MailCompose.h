#pragma once
// Outgoing mail as GMime builds it (in the transfer module, client/net): the sender and reply-to address, the recipients and copy
// recipients, the subject, the body and at most one attached file, with a Message-ID and a Date.
// Texts are UTF-8: the subject and the names as RFC 2047 words, the file name as RFC 2231
// parameters, the body and the file in the transfer encoding their bytes need (base64 for
// Chinese text and for files). Header texts lose CR, LF and NUL before they enter a header, and
// address lists are parsed, never pasted.

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

struct MailAddressEntry {
    QString name;
    QString address;
};

// An address list as typed or stored ("a@b.c, Name <d@e.f>, \"Last, First\" <g@h.i>").
std::vector<MailAddressEntry> ParseAddressList(const QString &text);

// A text for one header line: CR, LF and NUL removed.
QString HeaderSafeText(const QString &text);

// The body's lines joined by CR LF; a line ends at CR, LF or CR LF.
QString WireLines(const QString &text);

struct OutgoingMail {
    QString from;  // sender and reply-to
    QString to;    // address list
    QString cc;    // address list
    QString subject;
    QString content;
    QString attach;  // full path of the one file to attach, or empty
};

struct BuiltMail {
    bool ok = false;
    QString reason;                // why the mail cannot go
    QByteArray mailFrom;           // envelope sender
    QList<QByteArray> recipients;  // every To and CC address
    QByteArray message;            // the message text, CR LF lines
};

// Builds the message; not ok when it has no recipient or its attachment cannot be read.
// `envelopeFrom`, when given, is the envelope sender instead of the address in `from`.
BuiltMail BuildOutgoingMail(const OutgoingMail &mail, const QString &envelopeFrom = {});
