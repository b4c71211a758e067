#include "platform/net/TcpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace net {

namespace {

QString dottedAddress(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}

}  // namespace

// Shared by the server object and every connection thread, so that a thread that outlives a
// timed-out stop() still finds what it uses.
struct TcpServer::State {
    Handler handler;
    Settings settings;
    std::shared_ptr<ByteBudget> budget;
    std::mutex mutex;
    std::condition_variable allEnded;
    // An accepted socket and the peer address it counts against.
    struct Accepted {
        int fd;
        quint32 address;
    };
    // Connections accepted and not yet ended: sockets waiting in `queue` for a thread, sockets
    // a thread is taking on (`starting`), and connections being served.
    std::set<TcpConnection *> connections;
    std::deque<Accepted> queue;
    int starting = 0;
    // The connections accepted and not yet ended, per peer address.
    std::map<quint32, int> perAddress;
    std::condition_variable work;
    int threads = 0;
    int idle = 0;
    bool stopping = false;
    int peak = 0;
    int refused = 0;
    int unadmitted = 0;

    int open() const { return int(queue.size()) + starting + int(connections.size()); }
    void ended(quint32 address)
    {
        const auto it = perAddress.find(address);
        if (it != perAddress.end() && --it->second <= 0)
            perAddress.erase(it);
    }
};

// A connection thread: serves one connection after another, so that what a thread keeps (its
// database handle, its allocator arena, its stack) is set up once and not per connection. A
// thread that has had nothing to do for a while ends; stop() ends them all.
void TcpServer::serve(const std::shared_ptr<State> &state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        ++state->idle;
        const bool woken = state->work.wait_for(lock, std::chrono::milliseconds(state->settings.threadIdleMs),
                                                [&] { return state->stopping || !state->queue.empty(); });
        --state->idle;
        if (!woken || state->queue.empty())
            break;
        const auto [fd, address] = state->queue.front();
        state->queue.pop_front();
        ++state->starting;
        lock.unlock();
        // Made here, not by the accepting thread: what it asks of the socket is work that the
        // connection threads share out, while the one accepting thread only accepts.
        std::unique_ptr<TcpConnection> connection;
        try {
            connection = std::make_unique<TcpConnection>(fd, state->settings.idleLimitMs, state->settings.maxLineLength);
            connection->setBudget(state->budget);
        } catch (...) {
            connection.reset();
            ::close(fd);
        }
        lock.lock();
        --state->starting;
        if (!connection) {
            state->ended(address);
            if (state->open() == 0)
                state->allEnded.notify_all();
            continue;
        }
        state->connections.insert(connection.get());
        if (state->stopping)
            connection->abort();
        lock.unlock();
        try {
            state->handler(*connection);
        } catch (...) {
            // An error the handler did not catch ends this connection only.
        }
        // Closed under the lock, and the thread counts as idle again before the lock is let go:
        // a peer that connects again as soon as it sees the close finds this thread waiting.
        lock.lock();
        connection->close();
        state->connections.erase(connection.get());
        state->ended(address);
        // Destroyed under the lock: stop() may be aborting it at this moment.
        connection.reset();
        if (state->open() == 0)
            state->allEnded.notify_all();
    }
    --state->threads;
    state->allEnded.notify_all();
}

TcpServer::TcpServer(Handler handler) : TcpServer(std::move(handler), Settings{}) {}

TcpServer::TcpServer(Handler handler, Settings settings, Admission admission)
    : handler_(std::move(handler)), settings_(settings), admission_(std::move(admission))
{
}

TcpServer::~TcpServer()
{
    stop();
}

bool TcpServer::start(quint16 port, QString *error)
{
    auto fail = [&](const char *what) {
        if (error)
            *error = QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        if (listenFd_ >= 0)
            ::close(listenFd_);
        listenFd_ = -1;
        return false;
    };
    if (isActive())
        return true;
    ignoreSigpipe();
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0)
        return fail("socket");
    // A restart must not wait for the connections of the previous run to leave TIME_WAIT.
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(port);
    if (::bind(listenFd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        return fail("bind");
    if (::listen(listenFd_, settings_.backlog) != 0)
        return fail("listen");
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (::pipe2(wakeFds_, O_CLOEXEC) != 0)
        return fail("pipe");

    state_ = std::make_shared<State>();
    state_->handler = handler_;
    state_->settings = settings_;
    state_->budget = std::make_shared<ByteBudget>(settings_.maxBytesInFlight);
    try {
        acceptThread_ = std::thread(&TcpServer::acceptLoop, this, state_);
    } catch (const std::system_error &) {
        ::close(wakeFds_[0]);
        ::close(wakeFds_[1]);
        wakeFds_[0] = wakeFds_[1] = -1;
        return fail("thread");
    }
    return true;
}

void TcpServer::acceptLoop(std::shared_ptr<State> state)
{
    const int listenFd = listenFd_;
    const int wakeFd = wakeFds_[0];
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int rc = ::poll(fds, 2, -1);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0 || fds[1].revents != 0)
            return;
        // Every connection that is waiting, before the next poll (the listening socket does
        // not block).
        for (;;) {
            sockaddr_in peer{};
            socklen_t peerLength = sizeof peer;
            const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr *>(&peer), &peerLength, SOCK_CLOEXEC);
            if (fd < 0) {
                // Out of descriptors or a connection that vanished: do not spin on it.
                if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN && errno != EWOULDBLOCK)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                break;
            }
            const quint32 address = ntohl(peer.sin_addr.s_addr);
            if (admission_ && !admission_(dottedAddress(address))) {
                ::close(fd);
                std::lock_guard lock(state->mutex);
                ++state->unadmitted;
                continue;
            }
            std::lock_guard lock(state->mutex);
            int &fromAddress = state->perAddress[address];
            if (state->open() >= state->settings.maxConnections || fromAddress >= state->settings.maxPerAddress) {
                if (fromAddress == 0)
                    state->perAddress.erase(address);
                ++state->refused;
                ::close(fd);
                continue;
            }
            ++fromAddress;
            state->queue.push_back({fd, address});
            state->peak = std::max(state->peak, state->open());
            // Every queued connection has a thread of its own: an idle one, or a new one.
            if (state->idle >= int(state->queue.size())) {
                state->work.notify_one();
                continue;
            }
            if (connectionThreads_.start([state] { serve(state); })) {
                ++state->threads;
            } else {
                state->queue.pop_back();
                state->ended(address);
                ::close(fd);
            }
        }
    }
}

bool TcpServer::stop(int waitMs)
{
    if (!isActive())
        return true;
    const char wake = 1;
    [[maybe_unused]] const auto written = ::write(wakeFds_[1], &wake, 1);
    if (acceptThread_.joinable())
        acceptThread_.join();
    ::close(listenFd_);
    ::close(wakeFds_[0]);
    ::close(wakeFds_[1]);
    listenFd_ = -1;
    wakeFds_[0] = wakeFds_[1] = -1;

    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    state_->work.notify_all();
    for (const State::Accepted &accepted : state_->queue) {
        ::close(accepted.fd);
        state_->ended(accepted.address);
    }
    state_->queue.clear();
    for (TcpConnection *connection : state_->connections)
        connection->abort();
    return state_->allEnded.wait_for(lock, std::chrono::milliseconds(waitMs),
                                     [this] { return state_->open() == 0 && state_->threads == 0; });
}

int TcpServer::connectionCount() const
{
    if (!state_)
        return 0;
    std::lock_guard lock(state_->mutex);
    return state_->open();
}

int TcpServer::peakConnectionCount() const
{
    if (!state_)
        return 0;
    std::lock_guard lock(state_->mutex);
    return state_->peak;
}

int TcpServer::refusedCount() const
{
    if (!state_)
        return 0;
    std::lock_guard lock(state_->mutex);
    return state_->refused;
}

int TcpServer::unadmittedCount() const
{
    if (!state_)
        return 0;
    std::lock_guard lock(state_->mutex);
    return state_->unadmitted;
}

}  // namespace net
