#pragma once
// A blocking TCP server on every IPv4 address of the machine. Each connection is served by a
// thread that accepts it for itself, runs the handler and then closes it; there is no accepting
// thread that hands connections on, so a connection costs one wake-up, as with a plain server.
// A thread that has served one goes back to wait for the next, and a thread that has had nothing
// to do for a while ends; there is always one thread waiting while fewer than `maxConnections`
// are served. At most `maxConnections` are served at once, and at most `maxPerAddress` of them
// from one address, so that one peer cannot take them all; a connection beyond either limit, or
// from an address the admission test refuses, is closed as soon as it is accepted, before a byte
// of it is read. Bodies that connections hold whole share one budget of `maxBytesInFlight`
// bytes. stop() closes the listening socket and every open connection and waits, for a bounded
// time, until every connection thread has ended.
#include "platform/net/TcpConnection.h"
#include "platform/thread/WorkerGroup.h"

#include <QString>

#include <functional>
#include <memory>

namespace net {

class TcpServer {
public:
    struct Settings {
        int backlog = 30;
        int maxConnections = 64;
        int maxPerAddress = 32;
        qint64 maxBytesInFlight = qint64(128) * 1024 * 1024;
        int idleLimitMs = DefaultIdleLimitMs;
        qsizetype maxLineLength = DefaultMaxLineLength;
        // How long a connection thread waits for the next connection before it ends.
        int threadIdleMs = 30000;
    };
    // Serves one connection for as long as it wants; the connection is closed when it returns.
    using Handler = std::function<void(TcpConnection &)>;
    // Whether a connection from the dotted IPv4 address may be served at all (the thread that
    // accepted the connection asks it, so it must be safe to call from many threads at once).
    using Admission = std::function<bool(const QString &peerAddress)>;

    explicit TcpServer(Handler handler);
    TcpServer(Handler handler, Settings settings, Admission admission = {});
    ~TcpServer();
    TcpServer(const TcpServer &) = delete;
    TcpServer &operator=(const TcpServer &) = delete;

    // Listens on `port` (0: a free port chosen by the system). False with `error` set when the
    // port cannot be had; the server then stays inactive.
    bool start(quint16 port, QString *error = nullptr);
    // True when every connection thread ended within `waitMs`.
    bool stop(int waitMs = 10000);

    bool isActive() const { return listenFd_ >= 0; }
    // The port listened on (the chosen one after start(0)).
    quint16 port() const { return port_; }

    // Connections being served now, and the most that were served at once since start().
    int connectionCount() const;
    int peakConnectionCount() const;
    // Connections closed at once because a limit was reached, or the admission test refused
    // their address, since start().
    int refusedCount() const;
    int unadmittedCount() const;

private:
    struct State;
    struct Taken;
    static void serve(const std::shared_ptr<State> &state);
    // Waits for a connection and takes it on; false when the thread is to end. `served`: the
    // thread has served a connection before.
    static bool take(const std::shared_ptr<State> &state, Taken &taken, bool served);
    // Ends the connection of `taken`; afterwards `taken` holds a handed connection to serve
    // next, if there is one.
    static void end(State &state, Taken &taken);
    static bool startThread(const std::shared_ptr<State> &state);

    Handler handler_;
    Settings settings_;
    Admission admission_;
    std::shared_ptr<State> state_;
    int listenFd_ = -1;
    quint16 port_ = 0;
    // The connection threads; declared last, so that the server joins them before it goes.
    workers::Group connectionThreads_;
};

}  // namespace net
