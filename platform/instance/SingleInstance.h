#pragma once
// One running copy per desktop session. The first copy listens on a local socket named after the
// application title (in $XDG_RUNTIME_DIR when set, else in the user's own folder "quorvel-<uid>"
// of the temporary folder, made 0700); a later copy finds it there, hands it a wake message and
// ends. A plain Unix stream socket, readable only by its user: the start needs no network
// library for it. Only a listener of the same user counts as the running copy (SO_PEERCRED):
// another user can neither keep a copy from starting nor read its wake messages.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QSocketNotifier;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString title, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The path of the socket for a title; empty when the user's own folder is refused (its name
    // is taken by another user or is open to others), and the program then runs unchecked.
    static QString socketPath(const QString &title);

    // True when another copy answered and took the wake message `message`.
    static bool wakeRunningCopy(const QString &title, const QByteArray &message, int timeoutMs = 1000);

    // Starts listening as the running copy. False when the socket cannot be made.
    bool listen();

signals:
    // A later copy asked this one to wake, with the bytes it sent.
    void wakeRequested(const QByteArray &message);

private:
    struct Caller;
    void accept();
    void read(int fd);

    QString title_;
    int listener_ = -1;
    QByteArray listenPath_;
    std::unique_ptr<QSocketNotifier> listenNotifier_;
    std::map<int, std::unique_ptr<Caller>> callers_;
};
