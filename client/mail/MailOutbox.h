#pragma once
// One run of the outbox: every mail of the folder "1" (read once, at the start) goes over SMTP
// with the account, each as one message to all its To and CC addresses, its body followed by the
// footer; a sent mail moves to the folder "2". A mail the server refuses (a recipient or the
// text), or whose attachment cannot be read, is not sent at all: it stays in the outbox and the
// run says why, and the next mails still go. Runs on a worker thread with its own query on the
// shared connection; what the window shows goes through the listener.

#include "client/mail/MailCompose.h"

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

struct SendAccount {
    QString host;
    int port = 25;
    QString user;
    QString password;
    // The server offered TLS before: no session without it.
    bool requireTls = false;
};

class OutboxListener {
public:
    virtual ~OutboxListener() = default;
    // The progress record: a text, the position and the maximum.
    virtual void progress(const QString &text, int position, int maximum) = 0;
    virtual void hideProgress() = 0;
    // Waits `ms` milliseconds (between mails, and for a failure text to be read).
    virtual void pause(int ms) = 0;
    // The program is closing: the run stops before the next mail.
    virtual bool stopping() = 0;
};

struct OutboxResult {
    int rows = 0;
    int sent = 0;
    bool connected = false;
    // One line per mail that stayed in the outbox: its subject and why.
    QStringList failures;
    // The last text the run showed.
    QString finalText;
    // A session ran over TLS.
    bool secure = false;
};

inline const QString OutboxConnectingText = QStringLiteral("Connecting server, please wait ...");
inline const QString OutboxConnectFailedText = QStringLiteral("Failed to connect to server!");
inline const QString OutboxSendingText = QStringLiteral("Sending e-mail.....");
inline const QString OutboxDoneText = QStringLiteral("Send e-mail success!");

// Eight CR, then a line of 20 "-", the product name, the maker's web site in parentheses and
// 22 "-". The web site is the build's contact address (TAV_CONTACT_WEB), as "Contact us" shows it.
QString MailFooter();

// The message of an outbox row: the body is the mail text followed by the footer.
BuiltMail BuildOutboxMail(const OutgoingMail &mail);

OutboxResult RunOutbox(const SendAccount &account, db::Connection &connection, OutboxListener &listener);
