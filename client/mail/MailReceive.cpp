#include "client/mail/MailReceive.h"

#include "client/mail/MailMessage.h"
#include "client/mail/Pop3Client.h"

#include <QDir>

#include <optional>

namespace {

QString cleanMessageId(QString id)
{
    id.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QChar(u'\0'));
    return id;
}

}  // namespace

ReceiveResult RunMailReceive(const ReceiveAccount &account, ReceiveListener &listener)
{
    ReceiveResult result;
    Pop3Client pop3;
    Pop3Client::Settings settings;
    settings.host = account.host;
    settings.port = account.port;
    std::optional<int> count;
    if (pop3.connect(settings) && pop3.login(account.user, account.password))
        count = pop3.messageCount();
    if (!count) {
        pop3.disconnect();
        return result;
    }
    result.connected = true;
    listener.receiving(*count);

    for (int i = 1; i <= *count; ++i) {
        if (listener.stopping())
            break;
        const std::optional<QByteArray> header = pop3.header(i);
        if (!header) {
            listener.messageDone(i, *count, false);
            continue;
        }
        try {
            const QString headerId = cleanMessageId(ParseMail(*header).messageId);
            if (headerId.isEmpty() || !listener.knownMessageId(headerId)) {
                const std::optional<QByteArray> raw = pop3.retrieve(i);
                if (!raw) {
                    listener.messageDone(i, *count, false);
                    continue;
                }
                const ParsedMail mail = ParseMail(*raw);
                const qint64 size = pop3.size(i);
                QString unsaved;
                QString leftOut;
                const InboxMail row = BuildInboxMail(mail, size, &unsaved, &leftOut);
                if (!unsaved.isEmpty()) {
                    // Neither stored nor deleted: the next receive tries it again.
                    ++result.unsavedCount;
                    result.unsaved = unsaved;
                    listener.messageDone(i, *count, false);
                    continue;
                }
                if (!listener.storeMail(row, cleanMessageId(mail.messageId))) {
                    // No row refers to its attachments.
                    if (!row.attach.isEmpty())
                        QDir(row.attach).removeRecursively();
                    result.storeFailed = true;
                    break;
                }
                ++result.newCount;
                // Stored without a file it can never have; the mail's text says which.
                if (!leftOut.isEmpty()) {
                    ++result.leftOutCount;
                    result.leftOut = leftOut;
                }
            }
        } catch (const ReceiveStopped &) {
            break;
        } catch (...) {
            result.storeFailed = true;
            break;
        }
        listener.messageDone(i, *count, true);
        if (!account.keepCopy)
            pop3.remove(i);
    }
    pop3.disconnect();
    return result;
}
