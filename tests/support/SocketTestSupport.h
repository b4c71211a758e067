#pragma once
// Loopback sockets for the network tests: raw connections from a chosen loopback source address,
// connected pairs, bare listeners, and waiting for a condition without tight timing.

#include "platform/net/TcpConnection.h"

#include <QFile>

#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace socket_test {

// Polls `condition` every 10 ms for up to `ms`; generous by default for a loaded machine.
template <class Condition>
bool waitUntil(Condition condition, int ms = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The threads of this process now. A thread is made and joined once before the first count: a
// runtime that starts a helper thread of its own with the program's first thread (the thread
// sanitizer's) is then already counted in every baseline a test takes.
inline int threadCount()
{
    static const bool helpersStarted = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)helpersStarted;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return -1;
}

inline sockaddr_in address(const char *ip, quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// A listening socket that accepts nothing by itself.
class Listener {
public:
    explicit Listener(int backlog = 8, quint16 port = 0)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = address("127.0.0.1", port);
        if (::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd_, backlog) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Listener()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    quint16 port() const { return port_; }
    std::unique_ptr<net::TcpConnection> accept(int idleLimitMs = net::DefaultIdleLimitMs)
    {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        return fd < 0 ? nullptr : std::make_unique<net::TcpConnection>(fd, idleLimitMs);
    }

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

// A port of `type` (SOCK_STREAM or SOCK_DGRAM) that is free on every address now, for a server
// the test starts after choosing it. It lies below the system's range of ephemeral ports: a port
// the system picked for a bind to port 0 goes back into that range at once, where any
// connection of a test running at the same time may take it as its own end before the server
// binds it. Below the range only a test that binds a chosen port can take it, and the choice is
// random among some thousands.
inline quint16 freePortOf(int type)
{
    int low = 32768;
    if (QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range")); range.open(QIODevice::ReadOnly))
        low = range.readAll().simplified().split(' ').value(0).toInt();
    const int first = low > 12000 ? 10000 : 1024;
    if (low <= first + 100)
        low = 65535;
    static std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto port = quint16(std::uniform_int_distribution<int>(first, low - 1)(random));
        const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in a = address("0.0.0.0", port);
        const bool free = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        if (fd >= 0)
            ::close(fd);
        if (free)
            return port;
    }
    return 0;
}

// A TCP port for a server the test starts after choosing it (see freePortOf).
inline quint16 freePort()
{
    return freePortOf(SOCK_STREAM);
}

// A UDP port for a socket the test binds after choosing it (see freePortOf).
inline quint16 freeUdpPort()
{
    return freePortOf(SOCK_DGRAM);
}

// A connection to 127.0.0.1:port from the loopback address `source` (any of 127.0.0.0/8).
inline std::unique_ptr<net::TcpConnection> connectFrom(const char *source, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = address(source, 0);
    sockaddr_in peer = address("127.0.0.1", port);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&peer), sizeof peer) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<net::TcpConnection>(fd);
}

inline std::unique_ptr<net::TcpConnection> connectTo(quint16 port)
{
    return connectFrom("127.0.0.1", port);
}

// Two ends of one loopback TCP connection.
inline std::pair<std::unique_ptr<net::TcpConnection>, std::unique_ptr<net::TcpConnection>>
connectedPair(int idleLimitMs = net::DefaultIdleLimitMs)
{
    Listener listener;
    auto client = connectTo(listener.port());
    auto server = listener.accept(idleLimitMs);
    return {std::move(client), std::move(server)};
}

// The first line within `ms`, or "<none>" when the connection ended or nothing came.
inline QByteArray replyOf(net::TcpConnection &connection, int ms = 20000)
{
    QByteArray line;
    return connection.readLine(line, ms) == net::TcpConnection::LineResult::Line ? line : QByteArray("<none>");
}

// Bytes of a recognisable, non-repeating pattern to send and compare; `seed` makes another one.
inline QByteArray pattern(qint64 size, int seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 4099 + seed) % 251);
    return bytes;
}

}  // namespace socket_test
