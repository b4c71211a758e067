/*
 * Fetches new mail over one POP3 session and hands each message to the listener for storing.
 * RunMailReceive takes the messages in order: the size sets the answer limit, the header gives the
 * Message-ID, and only a mail not known by it is fetched whole, built into an inbox row and
 * stored. A message is deleted on the server only after it was stored or found to be known, so
 * each failure path has to leave the loop body before the remove at its end.
 */
#include "client/mail/MailReceive.h"

#include "client/mail/MailMessage.h"
#include "client/mail/Pop3Client.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// The look-up uses the ID from the header and the store uses the one from the full text. Both must
// pass through here, or the next run might not recognise a stored mail.
QString cleanMessageId(QString id)
{
    id.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QChar(u'\0'));
    return id;
}

}  // namespace

// An announced 1000 bytes allow 2000 + 65536 = 67536; 40 MiB would allow over 80 MiB and is cut to
// 64 MiB.
qint64 MessageAnswerLimit(qint64 announced)
{
    if (announced < 0 || announced > MailMessageLimit)
        return MailMessageLimit;
    // The doubling cannot overflow, as the test above leaves at most 64 MiB here.
    return std::min(MailMessageLimit, 2 * announced + MailLineLimit);
}

QString ReceiveBoundsText(const ReceiveResult &result)
{
    QStringList parts;
    if (result.tooLargeCount > 0)
        parts << QString::number(result.tooLargeCount)
                     + QStringLiteral(" e-mail left on the server, larger than %1 MiB")
                           .arg(MailMessageLimit / (1024LL * 1024));
    if (!result.ended.isEmpty())
        parts << QStringLiteral("the receive ended early, ") + result.ended;
    return parts.join(QStringLiteral("; "));
}

ReceiveResult RunMailReceive(const ReceiveAccount &account, ReceiveListener &listener)
{
    ReceiveResult result;
    Pop3Client pop3;
    Pop3Client::Settings settings;
    settings.host = account.host;
    settings.port = account.port;
    settings.requireTls = account.requireTls;
    std::optional<int> count;
    // Each step runs only if the one before succeeded, so an empty count stands for a failed
    // connect, login or count alike.
    if (pop3.connect(settings)) {
        result.secure = pop3.secure();
        if (pop3.login(account.user, account.password))
            count = pop3.messageCount();
    }
    if (!count) {
        if (pop3.ruleBroken())
            result.ended = pop3.lastError();
        pop3.disconnect();
        return result;
    }
    result.connected = true;
    listener.receiving(*count);

    // POP3 numbers messages from 1, and a DELE does not renumber them within the session, so
    // deleting inside the loop is sound.
    for (int i = 1; i <= *count; ++i) {
        if (listener.stopping())
            break;
        // The size first: a message too large is not fetched at all, and no answer about it
        // may be larger than its size allows.
        const qint64 size = pop3.size(i);
        // A negative size passes this test and gets the full MailMessageLimit below.
        if (size > MailMessageLimit) {
            ++result.tooLargeCount;
            listener.messageDone(i, *count, false);
            continue;
        }
        const qint64 limit = MessageAnswerLimit(size);
        const std::optional<QByteArray> header = pop3.header(i, limit);
        if (!header) {
            listener.messageDone(i, *count, false);
            continue;
        }
        try {
            const QString headerId = cleanMessageId(ParseMail(*header).messageId);
            // An empty ID cannot be looked up, so such a mail is fetched and stored without
            // asking.
            if (headerId.isEmpty() || !listener.knownMessageId(headerId)) {
                const std::optional<QByteArray> raw = pop3.retrieve(i, limit);
                if (!raw) {
                    listener.messageDone(i, *count, false);
                    continue;
                }
                const ParsedMail mail = ParseMail(*raw);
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
            // Caught ahead of the catch-all, so that closing the program is not reported as a
            // database failure.
            break;
        } catch (...) {
            result.storeFailed = true;
            break;
        }
        // Known mails come here too, so without keepCopy they are deleted just like the newly
        // stored ones.
        listener.messageDone(i, *count, true);
        if (!account.keepCopy)
            pop3.remove(i);
    }
    if (pop3.ruleBroken())
        result.ended = pop3.lastError();
    pop3.disconnect();
    return result;
}
