#include "client/mail/MailLineSession.h"

#include "client/core/NetEngine.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

bool SafeCommandLine(const QByteArray &line)
{
    return !line.contains('\r') && !line.contains('\n') && !line.contains('\0');
}

MailLineSession::MailLineSession() = default;

MailLineSession::~MailLineSession() = default;

bool MailLineSession::open(const Options &options)
{
    close();
    readTimeoutMs_ = options.readTimeoutMs;
    NetEngine *net = Net();
    if (!net) {
        lastError_ = QStringLiteral("the transfer module cannot be loaded");
        return false;
    }
    handle_ = net->open(options, &lastError_);
    return handle_ != nullptr;
}

bool MailLineSession::alive()
{
    if (!handle_)
        return false;
    if (!buffer_.isEmpty())
        return true;
    char byte = 0;
    const ssize_t n = ::recv(handle_->socket(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        fail(QStringLiteral("closed by the server"));
        return false;
    }
    return true;
}

bool MailLineSession::waitSocket(bool forWrite)
{
    pollfd entry{};
    entry.fd = handle_->socket();
    entry.events = forWrite ? POLLOUT : POLLIN;
    int rc = 0;
    do {
        rc = ::poll(&entry, 1, readTimeoutMs_);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

bool MailLineSession::send(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (handle_ && sent < bytes.size()) {
        size_t n = 0;
        QString why;
        const NetLine::Io rc = handle_->send(bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), &n, &why);
        if (rc == NetLine::Io::Again) {
            if (!waitSocket(true)) {
                fail(QStringLiteral("send time-out"));
                return false;
            }
            continue;
        }
        if (rc == NetLine::Io::Failed) {
            fail(why);
            return false;
        }
        sent += static_cast<qsizetype>(n);
    }
    return handle_ != nullptr;
}

std::optional<QByteArray> MailLineSession::readLine()
{
    qsizetype scanned = 0;
    char chunk[16384];
    while (handle_) {
        const qsizetype lf = buffer_.indexOf('\n', scanned);
        if (lf >= 0) {
            QByteArray line = buffer_.left(lf);
            buffer_.remove(0, lf + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            return line;
        }
        scanned = buffer_.size();
        size_t n = 0;
        QString why;
        const NetLine::Io rc = handle_->receive(chunk, sizeof chunk, &n, &why);
        if (rc == NetLine::Io::Again) {
            if (!waitSocket(false)) {
                fail(QStringLiteral("read time-out"));
                return std::nullopt;
            }
            continue;
        }
        if (rc == NetLine::Io::Failed || n == 0) {
            fail(rc == NetLine::Io::Done ? QStringLiteral("closed by the server") : why);
            return std::nullopt;
        }
        buffer_.append(chunk, static_cast<qsizetype>(n));
    }
    return std::nullopt;
}

void MailLineSession::close()
{
    handle_.reset();
    buffer_.clear();
}

void MailLineSession::fail(const QString &why)
{
    lastError_ = why;
    close();
}
