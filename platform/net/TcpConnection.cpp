/*
 * Carries out the socket work of one TCP connection and the byte cap that several connections can
 * share. Reads first empty an input buffer; further bytes come through a single receive step that
 * waits in poll before each recv, so the time limits, the rate check and an abort are handled in
 * one place. The first reason for an end is recorded and later reads then stop without touching
 * the socket. Only abort is written to run against a working thread: it raises a flag and shuts
 * the socket down, while the descriptor itself is closed under a mutex by the owner.
 */
#include "platform/net/TcpConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

constexpr qsizetype ReadChunk = qsizetype(64) * 1024;

// Never negative: poll takes a negative time-out as waiting without end, so a deadline already
// passed has to come out as 0.
int msUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// On a failed call, or an address that is not IPv4, the outputs keep their earlier values.
// `address` may be null, `port` may not.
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

bool ByteBudget::take(qint64 count, int waitMs)
{
    std::unique_lock lock(mutex_);
    // A request larger than the whole budget gets it all once nothing else is held.
    const bool fits = freed_.wait_for(lock, std::chrono::milliseconds(waitMs),
                                      [&] { return used_ == 0 || used_ + count <= limit_; });
    if (fits)
        used_ += count;
    return fits;
}

void ByteBudget::give(qint64 count)
{
    {
        std::lock_guard lock(mutex_);
        used_ -= count;
    }
    // All waiters are woken because they ask for different amounts: the bytes freed may be too few
    // for one and enough for another.
    freed_.notify_all();
}

qint64 ByteBudget::used() const
{
    std::lock_guard lock(mutex_);
    return used_;
}

TcpConnection::TcpConnection(int fd, int idleLimitMs, qsizetype maxLineLength)
    : fd_(fd), idleLimitMs_(idleLimitMs), maxLineLength_(maxLineLength)
{
    ignoreSigpipe();
    // A line and its reply cross: each goes out at once, not after the peer's delayed ack.
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Both ends are read once, here, so the addresses can still be asked for after the socket is
    // closed.
    readAddress(fd_, true, &peerAddress_, &peerPort_);
    readAddress(fd_, false, nullptr, &localPort_);
}

TcpConnection::~TcpConnection()
{
    // The budget is shared and outlives this connection's use of it; bytes not given back here
    // would stay counted against the other connections.
    releaseHeld();
    close();
}

bool TcpConnection::isOpen() const
{
    std::lock_guard lock(fdMutex_);
    return fd_ >= 0;
}

void TcpConnection::setEnd(End end)
{
    // The first reason stays, since later errors are mostly consequences of it. After an abort, a
    // reason not yet set becomes Aborted whatever the caller saw, as the shutdown looks like a
    // close or an error to the blocked call.
    if (end_ == End::None)
        end_ = aborted_ ? End::Aborted : end;
}

void TcpConnection::expectRate(int graceMs, qint64 bytesPerSecond)
{
    rateGraceMs_ = graceMs;
    rateBytesPerSecond_ = bytesPerSecond;
    // The clock is only marked as not started; the next waitReadable() starts it, so time spent
    // between this call and that wait does not count.
    rateStarted_ = false;
    rateBytes_ = 0;
}

void TcpConnection::setBudget(std::shared_ptr<ByteBudget> budget)
{
    // What is held goes back to the old budget before the new one takes its place; afterwards it
    // would be given to a budget it was never taken from.
    releaseHeld();
    budget_ = std::move(budget);
}

void TcpConnection::releaseHeld()
{
    if (budget_ && held_ > 0)
        budget_->give(held_);
    held_ = 0;
}

TcpConnection::Wait TcpConnection::waitReadable(int ownTimeoutMs)
{
    if (fd_ < 0) {
        setEnd(End::Failed);
        return Wait::Ended;
    }
    // Every bound that applies runs side by side; the earliest decides what its passing means.
    enum class Bound { None, Idle, Own, Rate };
    Bound bound = Bound::None;
    auto deadline = Clock::time_point::max();
    const auto now = Clock::now();
    auto consider = [&](Bound b, Clock::time_point t) {
        // Strictly earlier, so on a tie the bound considered first wins: with an idle limit and an
        // own time-out both of 5000 ms, the idle limit decides and the connection ends.
        if (t < deadline) {
            deadline = t;
            bound = b;
        }
    };
    if (idleLimitMs_ > 0)
        consider(Bound::Idle, now + std::chrono::milliseconds(idleLimitMs_));
    if (ownTimeoutMs >= 0)
        consider(Bound::Own, now + std::chrono::milliseconds(ownTimeoutMs));
    if (rateBytesPerSecond_ > 0) {
        if (!rateStarted_) {
            rateStarted_ = true;
            rateStart_ = now;
            rateBytes_ = 0;
        }
        // Each received byte moves the deadline on. With a grace of 5000 ms and 1000 bytes per
        // second, 20000 bytes received put it 25000 ms after the start.
        consider(Bound::Rate,
                 rateStart_ + std::chrono::milliseconds(rateGraceMs_ + rateBytes_ * 1000 / rateBytesPerSecond_));
    }
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int rc = ::poll(&p, 1, bound == Bound::None ? -1 : msUntil(deadline));
        // Looked at before the result of poll, because the shutdown done by abort() also makes the
        // socket readable.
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
        // Only the call's own time-out leaves the connection usable; receive() decides whether it
        // ends there after all.
        if (bound == Bound::Own)
            return Wait::TimedOut;
        setEnd(bound == Bound::Rate ? End::TooSlow : End::IdleLimit);
        return Wait::Ended;
    }
}

qint64 TcpConnection::receive(char *into, qint64 max, int ownTimeoutMs, bool ownTimeoutEnds)
{
    for (;;) {
        if (end_ != End::None)
            return 0;
        const Wait w = waitReadable(ownTimeoutMs);
        // readLine() passes false for `ownTimeoutEnds` and can be called again after a time-out;
        // the body reads pass true, since a body cut off midway leaves no known place to go on
        // from.
        if (w == Wait::TimedOut) {
            if (ownTimeoutEnds)
                setEnd(End::TimedOut);
            return 0;
        }
        if (w == Wait::Ended)
            return 0;
        const ssize_t n = ::recv(fd_, into, size_t(max), 0);
        if (n > 0) {
            if (rateStarted_)
                rateBytes_ += n;
            return n;
        }
        if (n == 0) {
            setEnd(End::PeerClosed);
            return 0;
        }
        if (errno == EINTR || errno == EAGAIN)
            continue;
        setEnd(End::Failed);
        return 0;
    }
}

bool TcpConnection::fill(int ownTimeoutMs, bool ownTimeoutEnds)
{
    const qsizetype old = in_.size();
    in_.resize(old + ReadChunk);
    const qint64 n = receive(in_.data() + old, ReadChunk, ownTimeoutMs, ownTimeoutEnds);
    // Trimmed to what arrived. receive() returns 0 on any failure, which restores the old size and
    // leaves the buffered bytes as they were.
    in_.resize(old + n);
    return n > 0;
}

void TcpConnection::compact()
{
    // Removing the front moves all bytes behind it, so it is put off until the buffer is used up
    // or at least one chunk has been consumed.
    if (inPos_ == in_.size()) {
        in_.clear();
        inPos_ = 0;
    } else if (inPos_ >= ReadChunk) {
        in_.remove(0, inPos_);
        inPos_ = 0;
    }
}

qint64 TcpConnection::takeBuffered(char *data, qint64 count)
{
    const qint64 n = std::min<qint64>(buffered(), count);
    if (n > 0) {
        std::memcpy(data, in_.constData() + inPos_, size_t(n));
        inPos_ += n;
        // `scanned_` counts from `inPos_`, which has just moved; a value left over would make
        // readLine() skip bytes it never searched.
        scanned_ = 0;
        compact();
    }
    return n;
}

TcpConnection::LineResult TcpConnection::readLine(QByteArray &line, int timeoutMs, const LineStartTest &startTest)
{
    line.clear();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        const char *begin = in_.constData() + inPos_;
        const qsizetype available = buffered();
        // The search resumes after the bytes already looked at, so a line arriving in many small
        // pieces is not searched from its start each time.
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
            // Copied before compact(), which may move or drop the bytes `begin` points at. For
            // "AB" CR LF, `length` is 3, `content` is 2 and the position advances by 4.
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
        if (startTest && available > 0 && !startTest(QByteArrayView(begin, available))) {
            setEnd(End::Refused);
            return LineResult::Ended;
        }
        // Tested only after the search, so complete lines still buffered are handed out one by one
        // even when the peer has already closed.
        if (end_ != End::None)
            return LineResult::Ended;
        int wait = NoTimeout;
        if (timeoutMs >= 0) {
            wait = msUntil(deadline);
            // A time-out of 0 does not stop here: it goes on to fill() with a wait of 0 and takes
            // whatever the kernel already has.
            if (wait == 0 && timeoutMs > 0)
                return LineResult::TimedOut;
        }
        if (!fill(wait, false))
            return end_ != End::None ? LineResult::Ended : LineResult::TimedOut;
    }
}

bool TcpConnection::readExact(char *data, qint64 count, int timeoutMs)
{
    // Buffered bytes come first to keep the order of the stream; the rest goes straight into the
    // caller's memory, past the input buffer.
    qint64 done = takeBuffered(data, count);
    while (done < count) {
        const qint64 n = receive(data + done, count - done, timeoutMs, true);
        if (n == 0)
            return false;
        done += n;
    }
    return true;
}

bool TcpConnection::readHeld(QByteArray &data, qint64 count, BodyEnd end, int timeoutMs, bool counted)
{
    data.clear();
    ByteBudget *budget = counted ? budget_.get() : nullptr;
    // Room for `n` more bytes, waited for as long as the idle limit allows. The wait is this
    // side's, not the peer's, so the rate clock stands still meanwhile.
    auto room = [&](qint64 n) {
        if (!budget)
            return true;
        const auto since = Clock::now();
        const auto until = since + std::chrono::milliseconds(idleLimitMs_ > 0 ? idleLimitMs_ : DefaultIdleLimitMs);
        // Waited for in steps of at most 200 ms because abort() does not wake a thread waiting on
        // the budget; the flag is seen between two steps.
        while (!budget->take(n, std::min(msUntil(until), 200))) {
            if (aborted_ || msUntil(until) == 0) {
                setEnd(aborted_ ? End::Aborted : End::TimedOut);
                return false;
            }
        }
        held_ += n;
        // Moves the start of the rate clock by the time spent waiting: 3 seconds without room give
        // the peer 3 seconds more.
        rateStart_ += Clock::now() - since;
        return true;
    };
    auto unused = [&](qint64 n) {
        if (budget && n > 0) {
            budget->give(n);
            held_ -= n;
        }
    };
    // `n` more bytes at the end of `data`; the capacity grows geometrically, never beyond `count`.
    auto extend = [&](qint64 n) {
        const qsizetype size = data.size();
        // For a `count` of 300000 and full chunks, the sizes asked for are 65536, 131072, 262144
        // and then 300000 instead of 524288.
        if (data.capacity() < size + n)
            data.reserve(qsizetype(std::min<qint64>(count, std::max<qint64>(size + n, 2 * data.capacity()))));
        data.resize(size + n);
        return data.data() + size;
    };
    const qint64 first = std::min<qint64>(buffered(), count);
    if (first > 0) {
        if (!room(first))
            return false;
        takeBuffered(extend(first), first);
    }
    while (data.size() < count) {
        // Room is taken one chunk at a time, so a large announced `count` does not occupy the
        // budget before its bytes arrive.
        const qint64 want = std::min<qint64>(ReadChunk, count - data.size());
        if (!room(want))
            return false;
        const qsizetype size = data.size();
        const qint64 n = receive(extend(want), want, timeoutMs, true);
        // The size and the budget are both corrected to what arrived, also when nothing did, so a
        // failed read leaves no unfilled bytes in `data` and no room taken for them.
        data.resize(size + n);
        unused(want - n);
        // For a read until close, a body shorter than `count` is complete when the peer closed;
        // for an exact one it is a failure.
        if (n == 0)
            return end == BodyEnd::UntilClose && end_ == End::PeerClosed;
    }
    if (end == BodyEnd::Exact)
        return true;
    // Until close: the bytes beyond `count` are read and dropped.
    return readUntilClose([](const char *, qint64) { return true; }, timeoutMs);
}

bool TcpConnection::readExact(QByteArray &data, qint64 count, int timeoutMs)
{
    if (readHeld(data, count, BodyEnd::Exact, timeoutMs, false))
        return true;
    data.clear();
    return false;
}

bool TcpConnection::readUntilClose(QByteArray &data, qint64 keep, int timeoutMs)
{
    return readHeld(data, keep, BodyEnd::UntilClose, timeoutMs, false);
}

bool TcpConnection::readBody(QByteArray &data, qint64 count, BodyEnd end, int timeoutMs)
{
    if (readHeld(data, count, end, timeoutMs, true))
        return true;
    // A read until close keeps the part that arrived. In both cases the bytes stay counted in the
    // budget until releaseHeld().
    if (end == BodyEnd::Exact)
        data.clear();
    return false;
}

bool TcpConnection::readUntilClose(const Sink &sink, int timeoutMs)
{
    const qsizetype held = buffered();
    // The sink gets a pointer into the input buffer, which is emptied right after the call, so it
    // must copy what it wants to keep. A piece it refuses is gone as well.
    const bool taken = held == 0 || sink(in_.constData() + inPos_, held);
    in_.clear();
    inPos_ = 0;
    scanned_ = 0;
    if (!taken)
        return false;
    char chunk[ReadChunk];
    for (;;) {
        const qint64 n = receive(chunk, sizeof chunk, timeoutMs, true);
        if (n == 0)
            break;
        if (!sink(chunk, n))
            return false;
    }
    return end_ == End::PeerClosed;
}

bool TcpConnection::waitWritable()
{
    // An idle limit of 0 or less means no limit: poll then gets -1 and waits until the socket is
    // writable or breaks.
    const int limit = idleLimitMs_ > 0 ? idleLimitMs_ : -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limit > 0 ? limit : 0);
    for (;;) {
        pollfd p{fd_, POLLOUT, 0};
        const int rc = ::poll(&p, 1, limit > 0 ? msUntil(deadline) : -1);
        if (aborted_) {
            setEnd(End::Aborted);
            return false;
        }
        // Writable, or an error or hang-up that the next send reports.
        if (rc > 0)
            return true;
        if (rc < 0 && errno == EINTR)
            continue;
        setEnd(rc == 0 ? End::IdleLimit : End::Failed);
        return false;
    }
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
        // Never blocking in the kernel: a full send buffer is waited on with the idle limit.
        const ssize_t n = ::send(fd_, p, size_t(left), MSG_NOSIGNAL | MSG_DONTWAIT);
        // The kernel may take only part of the bytes; the loop goes on with the rest. An empty
        // view sends nothing and returns true.
        if (n > 0) {
            p += n;
            left -= n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitWritable())
                return false;
        } else {
            setEnd(End::Failed);
            return false;
        }
    }
    return true;
}

bool TcpConnection::waitAcknowledged()
{
    // The kernel tells no waiter when bytes are acknowledged: the queue is looked at every few
    // milliseconds, and the idle limit runs from the last time it shrank.
    constexpr int StepMs = 10;
    int queued = -1;
    auto lastProgress = Clock::now();
    for (;;) {
        if (fd_ < 0 || aborted_) {
            setEnd(End::Failed);
            return false;
        }
        int now = 0;
        tcp_info info{};
        socklen_t length = sizeof info;
        // The queue is read before the state. If a reset empties the queue, the state read
        // afterwards shows it, so an empty queue is not mistaken for delivery.
        if (::ioctl(fd_, SIOCOUTQ, &now) != 0 || ::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
            setEnd(End::Failed);
            return false;
        }
        // A reset empties the queue too; only a connection still standing has delivered.
        if (info.tcpi_state != TCP_ESTABLISHED && info.tcpi_state != TCP_CLOSE_WAIT) {
            setEnd(End::Failed);
            return false;
        }
        if (now == 0)
            return true;
        // The first look, marked by -1, only sets the starting point. After that 3000 followed by
        // 3000 is no progress, and 3000 followed by 2000 restarts the idle limit.
        if (queued < 0 || now < queued)
            lastProgress = Clock::now();
        queued = now;
        if (idleLimitMs_ > 0 && Clock::now() - lastProgress >= std::chrono::milliseconds(idleLimitMs_)) {
            setEnd(End::IdleLimit);
            return false;
        }
        // No events asked for: only an error or a hang-up (also an abort) ends the step early.
        pollfd p{fd_, 0, 0};
        if (::poll(&p, 1, StepMs) < 0 && errno != EINTR) {
            setEnd(End::Failed);
            return false;
        }
    }
}

bool TcpConnection::writeLine(QByteArrayView line)
{
    QByteArray out;
    out.reserve(line.size() + 2);
    out.append(line);
    out.append("\r\n", 2);
    // Joined into one buffer first: with TCP_NODELAY set, a separate write of the line end could
    // go out as a packet of its own.
    return write(out);
}

bool TcpConnection::finish(int drainMs)
{
    if (fd_ < 0)
        return false;
    // Once a reset has been seen, the socket reads as closed: only a connection that has not
    // failed can tell an orderly close.
    const bool usable = end_ == End::None || end_ == End::PeerClosed;
    // Bytes already queued are still sent before the peer sees the end of the stream; reading
    // stays possible for the drain.
    const bool shut = ::shutdown(fd_, SHUT_WR) == 0;
    bool closed = false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(drainMs > 0 ? drainMs : 0);
    char chunk[4096];
    while (!aborted_) {
        const int wait = msUntil(deadline);
        // With a `drainMs` of 0 or less nothing is read, so the peer's close is not seen and the
        // result is false.
        if (wait == 0)
            break;
        pollfd p{fd_, POLLIN, 0};
        const int rc = ::poll(&p, 1, wait);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            break;
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        closed = n == 0;
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            break;
    }
    const bool inOrder = usable && shut && closed && !aborted_;
    close();
    return inOrder;
}

void TcpConnection::resetOnClose(bool reset)
{
    std::lock_guard lock(fdMutex_);
    resetOnClose_ = reset;
    if (fd_ < 0)
        return;
    // Linger switched on with a time of 0 makes close() drop unsent bytes and send a reset;
    // switched off, close() ends in order.
    const linger value{reset ? 1 : 0, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &value, sizeof value);
}

void TcpConnection::close()
{
    std::lock_guard lock(fdMutex_);
    if (fd_ >= 0)
        ::close(fd_);
    // Cleared under the same lock that abort() takes: the system may reuse the number at once, and
    // a late shutdown would then hit some other socket. It also makes a second close() harmless.
    fd_ = -1;
}

void TcpConnection::abort()
{
    std::lock_guard lock(fdMutex_);
    // Set before the shutdown, so the thread that it wakes finds the flag and records Aborted
    // rather than a close by the peer.
    aborted_ = true;
    // A connection that is to reset stops its reads only: a shutdown of its sending side would
    // tell the peer of an orderly close.
    if (fd_ >= 0)
        ::shutdown(fd_, resetOnClose_ ? SHUT_RD : SHUT_RDWR);
}

}  // namespace net
