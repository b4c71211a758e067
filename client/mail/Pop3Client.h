#pragma once
// A POP3 client session (RFC 1939) over one connection. libcurl opens the connection (connect
// time-out, greeting, capability query, STLS when offered or required); the commands and their
// answers then go over the same socket, so that an "-ERR" for one message leaves the session as it is: libcurl's own command
// requests close the connection after any negative answer, which would drop the login and every
// pending deletion. Blocking; one thread at a time.

#include "client/mail/MailLineSession.h"

#include <QByteArray>
#include <QString>

#include <optional>

class Pop3Client {
public:
    struct Settings {
        QString host;
        int port = 110;
        int connectTimeoutMs = 5000;
        // The longest wait for the next byte of an answer.
        int readTimeoutMs = 5000;
        // The longest time for a whole answer: a one-line one, and a header block or message.
        int answerDeadlineMs = 60000;
        int messageDeadlineMs = 600000;
        // No session without TLS (the server offered it before).
        bool requireTls = false;
    };

    Pop3Client();
    ~Pop3Client();
    Pop3Client(const Pop3Client &) = delete;
    Pop3Client &operator=(const Pop3Client &) = delete;

    // Connects and reads the greeting. False when the host cannot be reached or does not greet.
    bool connect(const Settings &settings);
    // USER and PASS, whatever the server offers besides.
    bool login(const QString &user, const QString &password);

    // STAT: the number of messages.
    std::optional<int> messageCount();
    // TOP n 0: the header block of message n. RETR n: the whole message. An answer of more
    // than `limit` bytes ends the session (ruleBroken()): the message stays on the server.
    std::optional<QByteArray> header(int n, qint64 limit = MailMessageLimit);
    std::optional<QByteArray> retrieve(int n, qint64 limit = MailMessageLimit);
    // LIST n: the size in bytes; -1 when the answer carries no number.
    qint64 size(int n);
    // DELE n.
    bool remove(int n);
    // QUIT and close; the server carries out the deletions now.
    void disconnect();

    bool connected() const;
    // The session runs over TLS.
    bool secure() const { return session_.secure(); }
    // The session was ended because the server broke a bound or no longer offers TLS;
    // lastError() says which.
    bool ruleBroken() const { return session_.ruleBroken(); }
    // What went wrong last.
    QString lastError() const;

private:
    struct Reply {
        bool ok = false;
        QByteArray line;
    };
    Reply command(const QByteArray &line, int deadlineMs = 0);
    std::optional<QByteArray> multiLine(const QByteArray &line, qint64 limit);

    MailLineSession session_;
    int answerDeadlineMs_ = 60000;
    int messageDeadlineMs_ = 600000;
};
