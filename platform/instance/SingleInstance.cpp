#include "platform/instance/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The socket's address; false when the path does not fit one.
bool addressOf(const QByteArray &path, sockaddr_un *address)
{
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

// What a later copy may send: its wake message is one short line.
constexpr qsizetype MaxMessage = 4096;

// True when the other end of a connected Unix socket runs as this user: a socket another user
// listens at is no copy of ours.
bool sameUserAtOtherEnd(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer
           && peer.uid == ::geteuid();
}

// The user's own folder under `parent`, made 0700 when missing. Empty when the name is taken by
// anything but a folder of this user's that nobody else may enter: another user who made it
// first could listen there, or swap the socket for one of its own.
QString privateFolder(const QString &parent)
{
    QString path = QDir(parent).filePath(QStringLiteral("quorvel-%1").arg(::geteuid()));
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        qWarning("%s is not a private folder of this user: no single-instance check", native.constData());
        return {};
    }
    return path;
}

}  // namespace

// A later copy connected to this one, and what it has sent so far.
struct SingleInstance::Caller {
    std::unique_ptr<QSocketNotifier> notifier;
    QByteArray received;
};

SingleInstance::SingleInstance(QString title, QObject *parent) : QObject(parent), title_(std::move(title))
{
}

SingleInstance::~SingleInstance()
{
    for (auto &[fd, caller] : callers_) {
        caller->notifier.reset();
        ::close(fd);
    }
    if (listener_ >= 0) {
        listenNotifier_.reset();
        ::close(listener_);
        ::unlink(listenPath_.constData());
    }
}

QString SingleInstance::socketPath(const QString &title)
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Without a runtime folder the temporary folder is shared with every user: the socket goes
    // into a folder of this user's own there.
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = privateFolder(QDir::tempPath());
    return dir.isEmpty() ? QString() : QDir(dir).filePath(title);
}

bool SingleInstance::wakeRunningCopy(const QString &title, const QByteArray &message, int timeoutMs)
{
    sockaddr_un address;
    if (!addressOf(QFile::encodeName(socketPath(title)), &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Nobody listening (no file, or one a copy that died left behind) is no running copy, and
    // neither is a listener of another user: it gets nothing.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || !sameUserAtOtherEnd(fd)) {
        ::close(fd);
        return false;
    }
    const QByteArray line = message + '\n';
    (void)::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL);
    // A copy that is alive answers; one that is hung still counts as running.
    pollfd answer{fd, POLLIN, 0};
    if (::poll(&answer, 1, timeoutMs) > 0) {
        char reply[16];
        (void)::recv(fd, reply, sizeof reply, 0);
    }
    ::close(fd);
    return true;
}

bool SingleInstance::listen()
{
    const QByteArray path = QFile::encodeName(socketPath(title_));
    sockaddr_un address;
    if (!addressOf(path, &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (!bound && errno == EADDRINUSE) {
        // A socket left behind by a copy that died: nobody answers there, so take it over.
        ::unlink(path.constData());
        bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    // Only this user may wake the copy; nobody can connect before the listen below.
    if (!bound || ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    listener_ = fd;
    listenPath_ = path;
    listenNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(listenNotifier_.get(), &QSocketNotifier::activated, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        auto caller = std::make_unique<Caller>();
        caller->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(caller->notifier.get(), &QSocketNotifier::activated, this, [this, fd] { read(fd); });
        callers_[fd] = std::move(caller);
    }
}

void SingleInstance::read(int fd)
{
    const auto it = callers_.find(fd);
    if (it == callers_.end())
        return;
    Caller &caller = *it->second;
    bool ended = false;
    char chunk[512];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            caller.received.append(chunk, qsizetype(n));
            continue;
        }
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
        break;
    }
    // The message is whole at its line's end, or when the caller stops sending.
    const bool whole = caller.received.contains('\n') || ended || caller.received.size() >= MaxMessage;
    if (!whole)
        return;
    const QByteArray message = caller.received.left(MaxMessage).trimmed();
    if (!ended)
        (void)::send(fd, "ok\n", 3, MSG_NOSIGNAL);
    caller.notifier.reset();
    callers_.erase(it);
    ::close(fd);
    if (!message.isEmpty() || !ended)
        emit wakeRequested(message);
}
