#pragma once
// An SMTP client session (RFC 5321) over one connection. libcurl opens it: greeting, EHLO (HELO
// when EHLO is refused), STARTTLS when the server offers it (or requires it, then refuses a
// server without it), and AUTH LOGIN with the account's
// name and password. Each message then goes as RSET, MAIL FROM, one RCPT TO per recipient, DATA,
// the dot-stuffed text and ".". A message with a refused recipient is not sent at all: no DATA
// follows. Blocking; one thread at a time.

#include "client/mail/MailLineSession.h"

#include <QByteArray>
#include <QList>
#include <QString>

class SmtpClient {
public:
    struct Settings {
        QString host;
        int port = 25;
        int connectTimeoutMs = 3000;
        int readTimeoutMs = 5000;
        // The longest time for one whole reply.
        int answerDeadlineMs = 60000;
        QString user;
        QString password;
        // No session without TLS (the server offered it before).
        bool requireTls = false;
    };

    struct Sent {
        bool ok = false;
        // Why not: the server's answer or what went wrong on the way.
        QString reason;
        // The connection was found closed before anything of this message went: the message
        // was not refused, and a new connection can take it.
        bool connectionLost = false;
    };

    // Connects, greets and logs in. False when the host cannot be reached or refuses the login.
    bool connect(const Settings &settings);
    // One message: the envelope sender, the recipients (plain addresses) and the text (CR LF
    // lines, not yet dot-stuffed).
    Sent send(const QByteArray &mailFrom, const QList<QByteArray> &recipients, const QByteArray &message);
    // Open, and the server has not closed the connection.
    bool connected();
    // QUIT and close.
    void disconnect();
    QString lastError() const { return session_.lastError(); }
    // The session runs over TLS.
    bool secure() const { return session_.secure(); }
    // The session was refused or ended because the server broke a bound of its replies or no
    // longer offers TLS; lastError() says which.
    bool ruleBroken() const { return session_.ruleBroken(); }

private:
    struct Reply {
        int code = 0;
        QString text;
    };
    // Sends the line (when given) and reads the whole answer; code 0 when the connection failed.
    Reply command(const QByteArray &line);
    Reply readReply();

    MailLineSession session_;
    int answerDeadlineMs_ = 60000;
};

// The settings of an account's connection: read time-out 5000 ms.
SmtpClient::Settings SmtpAccountSettings(const QString &host, int port, const QString &user, const QString &password,
                                         int connectTimeoutMs, bool requireTls = false);

// An address fit for the envelope: not empty, no white space, control characters or angle
// brackets.
bool EnvelopeAddressValid(const QByteArray &address);
