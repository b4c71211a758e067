#include "platform/net/TcpClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
        return fail(fd, QString::fromLocal8Bit(std::strerror(errno)));
    if (localPort_ != 0 && !bindLocalPort(fd, localPort_, range_))
        return fail(fd, QStringLiteral("local port %1: %2")
                            .arg(localPort_)
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (!connectWithin(fd, peer, timeoutMs))
        return fail(fd, QString::fromLocal8Bit(std::strerror(errno)));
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

bool isOwnAddress(const QString &ip)
{
    in_addr wanted{};
    if (::inet_pton(AF_INET, ip.toLatin1().constData(), &wanted) != 1)
        return false;
    if ((ntohl(wanted.s_addr) >> 24) == 127)
        return true;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (const ifaddrs *a = list; a && !found; a = a->ifa_next) {
        if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET)
            found = reinterpret_cast<const sockaddr_in *>(a->ifa_addr)->sin_addr.s_addr == wanted.s_addr;
    }
    ::freeifaddrs(list);
    return found;
}

}  // namespace net
