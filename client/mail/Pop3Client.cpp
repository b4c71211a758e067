#include "client/mail/Pop3Client.h"

#include "platform/ansi/Ansi.h"

#include <curl/curl.h>
#include <poll.h>

#include <QList>

#include <cerrno>
#include <limits>
#include <mutex>

namespace {

void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A command line may not carry a line break of its own: it would become a second command.
bool safeCommandLine(const QByteArray &line)
{
    return !line.contains('\r') && !line.contains('\n') && !line.contains('\0');
}

std::optional<qint64> numberAt(const QByteArray &line, int index)
{
    const QList<QByteArray> words = line.simplified().split(' ');
    if (index >= words.size())
        return std::nullopt;
    bool ok = false;
    const qint64 value = words[index].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

}  // namespace

struct Pop3Client::Handle {
    CURL *easy = nullptr;
    CURLU *url = nullptr;
    curl_socket_t socket = CURL_SOCKET_BAD;
    ~Handle()
    {
        if (easy)
            curl_easy_cleanup(easy);
        curl_url_cleanup(url);
    }
};

Pop3Client::Pop3Client() = default;

Pop3Client::~Pop3Client() = default;

bool Pop3Client::connected() const
{
    return handle_ != nullptr;
}

QString Pop3Client::lastError() const
{
    return lastError_;
}

void Pop3Client::fail(const QString &why)
{
    lastError_ = why;
    handle_.reset();
    buffer_.clear();
}

bool Pop3Client::connect(const Settings &settings)
{
    initCurl();
    handle_.reset();
    buffer_.clear();
    settings_ = settings;

    auto handle = std::make_unique<Handle>();
    handle->easy = curl_easy_init();
    if (!handle->easy) {
        lastError_ = QStringLiteral("no curl handle");
        return false;
    }
    // The address is put together part by part, so a host text can only ever be a host.
    CURLU *url = handle->url = curl_url();
    const QByteArray host = settings.host.trimmed().toUtf8();
    const QByteArray port = QByteArray::number(settings.port);
    const bool urlOk = url && curl_url_set(url, CURLUPART_SCHEME, "pop3", 0) == CURLUE_OK && !host.isEmpty()
                       && curl_url_set(url, CURLUPART_HOST, host.constData(), 0) == CURLUE_OK
                       && curl_url_set(url, CURLUPART_PORT, port.constData(), 0) == CURLUE_OK;
    if (!urlOk) {
        lastError_ = QStringLiteral("bad host");
        return false;
    }
    CURL *easy = handle->easy;
    curl_easy_setopt(easy, CURLOPT_CURLU, url);
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>((settings.readTimeoutMs + 999) / 1000));
    const CURLcode rc = curl_easy_perform(easy);
    if (rc != CURLE_OK) {
        lastError_ = QString::fromUtf8(curl_easy_strerror(rc));
        return false;
    }
    if (curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &handle->socket) != CURLE_OK || handle->socket == CURL_SOCKET_BAD) {
        lastError_ = QStringLiteral("no socket");
        return false;
    }
    handle_ = std::move(handle);
    return true;
}

bool Pop3Client::waitSocket(bool forWrite)
{
    pollfd entry{};
    entry.fd = handle_->socket;
    entry.events = forWrite ? POLLOUT : POLLIN;
    int rc = 0;
    do {
        rc = ::poll(&entry, 1, settings_.readTimeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

bool Pop3Client::send(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (handle_ && sent < bytes.size()) {
        size_t n = 0;
        const CURLcode rc = curl_easy_send(handle_->easy, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), &n);
        if (rc == CURLE_AGAIN) {
            if (!waitSocket(true)) {
                fail(QStringLiteral("send time-out"));
                return false;
            }
            continue;
        }
        if (rc != CURLE_OK) {
            fail(QString::fromUtf8(curl_easy_strerror(rc)));
            return false;
        }
        sent += static_cast<qsizetype>(n);
    }
    return handle_ != nullptr;
}

std::optional<QByteArray> Pop3Client::readLine()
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
        const CURLcode rc = curl_easy_recv(handle_->easy, chunk, sizeof chunk, &n);
        if (rc == CURLE_AGAIN) {
            if (!waitSocket(false)) {
                fail(QStringLiteral("read time-out"));
                return std::nullopt;
            }
            continue;
        }
        if (rc != CURLE_OK || n == 0) {
            fail(rc == CURLE_OK ? QStringLiteral("closed by the server") : QString::fromUtf8(curl_easy_strerror(rc)));
            return std::nullopt;
        }
        buffer_.append(chunk, static_cast<qsizetype>(n));
    }
    return std::nullopt;
}

Pop3Client::Reply Pop3Client::command(const QByteArray &line)
{
    if (!handle_)
        return {};
    if (!safeCommandLine(line)) {
        lastError_ = QStringLiteral("line break inside a command");
        return {};
    }
    if (!send(line + "\r\n"))
        return {};
    const std::optional<QByteArray> answer = readLine();
    if (!answer)
        return {};
    Reply reply;
    reply.ok = answer->startsWith("+OK");
    reply.line = *answer;
    if (!reply.ok)
        lastError_ = QString::fromLatin1(*answer);
    return reply;
}

std::optional<QByteArray> Pop3Client::multiLine(const QByteArray &line)
{
    if (!command(line).ok)
        return std::nullopt;
    // The answer ends with a line holding one "."; a line that begins with "." has had another
    // put in front of it (RFC 1939, 3).
    QByteArray body;
    for (;;) {
        std::optional<QByteArray> next = readLine();
        if (!next)
            return std::nullopt;
        if (*next == ".")
            return body;
        if (next->startsWith('.'))
            next->remove(0, 1);
        body += *next;
        body += "\r\n";
    }
}

bool Pop3Client::login(const QString &user, const QString &password)
{
    return command("USER " + ansi::encode(user)).ok && command("PASS " + ansi::encode(password)).ok;
}

std::optional<int> Pop3Client::messageCount()
{
    const Reply reply = command("STAT");
    if (!reply.ok)
        return std::nullopt;
    const std::optional<qint64> count = numberAt(reply.line, 1);
    if (!count || *count < 0 || *count > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*count);
}

std::optional<QByteArray> Pop3Client::header(int n)
{
    return multiLine("TOP " + QByteArray::number(n) + " 0");
}

std::optional<QByteArray> Pop3Client::retrieve(int n)
{
    return multiLine("RETR " + QByteArray::number(n));
}

qint64 Pop3Client::size(int n)
{
    const Reply reply = command("LIST " + QByteArray::number(n));
    if (!reply.ok)
        return -1;
    return numberAt(reply.line, 2).value_or(-1);
}

bool Pop3Client::remove(int n)
{
    return command("DELE " + QByteArray::number(n)).ok;
}

void Pop3Client::disconnect()
{
    if (handle_)
        command("QUIT");
    handle_.reset();
    buffer_.clear();
}
