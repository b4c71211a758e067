#include "platform/net/TcpConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

constexpr qsizetype ReadChunk = 64 * 1024;

int msUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

void readAddress(int fd, bool peer, QString *address, quint16 *port)
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr *>(&addr), &len)
                        : ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    if (rc != 0 || addr.sin_family != AF_INET)
        return;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    if (address)
        *address = QString::fromLatin1(text);
    *port = ntohs(addr.sin_port);
}

}  // namespace

void ignoreSigpipe()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

TcpConnection::TcpConnection(int fd, int idleLimitMs, qsizetype maxLineLength)
    : fd_(fd), idleLimitMs_(idleLimitMs), maxLineLength_(maxLineLength)
{
    ignoreSigpipe();
    // A line and its reply cross: each goes out at once, not after the peer's delayed ack.
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    readAddress(fd_, true, &peerAddress_, &peerPort_);
    readAddress(fd_, false, nullptr, &localPort_);
}

TcpConnection::~TcpConnection()
{
    close();
}

bool TcpConnection::isOpen() const
{
    std::lock_guard lock(fdMutex_);
    return fd_ >= 0;
}

void TcpConnection::setEnd(End end)
{
    if (end_ == End::None)
        end_ = aborted_ ? End::Aborted : end;
}

TcpConnection::Wait TcpConnection::waitReadable(int ownTimeoutMs)
{
    if (fd_ < 0) {
        setEnd(End::Failed);
        return Wait::Ended;
    }
    // The idle limit and the call's own time-out run side by side; the shorter one decides.
    const bool ownFirst = ownTimeoutMs >= 0 && (idleLimitMs_ <= 0 || ownTimeoutMs < idleLimitMs_);
    const int limit = ownFirst ? ownTimeoutMs : idleLimitMs_;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limit > 0 ? limit : 0);
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int wait = (limit > 0 || ownFirst) ? msUntil(deadline) : -1;
        const int rc = ::poll(&p, 1, wait);
        if (aborted_) {
            setEnd(End::Aborted);
            return Wait::Ended;
        }
        if (rc > 0)
            return Wait::Ready;
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0) {
            setEnd(End::Failed);
            return Wait::Ended;
        }
        if (ownFirst)
            return Wait::TimedOut;
        setEnd(End::IdleLimit);
        return Wait::Ended;
    }
}

bool TcpConnection::fill(int ownTimeoutMs, bool ownTimeoutEnds)
{
    for (;;) {
        if (end_ != End::None)
            return false;
        const Wait w = waitReadable(ownTimeoutMs);
        if (w == Wait::TimedOut) {
            if (ownTimeoutEnds)
                setEnd(End::TimedOut);
            return false;
        }
        if (w == Wait::Ended)
            return false;
        const qsizetype old = in_.size();
        in_.resize(old + ReadChunk);
        const ssize_t n = ::recv(fd_, in_.data() + old, ReadChunk, 0);
        in_.resize(old + (n > 0 ? n : 0));
        if (n > 0)
            return true;
        if (n == 0) {
            setEnd(End::PeerClosed);
            return false;
        }
        if (errno == EINTR || errno == EAGAIN)
            continue;
        setEnd(End::Failed);
        return false;
    }
}

void TcpConnection::compact()
{
    if (inPos_ == in_.size()) {
        in_.clear();
        inPos_ = 0;
    } else if (inPos_ >= ReadChunk) {
        in_.remove(0, inPos_);
        inPos_ = 0;
    }
}

TcpConnection::LineResult TcpConnection::readLine(QByteArray &line, int timeoutMs)
{
    line.clear();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        const char *begin = in_.constData() + inPos_;
        const qsizetype available = buffered();
        const auto *lf = static_cast<const char *>(std::memchr(begin + scanned_, '\n', size_t(available - scanned_)));
        if (lf) {
            const qsizetype length = lf - begin;
            qsizetype content = length;
            if (content > 0 && begin[content - 1] == '\r')
                --content;
            if (content > maxLineLength_) {
                setEnd(End::LineTooLong);
                return LineResult::Ended;
            }
            line = QByteArray(begin, content);
            inPos_ += length + 1;
            scanned_ = 0;
            compact();
            return LineResult::Line;
        }
        scanned_ = available;
        // Room for the longest line and its CR: anything beyond cannot become a valid line.
        if (available > maxLineLength_ + 1) {
            setEnd(End::LineTooLong);
            return LineResult::Ended;
        }
        if (end_ != End::None)
            return LineResult::Ended;
        int wait = NoTimeout;
        if (timeoutMs >= 0) {
            wait = msUntil(deadline);
            if (wait == 0 && timeoutMs > 0)
                return LineResult::TimedOut;
        }
        if (!fill(wait, false))
            return end_ != End::None ? LineResult::Ended : LineResult::TimedOut;
    }
}

bool TcpConnection::readExact(char *data, qint64 count, int timeoutMs)
{
    qint64 done = std::min<qint64>(buffered(), count);
    if (done > 0) {
        std::memcpy(data, in_.constData() + inPos_, size_t(done));
        inPos_ += done;
        scanned_ = 0;
        compact();
    }
    while (done < count) {
        if (end_ != End::None)
            return false;
        const Wait w = waitReadable(timeoutMs);
        if (w == Wait::TimedOut)
            setEnd(End::TimedOut);
        if (w != Wait::Ready)
            return false;
        const ssize_t n = ::recv(fd_, data + done, size_t(count - done), 0);
        if (n > 0) {
            done += n;
        } else if (n == 0) {
            setEnd(End::PeerClosed);
        } else if (errno != EINTR && errno != EAGAIN) {
            setEnd(End::Failed);
        }
    }
    return true;
}

bool TcpConnection::readExact(QByteArray &data, qint64 count, int timeoutMs)
{
    data.resize(count);
    if (readExact(data.data(), count, timeoutMs))
        return true;
    data.clear();
    return false;
}

bool TcpConnection::readUntilClose(QByteArray &data, qint64 keep, int timeoutMs)
{
    data.clear();
    data.reserve(std::min<qint64>(keep, ReadChunk));
    return readUntilClose(
        [&](const char *bytes, qint64 n) {
            const qint64 room = keep - data.size();
            if (room > 0)
                data.append(bytes, std::min(room, n));
            return true;
        },
        timeoutMs);
}

bool TcpConnection::readUntilClose(const Sink &sink, int timeoutMs)
{
    const qsizetype held = buffered();
    const bool taken = held == 0 || sink(in_.constData() + inPos_, held);
    in_.clear();
    inPos_ = 0;
    scanned_ = 0;
    if (!taken)
        return false;
    char chunk[ReadChunk];
    while (end_ == End::None) {
        const Wait w = waitReadable(timeoutMs);
        if (w == Wait::TimedOut)
            setEnd(End::TimedOut);
        if (w != Wait::Ready)
            break;
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            if (!sink(chunk, n))
                return false;
        } else if (n == 0) {
            setEnd(End::PeerClosed);
        } else if (errno != EINTR && errno != EAGAIN) {
            setEnd(End::Failed);
        }
    }
    return end_ == End::PeerClosed;
}

bool TcpConnection::write(QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        if (fd_ < 0 || aborted_) {
            setEnd(End::Failed);
            return false;
        }
        const ssize_t n = ::send(fd_, p, size_t(left), MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            left -= n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            setEnd(End::Failed);
            return false;
        }
    }
    return true;
}

bool TcpConnection::writeLine(QByteArrayView line)
{
    QByteArray out;
    out.reserve(line.size() + 2);
    out.append(line);
    out.append("\r\n", 2);
    return write(out);
}

void TcpConnection::finish(int drainMs)
{
    if (fd_ < 0)
        return;
    ::shutdown(fd_, SHUT_WR);
    const auto deadline = Clock::now() + std::chrono::milliseconds(drainMs > 0 ? drainMs : 0);
    char chunk[4096];
    while (!aborted_) {
        const int wait = msUntil(deadline);
        if (wait == 0)
            break;
        pollfd p{fd_, POLLIN, 0};
        const int rc = ::poll(&p, 1, wait);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            break;
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            break;
    }
    close();
}

void TcpConnection::close()
{
    std::lock_guard lock(fdMutex_);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void TcpConnection::abort()
{
    std::lock_guard lock(fdMutex_);
    aborted_ = true;
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_RDWR);
}

}  // namespace net
