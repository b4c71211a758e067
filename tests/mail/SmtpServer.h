#pragma once
// A real SMTP server for the mail tests: aiosmtpd (tests/mail/smtp_server.py) on 127.0.0.1 and a
// port the system picks, AUTH LOGIN with one user (name and password in GBK, as the client sends
// them). It records every command line it receives and every message it accepts, parsed back by
// Python's email package. Stopped by the destructor, and killed with the test process.

#include "ScriptServer.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

class SmtpServer {
public:
    struct Options {
        QStringList refuse;  // RCPT TO refuses these addresses
        int dropAfter = 0;   // hang up after this many accepted messages of a session
        // Offer STARTTLS, with a certificate for 127.0.0.1 nobody vouches for (certificateFile()).
        bool startTls = false;
    };

    bool start(const QString &user, const QString &password) { return start(user, password, Options()); }
    bool start(const QString &user, const QString &password, const Options &options);
    void stop() { server_.stop(); }

    int port() const { return server_.port(); }
    QString error() const { return server_.error(); }
    // The certificate of STARTTLS, for a client that is to trust it.
    QString certificateFile() const { return server_.filePath(QStringLiteral("cert.pem")); }

    // The command lines received, in order, over every session (session numbers from 1).
    QStringList commands(int session = 0) const;
    // How many sessions were opened.
    int sessions() const;
    // The accepted messages, in order: mail_from, rcpt (array), from, reply_to, to, cc, subject,
    // message_id, date, body, body_bytes (the text part's decoded bytes, base64), raw (the
    // message as received, base64), attachments (array of name and base64 data), session.
    std::vector<QJsonObject> messages() const;

    // A message's body as the parser gives it, without CR and without the line end that some
    // transfer encodings add at the end.
    static QString bodyText(const QJsonObject &message);

private:
    std::vector<QJsonObject> records() const;

    ScriptServer server_;
};
