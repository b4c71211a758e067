#pragma once
// The client side of a TCP connection: an optional fixed local port (with the next free port of
// its range on a clash), a connect time-out, and a disconnect that may come from another thread.

#include "platform/net/TcpConnection.h"

#include <QString>

#include <memory>
#include <mutex>

namespace net {

// A range of local ports, both ends included.
struct PortRange {
    quint16 first = 0;
    quint16 last = 0;
};

class TcpClient {
public:
    TcpClient() = default;
    ~TcpClient();
    TcpClient(const TcpClient &) = delete;
    TcpClient &operator=(const TcpClient &) = delete;

    // The local port to bind before each connect: `port` first; when it is taken, the ports after
    // it up to `range.last`, then from `range.first` on. Port 0: the system picks one.
    void setLocalPort(quint16 port, PortRange range);
    void setIdleLimit(int ms) { idleLimitMs_ = ms; }

    // Connects to `host` (dotted IPv4 or a host name) within `timeoutMs`. An earlier connection is
    // closed first. False with `error` set when the connection could not be made.
    bool connect(const QString &host, quint16 port, int timeoutMs, QString *error = nullptr);

    bool isConnected() const;
    // The open connection, or null. A worker keeps its copy while it works, so a disconnect from
    // another thread never frees a connection in use.
    std::shared_ptr<TcpConnection> connection() const;

    // Ends the connection. When no other thread holds it: the sender's end of the exchange
    // (TcpConnection::finish with `drainMs`). When a worker holds it: an abort that breaks the
    // worker's blocked read or write; the worker's copy closes the socket when it lets go.
    void disconnect(int drainMs);

private:
    quint16 localPort_ = 0;
    PortRange range_;
    int idleLimitMs_ = DefaultIdleLimitMs;
    mutable std::mutex mutex_;
    std::shared_ptr<TcpConnection> connection_;
};

// True for a loopback address and for every IPv4 address of an interface of this machine. The
// interfaces' addresses are kept and read again when the kernel reports a change of them. Any
// thread.
bool isOwnAddress(const QString &ip);

}  // namespace net
