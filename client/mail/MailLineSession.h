#pragma once
// One connection to a mail server (POP3 or SMTP) opened by libcurl (in the transfer module,
// client/net) and then spoken over line by line. libcurl does the connect phase: the connect
// time-out, the greeting, the capability query, STLS or STARTTLS when the server offers it (so the
// password does not cross the network in the clear where the server can do better; a server
// without it is spoken to in plain text) and, when a user name is given, the login. The commands after that are the caller's, over the same
// socket. Blocking; one thread at a time.

#include "client/core/NetEngine.h"

#include <QByteArray>
#include <QString>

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
    // Open, and the server has not closed its side (nothing waiting to be read says so).
    bool alive();
    bool send(const QByteArray &bytes);
    // The next line without its CR LF; nothing when the connection failed or timed out.
    std::optional<QByteArray> readLine();
    void close();
    // Closes the connection after an error and keeps the reason.
    void fail(const QString &why);
    QString lastError() const { return lastError_; }
    void setLastError(const QString &why) { lastError_ = why; }

private:
    bool waitSocket(bool forWrite);

    std::unique_ptr<NetLine> handle_;
    int readTimeoutMs_ = 5000;
    QByteArray buffer_;
    QString lastError_;
};

// A command line may not carry a line break or NUL of its own: it would become a second command.
bool SafeCommandLine(const QByteArray &line);
