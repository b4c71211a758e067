#include "platform/net/TcpServer.h"

#include "platform/locale/SystemError.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <set>
#include <sys/socket.h>
#include <system_error>
#include <thread>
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
// timed-out stop() still finds what it uses; the last one to let it go closes the descriptors.
struct TcpServer::State {
    Handler handler;
    Settings settings;
    Admission admission;
    std::shared_ptr<ByteBudget> budget;
    // The server's group, which joins every connection thread before the server goes.
    workers::Group *threadGroup = nullptr;
    int listenFd = -1;
    // The threads wait here for the listening socket (one-shot: one thread is woken per
    // connection, and it arms the socket again as soon as it has accepted) or for the stop event.
    // The kernel wakes the thread that began to wait last, so a thread that has just closed a
    // connection serves the next one, with what it has set up (its database handle) still warm.
    int pollFd = -1;
    int stopFd = -1;
    // One count per connection put in `handed`: it wakes a waiting thread to take it.
    int handFd = -1;
    // Guards what follows; held for a few counts at the start and at the end of a connection,
    // never across a system call.
    std::mutex mutex;
    std::condition_variable allEnded;
    // Connections accepted and not yet ended, handed ones included.
    std::set<TcpConnection *> connections;
    // The connections accepted and not yet ended, per peer address.
    std::map<quint32, int> perAddress;
    // Accepted connections that a thread that has never served left for one that has (see
    // take()); `handedTaken` tells it that its connection was taken.
    std::deque<Taken> handed;
    std::condition_variable handedTaken;
    int threads = 0;
    // Threads that wait for a connection or are on their way to; threads that have served a
    // connection and are closing it or waiting for the next.
    int waiting = 0;
    int idleServed = 0;
    bool stopping = false;
    int peak = 0;
    int refused = 0;
    int unadmitted = 0;

    int open() const { return int(connections.size()); }
    void ended(quint32 address)
    {
        const auto it = perAddress.find(address);
        if (it != perAddress.end() && --it->second <= 0)
            perAddress.erase(it);
    }
    void threadEnded()
    {
        --threads;
        allEnded.notify_all();
    }
    void closeDescriptors()
    {
        for (int *fd : {&listenFd, &pollFd, &stopFd, &handFd}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }
    ~State() { closeDescriptors(); }
};

// The threads that wait while the server is idle. With two, a connection that comes while the
// other thread serves makes no thread; a thread that is made starts to wait after the others and
// so would come first in the kernel's order, taking the next connection from the thread that
// served the last one.
constexpr int SpareThreads = 2;

// A connection a thread has taken on, and the peer address it counts against.
struct TcpServer::Taken {
    std::unique_ptr<TcpConnection> connection;
    quint32 address = 0;
};

bool TcpServer::startThread(const std::shared_ptr<State> &state)
{
    return state->threadGroup->start([state] { serve(state); });
}

bool TcpServer::take(const std::shared_ptr<State> &state, Taken &taken, bool served)
{
    State &s = *state;
    // This thread no longer waits: it takes a connection on, or ends.
    auto stopWaiting = [&s, served] {
        --s.waiting;
        if (served)
            --s.idleServed;
    };
    for (;;) {
        epoll_event events[3];
        const int n = ::epoll_wait(s.pollFd, events, 3, s.settings.threadIdleMs);
        std::unique_lock lock(s.mutex);
        // A thread that waited in vain ends, unless it is one of the last ones waiting.
        if (s.stopping || (n == 0 && s.waiting > SpareThreads)) {
            stopWaiting();
            return false;
        }
        lock.unlock();
        bool listening = false;
        bool handedOne = false;
        for (int e = 0; e < n; ++e) {
            listening = listening || events[e].data.fd == s.listenFd;
            handedOne = handedOne || events[e].data.fd == s.handFd;
        }
        // A handed connection waits for this thread only when no new one does (the listening
        // socket is armed for one thread at a time and must be armed again by the thread it woke).
        if (!listening) {
            quint64 count = 0;
            if (!handedOne || ::read(s.handFd, &count, sizeof count) != sizeof count)
                continue;
            lock.lock();
            if (s.handed.empty())
                continue;
            taken = std::move(s.handed.front());
            s.handed.pop_front();
            s.handedTaken.notify_all();
            stopWaiting();
            return true;
        }
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        const int fd = ::accept4(s.listenFd, reinterpret_cast<sockaddr *>(&peer), &peerLength, SOCK_CLOEXEC);
        // Out of descriptors: do not spin on it (a vanished connection, or none, is no error).
        if (fd < 0 && errno != EINTR && errno != ECONNABORTED && errno != EAGAIN && errno != EWOULDBLOCK)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        epoll_event armed{};
        armed.events = EPOLLIN | EPOLLONESHOT;
        armed.data.fd = s.listenFd;
        ::epoll_ctl(s.pollFd, EPOLL_CTL_MOD, s.listenFd, &armed);
        if (fd < 0)
            continue;
        const quint32 address = ntohl(peer.sin_addr.s_addr);
        if (s.admission && !s.admission(dottedAddress(address))) {
            // Counted before the close, as a refusal is: whoever sees the close sees the count.
            lock.lock();
            ++s.unadmitted;
            lock.unlock();
            ::close(fd);
            continue;
        }
        std::unique_ptr<TcpConnection> connection;
        try {
            connection = std::make_unique<TcpConnection>(fd, s.settings.idleLimitMs, s.settings.maxLineLength);
            connection->setBudget(s.budget);
        } catch (...) {
            if (!connection)
                ::close(fd);
            continue;
        }
        lock.lock();
        const auto fromAddress = s.perAddress.try_emplace(address, 0).first;
        if (s.stopping || s.open() >= s.settings.maxConnections || fromAddress->second >= s.settings.maxPerAddress) {
            if (fromAddress->second == 0)
                s.perAddress.erase(fromAddress);
            if (!s.stopping)
                ++s.refused;
            lock.unlock();
            connection.reset();
            continue;
        }
        ++fromAddress->second;
        s.connections.insert(connection.get());
        s.peak = std::max(s.peak, s.open());
        // The only connection, woken for a thread that has never served while one that has is
        // closing its connection or waiting (it may not be waiting yet): the connection is left
        // to that one, so that a peer that connects again as soon as it sees a close is served
        // by the thread that served it, with what that set up (its database handle) in place.
        // This thread stays out of the wait meanwhile, so that the wake-up goes to the other.
        // With more than one connection at a time it never happens.
        if (!served && s.idleServed > 0 && s.open() == 1) {
            s.handed.push_back({std::move(connection), address});
            lock.unlock();
            const quint64 one = 1;
            [[maybe_unused]] const auto written = ::write(s.handFd, &one, sizeof one);
            lock.lock();
            s.handedTaken.wait(lock, [&s] { return s.handed.empty() || s.stopping; });
            continue;
        }
        stopWaiting();
        // The last waiting thread takes a connection: another waits in its place, so that the
        // next connection is served at once, or closed at once beyond the limits.
        if (s.waiting == 0) {
            ++s.threads;
            ++s.waiting;
            lock.unlock();
            if (!startThread(state)) {
                lock.lock();
                --s.waiting;
                s.threadEnded();
            }
        }
        taken = {std::move(connection), address};
        return true;
    }
}

void TcpServer::end(State &s, Taken &taken)
{
    std::unique_lock lock(s.mutex);
    s.connections.erase(taken.connection.get());
    s.ended(taken.address);
    ++s.idleServed;
    if (s.open() == 0)
        s.allEnded.notify_all();
    lock.unlock();
    // Outside the lock: the close of a socket is work for the kernel that no other connection
    // waits for. stop() no longer sees the connection, so it is destroyed here too.
    taken.connection.reset();
    lock.lock();
    if (!s.handed.empty()) {
        taken = std::move(s.handed.front());
        s.handed.pop_front();
        s.handedTaken.notify_all();
        --s.idleServed;
        return;
    }
    ++s.waiting;
}

// A connection thread: accepts and serves one connection after another, so that what a thread
// keeps (its database handle, its allocator arena, its stack) is set up once and not per
// connection.
void TcpServer::serve(const std::shared_ptr<State> &state)
{
    Taken taken;
    bool served = false;
    while (taken.connection || take(state, taken, served)) {
        try {
            state->handler(*taken.connection);
        } catch (...) {
            // An error the handler did not catch ends this connection only.
        }
        served = true;
        end(*state, taken);
    }
    std::lock_guard lock(state->mutex);
    state->threadEnded();
}

TcpServer::TcpServer(Handler handler) : TcpServer(std::move(handler), Settings{})
{
}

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
    if (isActive())
        return true;
    ignoreSigpipe();
    auto state = std::make_shared<State>();
    state->threadGroup = &connectionThreads_;
    auto fail = [&](const char *what) {
        if (error)
            *error = QString::fromLatin1(what) + QStringLiteral(": ") + locale_fmt::systemErrorText(errno);
        return false;
    };
    // Not blocking: a thread woken for a connection that another took meanwhile goes back to wait.
    state->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (state->listenFd < 0)
        return fail("socket");
    // A restart must not wait for the connections of the previous run to leave TIME_WAIT.
    const int on = 1;
    ::setsockopt(state->listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(port);
    if (::bind(state->listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        return fail("bind");
    if (::listen(state->listenFd, settings_.backlog) != 0)
        return fail("listen");
    socklen_t len = sizeof addr;
    ::getsockname(state->listenFd, reinterpret_cast<sockaddr *>(&addr), &len);
    state->pollFd = ::epoll_create1(EPOLL_CLOEXEC);
    state->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    state->handFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
    if (state->pollFd < 0 || state->stopFd < 0 || state->handFd < 0)
        return fail("epoll");
    epoll_event listening{};
    listening.events = EPOLLIN | EPOLLONESHOT;
    listening.data.fd = state->listenFd;
    // Level-triggered and never read: once set, it wakes every waiting thread in turn.
    epoll_event stopEvent{};
    stopEvent.events = EPOLLIN;
    stopEvent.data.fd = state->stopFd;
    // Level-triggered too, and read one count at a time: each handed connection wakes one thread.
    epoll_event handEvent{};
    handEvent.events = EPOLLIN;
    handEvent.data.fd = state->handFd;
    if (::epoll_ctl(state->pollFd, EPOLL_CTL_ADD, state->listenFd, &listening) != 0
        || ::epoll_ctl(state->pollFd, EPOLL_CTL_ADD, state->stopFd, &stopEvent) != 0
        || ::epoll_ctl(state->pollFd, EPOLL_CTL_ADD, state->handFd, &handEvent) != 0)
        return fail("epoll");

    state->handler = handler_;
    state->settings = settings_;
    state->admission = admission_;
    state->budget = std::make_shared<ByteBudget>(settings_.maxBytesInFlight);
    for (int t = 0; t < SpareThreads; ++t) {
        {
            // The threads started before this one already count under the lock.
            std::lock_guard lock(state->mutex);
            ++state->threads;
            ++state->waiting;
        }
        if (!startThread(state)) {
            // The threads made so far end with the stop event.
            std::lock_guard lock(state->mutex);
            state->stopping = true;
            const quint64 one = 1;
            [[maybe_unused]] const auto written = ::write(state->stopFd, &one, sizeof one);
            errno = EAGAIN;
            return fail("thread");
        }
    }
    port_ = ntohs(addr.sin_port);
    listenFd_ = state->listenFd;
    state_ = std::move(state);
    return true;
}

bool TcpServer::stop(int waitMs)
{
    if (!isActive())
        return true;
    listenFd_ = -1;
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    for (TcpConnection *connection : state_->connections)
        connection->abort();
    // Handed connections that no thread took end here; a thread that waits for its handed one
    // to be taken stops waiting.
    std::deque<Taken> dropped;
    dropped.swap(state_->handed);
    for (const Taken &taken : dropped) {
        state_->connections.erase(taken.connection.get());
        state_->ended(taken.address);
    }
    state_->handedTaken.notify_all();
    lock.unlock();
    dropped.clear();
    lock.lock();
    const quint64 one = 1;
    [[maybe_unused]] const auto written = ::write(state_->stopFd, &one, sizeof one);
    // No longer listening from here on, so that the port can be had again at once, even while a
    // thread that outlives the wait still holds the socket.
    ::shutdown(state_->listenFd, SHUT_RDWR);
    const bool ended = state_->allEnded.wait_for(lock, std::chrono::milliseconds(waitMs),
                                                 [this] { return state_->open() == 0 && state_->threads == 0; });
    if (ended)
        state_->closeDescriptors();
    return ended;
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
