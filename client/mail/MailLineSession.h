#pragma once
// One connection to a mail server (POP3 or SMTP) opened by libcurl (in the transfer module,
// client/net) and then spoken over line by line. libcurl does the connect phase: the connect
// time-out, the greeting, the capability query, STLS or STARTTLS when the server offers it (so the
// password does not cross the network in the clear where the server can do better; a server
// without it is spoken to in plain text, unless TLS is required) and, when a user name is given,
// the login. The commands after that are the caller's, over the same socket. Every answer is
// bounded: lines of at most MailLineLimit bytes, and a total deadline besides the wait for the
// next byte. Blocking; one thread at a time.

#include "client/core/NetEngine.h"
#include "client/mail/MailReply.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class MailLineSession {
public:
    using Options = NetEngine::Line;

    MailLineSession();
    ~MailLineSession();
    MailLineSession(const MailLineSession &) = delete;
    MailLineSession &operator=(const MailLineSession &) = delete;

    bool open(const Options &options);
    bool isOpen() const { return handle_ != nullptr; }
    // The session runs over TLS.
    bool secure() const { return secure_; }
    // Open, and the server has not closed its side (nothing waiting to be read says so).
    bool alive();
    bool send(const QByteArray &bytes);
    // The answer that follows must be read whole within `ms` milliseconds from now.
    void expectAnswer(int ms);
    // The next line without its CR LF; nothing when the connection failed or timed out, or the
    // line is too long (the session is then closed).
    std::optional<QByteArray> readLine();
    void close();
    // Closes the connection after an error and keeps the reason.
    void fail(const QString &why);
    // Closes the connection because the server broke one of velbo's rules for an answer (a
    // bound, or TLS it no longer offers); ruleBroken() says so until the next open.
    void refuse(const QString &why);
    QString lastError() const { return lastError_; }
    bool ruleBroken() const { return ruleBroken_; }
    void setLastError(const QString &why) { lastError_ = why; }

private:
    // Waits for the socket; false at the silence time-out or the answer's deadline (then *why).
    bool waitSocket(bool forWrite, QString *why);

    std::unique_ptr<NetLine> handle_;
    int readTimeoutMs_ = 5000;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    int deadlineMs_ = 0;
    MailLineBuffer buffer_;
    QString lastError_;
    bool secure_ = false;
    bool ruleBroken_ = false;
};

// The certificates trusted for the mail connections in place of the system's (a test server's
// own); empty: the system's. Any thread, before the connections are opened.
void SetMailTrustedCertificates(const QByteArray &file);

// What the status says of a session refused because the server no longer offers TLS.
QString MailTlsMissingText();

// A command line may not carry a line break or NUL of its own: it would become a second command.
bool SafeCommandLine(const QByteArray &line);
