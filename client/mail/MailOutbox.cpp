/*
 * Sends the outbox mails one after another over one SMTP session and tells a listener how far it
 * is. RunOutbox takes the rows of `mail` with kind 1, adds the footer, sends each and sets its
 * kind to 2 after a successful send; a mail that could not be sent keeps its kind and is listed in
 * the failures. A lost connection is renewed at the top of the loop, and a stop request is
 * honoured between mails.
 */
#include "client/mail/MailOutbox.h"

#include "client/core/Globals.h"
#include "client/mail/SmtpClient.h"
#include "platform/db/Query.h"

namespace {

SmtpClient::Settings smtpSettings(const SendAccount &account, int connectTimeoutMs)
{
    return SmtpAccountSettings(account.host, account.port, account.user, account.password, connectTimeoutMs,
                               account.requireTls);
}

// The failure to connect, with the reason when velbo itself refused the session.
QString connectFailedText(const SmtpClient &client)
{
    return client.ruleBroken() ? OutboxConnectFailedText + QLatin1Char(' ') + client.lastError()
                               : OutboxConnectFailedText;
}

}  // namespace

QString MailFooter()
{
    // Eight bare CRs set the footer off from the text; WireLines counts each of them as a line
    // end.
    return QString(8, QLatin1Char('\r')) + QString(20, QLatin1Char('-')) + AppTitle + QLatin1Char('(')
           + QStringLiteral(TAV_CONTACT_WEB) + QLatin1Char(')') + QString(22, QLatin1Char('-'));
}

BuiltMail BuildOutboxMail(const OutgoingMail &mail)
{
    // The footer goes into a copy, so the caller's mail stays without it.
    OutgoingMail withFooter = mail;
    withFooter.content += MailFooter();
    return BuildOutgoingMail(withFooter);
}

OutboxResult RunOutbox(const SendAccount &account, db::Connection &connection, OutboxListener &listener)
{
    OutboxResult result;
    db::Query outbox(connection, QStringLiteral("select * from mail where kind='1'"));
    // A query that fails to open gives the same empty result as an empty outbox, and the listener
    // hears nothing.
    if (!outbox.Open() || outbox.IsEmpty())
        return result;
    result.rows = outbox.RecordCount();
    const int rows = result.rows;
    int position = 0;
    // Each text shown also becomes finalText, so the result ends with the last one.
    auto show = [&](const QString &text) {
        result.finalText = text;
        listener.progress(text, position, rows);
    };

    show(OutboxConnectingText);
    SmtpClient client;
    if (!client.connect(smtpSettings(account, 3000))) {
        show(connectFailedText(client));
        listener.pause(1000);
        listener.hideProgress();
        return result;
    }
    result.connected = true;
    result.secure = client.secure();
    show(OutboxSendingText);

    bool retried = false;
    outbox.First();
    while (!outbox.Eof() && !listener.stopping()) {
        // The session may have ended with the previous mail. If it cannot be renewed the loop
        // ends, and the remaining rows count as not sent.
        if (!client.connected()) {
            if (!client.connect(smtpSettings(account, 2000))) {
                show(connectFailedText(client));
                listener.pause(1000);
                break;
            }
            result.secure = result.secure || client.secure();
        }
        OutgoingMail mail;
        mail.from = outbox.asText(QStringLiteral("from"));
        mail.to = outbox.asText(QStringLiteral("to"));
        mail.cc = outbox.asText(QStringLiteral("cc"));
        mail.subject = outbox.asText(QStringLiteral("subject"));
        mail.content = outbox.asText(QStringLiteral("content"));
        mail.attach = outbox.asText(QStringLiteral("attach"));
        const BuiltMail built = BuildOutboxMail(mail);
        QString reason = built.reason;
        // A mail that could not be built is not sent; its reason from the build goes to the
        // failures.
        if (built.ok) {
            const SmtpClient::Sent sent = client.send(built.mailFrom, built.recipients, built.message);
            // The continue skips Next, so the same row is read again after the reconnect. A second
            // loss on that row falls through and moves on, which keeps one mail from looping
            // forever.
            if (sent.connectionLost && !retried) {
                // The server hung up between two mails: this one again, on a new connection.
                retried = true;
                continue;
            }
            reason = sent.reason;
            if (sent.ok) {
                outbox.Edit();
                outbox.setValue(QStringLiteral("kind"), QStringLiteral("2"));
                if (!outbox.Post()) {
                    // Drops the unsaved edit before the query moves on. The reason set next makes
                    // the row count as a failure although the mail went out.
                    outbox.Cancel();
                    reason = QStringLiteral("sent, but not moved to the sent folder: ") + outbox.lastError();
                }
            }
        }
        ++position;
        if (reason.isEmpty()) {
            ++result.sent;
            show(OutboxSendingText);
            listener.pause(500);
        } else {
            result.failures << mail.subject + QStringLiteral(": ") + reason;
            show(QStringLiteral("E-mail not sent: ") + result.failures.last());
        }
        // The next mail gets a retry of its own.
        retried = false;
        outbox.Next();
    }

    client.disconnect();
    // Fills the progress even after an early end. With 5 rows and 3 sent, the text below says 2 of
    // 5, rows never tried included.
    position = rows;
    if (result.sent == rows) {
        show(OutboxDoneText);
        listener.hideProgress();
    } else {
        // The window stays up so that the reason can be read; the mails stay in the outbox.
        show(QString::number(rows - result.sent) + QStringLiteral(" of ") + QString::number(rows)
             + QStringLiteral(" e-mails not sent, they stay in the outbox. ")
             + (result.failures.isEmpty() ? OutboxConnectFailedText : result.failures.last()));
    }
    return result;
}
