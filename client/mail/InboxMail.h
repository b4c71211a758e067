#pragma once
// A received message turned into its inbox row: decoded header texts, the body, the date text,
// the size in KiB and the folder of its attachments, which are saved on the way.

#include "client/mail/MailMessage.h"

#include <QDateTime>
#include <QString>

// The columns of a row of table `mail` that the receive writes; `kind` and `ReadFlag` keep
// their column defaults ("0", "New").
struct InboxMail {
    QString from;
    QString to;
    QString cc;
    QString subject;
    QString content;
    QString date;
    qint64 size = 1;
    QString attach;
};

// A header text as the inbox keeps it: encoded words decoded, without CR, LF or NUL.
QString InboxHeaderText(const QString &text);

// "mm/dd/yyyy hh:mm:ss" with the locale's date and time separators; empty for an invalid date.
QString MailDateText(const QDateTime &date);

// The server's size in bytes as whole KiB, at least 1 (also for an unknown size, -1).
qint64 MailSizeKiB(qint64 bytes);

// The inbox row of a message the server gives as `serverSize` bytes. Its attachments are saved
// into a new folder below the mailbox folder, made for the first attachment.
// - When the folder cannot be made or the disk fails (full, read-only, an I/O error), `unsaved`
//   gets the reason and the folder is removed again: such a mail is not to be stored now (it
//   stays on the server and comes whole with a later receive).
// - An attachment that this file system will never take (a name that cannot be a file name, or
//   that it refuses) is left out: the mail's text ends with a line naming it and why, and
//   `leftOut` gets the last reason. A folder left without a file is removed again.
InboxMail BuildInboxMail(const ParsedMail &mail, qint64 serverSize, QString *unsaved = nullptr,
                         QString *leftOut = nullptr);
