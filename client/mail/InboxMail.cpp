#include "client/mail/InboxMail.h"

#include "client/mail/Mailbox.h"
#include "client/mail/MimeDecode.h"
#include "platform/locale/Locale.h"
#include "platform/locale/SystemError.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

QString InboxHeaderText(const QString &text)
{
    QString decoded = DecodeHeaderWords(text);
    decoded.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QChar(u'\0'));
    return decoded;
}

QString MailDateText(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    const QString d{QLatin1Char(locale_fmt::DateSeparator)};
    const QString t{QLatin1Char(locale_fmt::TimeSeparator)};
    const QString format = QStringLiteral("MM") + d + QStringLiteral("dd") + d + QStringLiteral("yyyy hh") + t
                           + QStringLiteral("mm") + t + QStringLiteral("ss");
    return date.toLocalTime().toString(format);
}

qint64 MailSizeKiB(qint64 bytes)
{
    return std::max<qint64>(1, bytes / 1024);
}

namespace {

QString systemError()
{
    return locale_fmt::systemErrorText(errno);
}

// A failure of the disk rather than of the file: it passes, and the mail comes again whole.
bool diskTrouble(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EIO || error == EROFS || error == ENOMEM || error == EMFILE
           || error == ENFILE;
}

}  // namespace

InboxMail BuildInboxMail(const ParsedMail &mail, qint64 serverSize, QString *unsaved, QString *leftOut)
{
    InboxMail row;
    row.from = InboxHeaderText(mail.from);
    row.to = InboxHeaderText(mail.to);
    row.cc = InboxHeaderText(mail.cc);
    if (!mail.subject.isEmpty())
        row.subject = InboxHeaderText(mail.subject);

    bool folderTried = false;
    std::optional<QString> folder;
    bool anySaved = false;
    // One line for each attachment the mail is kept without, and the last reason.
    QStringList notes;
    QString failure;
    // The mailbox or its disk cannot take the files now: the mail is not stored.
    QString retry;
    const QString *body = nullptr;
    for (const MailPart &part : mail.parts) {
        if (!part.attachment) {
            // The longest text part is the body; of two equally long ones the first.
            if (!body || part.text.size() > body->size())
                body = &part.text;
            continue;
        }
        if (!folderTried) {
            folder = CreateAttachmentFolder();
            folderTried = true;
            if (!folder) {
                retry = MailboxPath() + QStringLiteral(": ") + systemError();
                break;
            }
        }
        const QString given = DecodeHeaderWords(part.fileName);
        const QString name = AttachmentFileName(given);
        if (name.isEmpty()) {
            // A part without a name is no file; a name that cannot be one is said in the mail.
            if (!given.isEmpty()) {
                failure = QStringLiteral("its name cannot be used as a file name");
                notes << QStringLiteral("An attachment was not saved: ") + failure + QLatin1Char('.');
            }
            continue;
        }
        if (SaveAttachment(*folder, name, part.data)) {
            anySaved = true;
            continue;
        }
        const int error = errno;
        failure = name + QStringLiteral(": ") + systemError();
        if (diskTrouble(error)) {
            retry = failure;
            break;
        }
        notes << QStringLiteral("The attachment \"") + name + QStringLiteral("\" was not saved: ") + failure;
    }
    // A folder that was to hold only what could not be saved goes again.
    if (folder && (!retry.isEmpty() || (!anySaved && !notes.isEmpty()))) {
        QDir(*folder).removeRecursively();
        folder.reset();
    }
    if (!retry.isEmpty() && unsaved)
        *unsaved = retry;
    row.content = DecodeBase64Body(body ? *body : mail.body);
    if (!notes.isEmpty()) {
        row.content += QStringLiteral("\r\n\r\n") + notes.join(QStringLiteral("\r\n"));
        if (leftOut)
            *leftOut = failure;
    }
    row.date = MailDateText(mail.date);
    row.size = MailSizeKiB(serverSize);
    row.attach = folder.value_or(QString());
    return row;
}
