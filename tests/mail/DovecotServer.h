#pragma once
// A real POP3 server for the mail tests: dovecot on 127.0.0.1 and a free port, in a folder of
// its own, with one passwd-file user (name and password in GBK, as the client sends them) and a
// maildir seeded by the test. The server logs every
// command line it receives (before and after the login), so a test can compare the exact
// conversation. Stopped by the destructor whatever happens, and killed with the test process.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>
#include <vector>

class DovecotServer {
public:
    struct Message {
        QByteArray bytes;         // with CR LF line ends
        bool unreadable = false;  // the server cannot open it: TOP and RETR fail
    };

    DovecotServer();
    ~DovecotServer();
    DovecotServer(const DovecotServer &) = delete;
    DovecotServer &operator=(const DovecotServer &) = delete;

    // Seeds the maildir (messages numbered in this order) and starts the server.
    bool start(const QString &user, const QString &password, const std::vector<Message> &messages);
    void stop();

    int port() const { return port_; }
    QString error() const { return error_; }

    // The command lines the server received, in order, over every session since the last clear.
    QStringList commands() const;
    void clearCommands();
    // How many messages are still in the mailbox.
    int messageCount() const;
    // The server's own log, for the message of a failing test.
    QString log() const;
    // Makes every message readable again.
    void makeReadable();

private:
    bool writeConfig(const QString &user, const QString &password);
    QString path(const QString &relative) const;

    QTemporaryDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
    uint mailUid_ = 0;
    uint mailGid_ = 0;
    QString error_;
};
