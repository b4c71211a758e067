#include "platform/net/TcpClient.h"

#include "platform/locale/SystemError.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace net {
namespace {

bool resolve(const QString &host, in_addr *out)
{
    const QByteArray name = host.toLatin1();
    if (::inet_pton(AF_INET, name.constData(), out) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    if (::getaddrinfo(host.toLocal8Bit().constData(), nullptr, &hints, &result) != 0 || !result)
        return false;
    *out = reinterpret_cast<const sockaddr_in *>(result->ai_addr)->sin_addr;
    ::freeaddrinfo(result);
    return true;
}

// Binds `fd` to `port`, or on a clash to the next free port of the range.
bool bindLocalPort(int fd, quint16 port, PortRange range)
{
    const bool inRange = range.first <= port && port <= range.last;
    const int span = inRange ? range.last - range.first + 1 : 1;
    for (int i = 0; i < span; ++i) {
        const int candidate = inRange ? range.first + (port - range.first + i) % span : port;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(quint16(candidate));
        if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0)
            return true;
        if (errno != EADDRINUSE && errno != EACCES)
            return false;
    }
    return false;
}

// Connects within the time-out: a non-blocking connect, a wait for it, then back to blocking.
bool connectWithin(int fd, const sockaddr_in &peer, int timeoutMs)
{
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS)
            return false;
        pollfd p{fd, POLLOUT, 0};
        int rc;
        do {
            rc = ::poll(&p, 1, timeoutMs);
        } while (rc < 0 && errno == EINTR);
        if (rc == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        int soError = 0;
        socklen_t len = sizeof soError;
        if (rc < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0)
            return false;
        if (soError != 0) {
            errno = soError;
            return false;
        }
    }
    ::fcntl(fd, F_SETFL, flags);
    return true;
}

}  // namespace

TcpClient::~TcpClient()
{
    disconnect(0);
}

void TcpClient::setLocalPort(quint16 port, PortRange range)
{
    localPort_ = port;
    range_ = range;
}

bool TcpClient::connect(const QString &host, quint16 port, int timeoutMs, QString *error)
{
    auto fail = [&](int fd, const QString &why) {
        if (error)
            *error = why;
        if (fd >= 0)
            ::close(fd);
        return false;
    };
    disconnect(0);
    ignoreSigpipe();
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (!resolve(host, &peer.sin_addr))
        return fail(-1, QStringLiteral("unknown host %1").arg(host));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(fd, locale_fmt::systemErrorText(errno));
    if (localPort_ != 0 && !bindLocalPort(fd, localPort_, range_))
        return fail(fd, QStringLiteral("local port %1: %2").arg(localPort_).arg(locale_fmt::systemErrorText(errno)));
    if (!connectWithin(fd, peer, timeoutMs))
        return fail(fd, locale_fmt::systemErrorText(errno));
    auto connection = std::make_shared<TcpConnection>(fd, idleLimitMs_);
    std::lock_guard lock(mutex_);
    connection_ = std::move(connection);
    return true;
}

bool TcpClient::isConnected() const
{
    std::lock_guard lock(mutex_);
    return connection_ && connection_->isUsable();
}

std::shared_ptr<TcpConnection> TcpClient::connection() const
{
    std::lock_guard lock(mutex_);
    return connection_;
}

void TcpClient::disconnect(int drainMs)
{
    std::shared_ptr<TcpConnection> connection;
    {
        std::lock_guard lock(mutex_);
        connection.swap(connection_);
    }
    if (!connection)
        return;
    // Nobody else can take it from the client any more; a worker that still holds it is in the
    // middle of a read or write, which only an abort can end.
    if (connection.use_count() == 1)
        connection->finish(drainMs);
    else
        connection->abort();
}

namespace {

// This machine's interface addresses, read again only when the kernel reports that they changed:
// a routing socket that subscribes to IPv4 address changes is looked at, without waiting, at each
// question, so that a question costs one system call instead of a walk over every interface
// (which the command server would otherwise make for every connection it admits). The kernel
// queues the report before the call that made the change returns, so a question asked after a
// change gets the new answer.
class OwnAddresses {
public:
    OwnAddresses()
    {
        // Subscribed before the first read, so that no change between the two goes unseen.
        fd_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        local.nl_groups = RTMGRP_IPV4_IFADDR;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
        addresses_.store(read());
    }
    ~OwnAddresses()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OwnAddresses(const OwnAddresses &) = delete;
    OwnAddresses &operator=(const OwnAddresses &) = delete;

    bool contains(in_addr_t address)
    {
        if (changed()) {
            // One reader at a time, so that the last list stored is the last one read.
            std::lock_guard lock(readMutex_);
            addresses_.store(read());
        }
        const std::shared_ptr<const std::vector<in_addr_t>> addresses = addresses_.load();
        return std::find(addresses->begin(), addresses->end(), address) != addresses->end();
    }

private:
    // Whether a change was reported since the last look; without the routing socket, always.
    bool changed()
    {
        if (fd_ < 0)
            return true;
        bool any = false;
        char report[8192];
        for (;;) {
            const ssize_t n = ::recv(fd_, report, sizeof report, MSG_DONTWAIT);
            // ENOBUFS: reports were lost, so something changed.
            if (n > 0 || (n < 0 && errno == ENOBUFS))
                any = true;
            else if (!(n < 0 && errno == EINTR))
                return any;
        }
    }

    static std::shared_ptr<const std::vector<in_addr_t>> read()
    {
        auto addresses = std::make_shared<std::vector<in_addr_t>>();
        ifaddrs *list = nullptr;
        if (::getifaddrs(&list) != 0)
            return addresses;
        for (const ifaddrs *a = list; a; a = a->ifa_next) {
            if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET)
                addresses->push_back(reinterpret_cast<const sockaddr_in *>(a->ifa_addr)->sin_addr.s_addr);
        }
        ::freeifaddrs(list);
        return addresses;
    }

    int fd_ = -1;
    std::mutex readMutex_;
    std::atomic<std::shared_ptr<const std::vector<in_addr_t>>> addresses_;
};

}  // namespace

bool isOwnAddress(const QString &ip)
{
    in_addr wanted{};
    if (::inet_pton(AF_INET, ip.toLatin1().constData(), &wanted) != 1)
        return false;
    if ((ntohl(wanted.s_addr) >> 24) == 127)
        return true;
    static OwnAddresses own;
    return own.contains(wanted.s_addr);
}

}  // namespace net
