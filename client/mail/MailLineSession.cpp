/*
 * Speaks line by line over a mail connection that the transfer module opens. send and readLine try
 * the handle first and wait in waitSocket only when it answers Again; received bytes collect in
 * buffer_, from which the lines are cut. Errors in alive, send and readLine close the session but
 * keep the reason in lastError_, and ruleBroken_ marks a broken limit or missing TLS. The trusted
 * certificates are shared between sessions behind a mutex.
 */
#include "client/mail/MailLineSession.h"

#include "client/core/NetEngine.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace {

std::mutex trustedMutex;
QByteArray trustedCertificates;

// Returns a copy made under the lock, so the caller can use it after the lock is gone.
QByteArray trusted()
{
    const std::lock_guard<std::mutex> lock(trustedMutex);
    return trustedCertificates;
}

}  // namespace

void SetMailTrustedCertificates(const QByteArray &file)
{
    const std::lock_guard<std::mutex> lock(trustedMutex);
    trustedCertificates = file;
}

QString MailTlsMissingText()
{
    return QStringLiteral("the server offered TLS before and no longer does; no session without TLS is opened with it, "
                          "so the password does not go in the clear");
}

bool SafeCommandLine(const QByteArray &line)
{
    return !line.contains('\r') && !line.contains('\n') && !line.contains('\0');
}

MailLineSession::MailLineSession() = default;

MailLineSession::~MailLineSession() = default;

bool MailLineSession::open(const Options &options)
{
    // Drops the unread bytes and the deadline of an earlier session, which would otherwise be
    // taken for the new server's.
    close();
    ruleBroken_ = false;
    readTimeoutMs_ = options.readTimeoutMs;
    NetEngine *net = Net();
    if (!net) {
        lastError_ = QStringLiteral("the transfer module cannot be loaded");
        return false;
    }
    Options withTrust = options;
    // A file named in the options wins over the shared one.
    if (withTrust.caFile.isEmpty())
        withTrust.caFile = trusted();
    bool tlsMissing = false;
    handle_ = net->open(withTrust, &lastError_, &tlsMissing);
    if (!handle_ && tlsMissing) {
        ruleBroken_ = true;
        lastError_ = MailTlsMissingText();
    }
    secure_ = handle_ && handle_->secure();
    return handle_ != nullptr;
}

void MailLineSession::expectAnswer(int ms)
{
    // Kept only for the error text. The deadline itself is a fixed moment, so bytes that trickle
    // in do not extend it; it holds over several readLine calls until the next expectAnswer or
    // close.
    deadlineMs_ = ms;
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

bool MailLineSession::alive()
{
    if (!handle_)
        return false;
    // Bytes already received can still be read, whatever the socket says.
    if (!buffer_.isEmpty())
        return true;
    char byte = 0;
    // Peeking leaves the byte for readLine, and MSG_DONTWAIT keeps the call from blocking. A
    // result of 0 means the server closed its side; EAGAIN only means that it is silent.
    const ssize_t n = ::recv(handle_->socket(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        fail(QStringLiteral("closed by the server"));
        return false;
    }
    return true;
}

bool MailLineSession::waitSocket(bool forWrite, QString *why)
{
    pollfd entry{};
    entry.fd = handle_->socket();
    entry.events = forWrite ? POLLOUT : POLLIN;
    for (;;) {
        int waitMs = readTimeoutMs_;
        bool deadlineFirst = false;
        // The deadline binds reads only, and the shorter wait decides. With a read time-out of
        // 5000 ms and 2000 ms left, poll waits 2000 and the deadline is blamed; with 8000 left it
        // waits 5000 and a read time-out is reported.
        if (!forWrite && deadline_ != std::chrono::steady_clock::time_point::max()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now()).count();
            if (left < waitMs) {
                // A deadline already past gives a negative number, which poll would take as
                // waiting forever.
                waitMs = static_cast<int>(std::max<long long>(left, 0));
                deadlineFirst = true;
            }
        }
        const int rc = ::poll(&entry, 1, waitMs);
        if (rc > 0)
            return true;
        if (rc < 0 && errno == EINTR)
            continue;
        if (deadlineFirst) {
            // Survives the caller's fail, which does not touch the flag.
            ruleBroken_ = true;
            *why = QStringLiteral("the server's answer did not end within %1 s").arg(deadlineMs_ / 1000);
        } else {
            *why = forWrite ? QStringLiteral("send time-out") : QStringLiteral("read time-out");
        }
        return false;
    }
}

bool MailLineSession::send(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (handle_ && sent < bytes.size()) {
        size_t n = 0;
        QString why;
        const NetLine::Io rc = handle_->send(bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), &n,
                                             &why);
        if (rc == NetLine::Io::Again) {
            if (!waitSocket(true, &why)) {
                fail(why);
                return false;
            }
            continue;
        }
        if (rc == NetLine::Io::Failed) {
            fail(why);
            return false;
        }
        // The handle may take only part of the bytes; the next round goes on from there.
        sent += static_cast<qsizetype>(n);
    }
    return handle_ != nullptr;
}

std::optional<QByteArray> MailLineSession::readLine()
{
    char chunk[16384];
    while (handle_) {
        // One chunk can hold several lines, so the buffer is emptied before the socket is read
        // again.
        QByteArray line;
        const MailLineBuffer::Next next = buffer_.next(&line);
        if (next == MailLineBuffer::Next::Line)
            return line;
        if (next == MailLineBuffer::Next::TooLong) {
            refuse(QStringLiteral("the server sent a line longer than %1 KiB").arg(MailLineLimit / 1024));
            return std::nullopt;
        }
        size_t n = 0;
        QString why;
        const NetLine::Io rc = handle_->receive(chunk, sizeof chunk, &n, &why);
        if (rc == NetLine::Io::Again) {
            if (!waitSocket(false, &why)) {
                fail(why);
                return std::nullopt;
            }
            continue;
        }
        // Done with no bytes is the end of the stream and has no reason text of its own.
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
    secure_ = false;
    deadline_ = std::chrono::steady_clock::time_point::max();
}

void MailLineSession::refuse(const QString &why)
{
    fail(why);
    ruleBroken_ = true;
}

void MailLineSession::fail(const QString &why)
{
    lastError_ = why;
    close();
}
