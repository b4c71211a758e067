#include "client/mail/InboxMail.h"

#include "client/mail/Mailbox.h"
#include "client/mail/MimeDecode.h"
#include "platform/locale/Locale.h"

#include <QDir>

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
    const QString d(QLatin1Char(locale_fmt::DateSeparator));
    const QString t(QLatin1Char(locale_fmt::TimeSeparator));
    const QString format = QStringLiteral("MM") + d + QStringLiteral("dd") + d + QStringLiteral("yyyy hh") + t
                           + QStringLiteral("mm") + t + QStringLiteral("ss");
    return date.toLocalTime().toString(format);
}

qint64 MailSizeKiB(qint64 bytes)
{
    return std::max<qint64>(1, bytes / 1024);
}

InboxMail BuildInboxMail(const ParsedMail &mail, qint64 serverSize, QString *unsaved)
{
    InboxMail row;
    row.from = InboxHeaderText(mail.from);
    row.to = InboxHeaderText(mail.to);
    row.cc = InboxHeaderText(mail.cc);
    if (!mail.subject.isEmpty())
        row.subject = InboxHeaderText(mail.subject);

    bool folderTried = false;
    QString failure;
    std::optional<QString> folder;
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
                failure = MailboxPath() + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
                break;
            }
        }
        const QString name = AttachmentFileName(DecodeHeaderWords(part.fileName));
        if (!name.isEmpty() && !SaveAttachment(*folder, name, part.data)) {
            failure = name + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
    }
    if (!failure.isEmpty()) {
        if (folder)
            QDir(*folder).removeRecursively();
        folder.reset();
        if (unsaved)
            *unsaved = failure;
    }
    row.content = DecodeBase64Body(body ? *body : mail.body);
    row.date = MailDateText(mail.date);
    row.size = MailSizeKiB(serverSize);
    row.attach = folder.value_or(QString());
    return row;
}
