/*
 * Sends and receives IPv4 datagrams through one non-blocking descriptor that a QSocketNotifier
 * watches, so the event loop has to run for anything to arrive. Each wake enters readReady, which
 * alternates between the kernel's error queue and ordinary datagrams and turns what it finds into
 * the signals `unreachable` and `datagram`. Incoming datagrams pass a per-source counter before
 * they are emitted. The descriptor, the notifier and the local port are set together by bind and
 * reset together by close, while the rate limit and its counts outlive both.
 */
#include "platform/net/UdpSocket.h"

#include "platform/locale/SystemError.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {
namespace {

QString errorText(int code)
{
    return locale_fmt::systemErrorText(code);
}

QString dotted(const sockaddr_in &a)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

}  // namespace

UdpSocket::UdpSocket(QObject *parent) : QObject(parent)
{
}

UdpSocket::~UdpSocket()
{
    close();
}

bool UdpSocket::bind(quint16 port, QString *error)
{
    close();
    // Kept in a local until every step has succeeded, so a failed bind leaves the object closed
    // with `fd_` at -1.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = errorText(errno);
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    socklen_t len = sizeof local;
    // The name is read back because port 0 lets the system choose; `local` then holds the real
    // port.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len) != 0) {
        // The text is made before the descriptor is closed, since that call may overwrite errno.
        if (error)
            *error = errorText(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    localPort_ = ntohs(local.sin_port);
    // A read notifier also wakes for a pending socket error (POLLERR), which is how the ICMP
    // answers arrive.
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &UdpSocket::readReady);
    return true;
}

void UdpSocket::close()
{
    // The notifier goes before its descriptor, so that it never watches a number that is closed or
    // already reused.
    delete notifier_;
    notifier_ = nullptr;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    localPort_ = 0;
}

bool UdpSocket::sendTo(const QString &ip, quint16 port, const QByteArray &payload, QString *error)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    // Parsed before the socket is opened, so a bad address has no side effect.
    if (::inet_pton(AF_INET, ip.toLatin1().constData(), &peer.sin_addr) != 1) {
        if (error)
            *error = QStringLiteral("no IPv4 address: ") + ip;
        return false;
    }
    if (fd_ < 0 && !bind(0, error))
        return false;
    ssize_t sent;
    do {
        sent = ::sendto(fd_, payload.constData(), size_t(payload.size()), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr *>(&peer), sizeof peer);
    } while (sent < 0 && errno == EINTR);
    // A short send leaves errno unset, so EMSGSIZE stands in for it.
    if (sent != payload.size()) {
        if (error)
            *error = errorText(sent < 0 ? errno : EMSGSIZE);
        return false;
    }
    return true;
}

void UdpSocket::setSourceRateLimit(int perSecond)
{
    perSecond_ = perSecond;
    windowCounts_.clear();
}

bool UdpSocket::admit(quint32 source)
{
    if (perSecond_ <= 0)
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (windowCounts_.isEmpty() || now - windowStart_ >= std::chrono::seconds(1)) {
        // A new window; the counts of the last one, and with them every source seen, go.
        windowCounts_.clear();
        windowStart_ = now;
    }
    int &count = windowCounts_[source];
    // With a limit of 3, the counts 0, 1 and 2 pass and become 3; the fourth datagram in the
    // window is dropped.
    if (count >= perSecond_) {
        ++dropped_;
        return false;
    }
    ++count;
    return true;
}

void UdpSocket::readReady()
{
    // Errors first: while one is queued, an ordinary read would only return that error.
    // A signal's receiver may close the socket; the loop then ends. What is left after a
    // wake's share stays readable and wakes the notifier again.
    for (int turn = 0; turn < MaxDatagramsPerWake && fd_ >= 0 && (readError() || readDatagram()); ++turn) {
    }
}

bool UdpSocket::readError()
{
    char control[512];
    sockaddr_in target{};
    // The error queue also returns payload of the datagram that failed; one byte is enough because
    // only its destination and the control data are used.
    char ignored[1];
    iovec io{ignored, sizeof ignored};
    msghdr msg{};
    msg.msg_name = &target;
    msg.msg_namelen = sizeof target;
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    if (::recvmsg(fd_, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
        return false;
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR)
            continue;
        sock_extended_err e;
        std::memcpy(&e, CMSG_DATA(c), sizeof e);
        if (e.ee_origin == SO_EE_ORIGIN_ICMP && e.ee_type == ICMP_DEST_UNREACH && e.ee_code == ICMP_PORT_UNREACH)
            emit unreachable(dotted(target), ntohs(target.sin_port));
    }
    // True for other kinds of error too: the entry has left the queue, and the loop should look
    // for more.
    return true;
}

bool UdpSocket::readDatagram()
{
    char buffer[MaxDatagram];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &len);
    if (n < 0)
        // A pending error is taken by the next readError; anything else means nothing is left.
        return errno == EINTR || errno == ECONNREFUSED;
    // A dropped datagram still returns true, so it uses up one turn of the wake's share.
    if (admit(from.sin_addr.s_addr))
        emit datagram(QByteArray(buffer, qsizetype(n)), dotted(from), ntohs(from.sin_port));
    return true;
}

}  // namespace net
