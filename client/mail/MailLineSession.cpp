#include "client/mail/MailLineSession.h"

#include <curl/curl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <mutex>

namespace {

void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool SafeCommandLine(const QByteArray &line)
{
    return !line.contains('\r') && !line.contains('\n') && !line.contains('\0');
}

struct MailLineSession::Handle {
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

MailLineSession::MailLineSession() = default;

MailLineSession::~MailLineSession() = default;

bool MailLineSession::open(const Options &options)
{
    initCurl();
    close();
    readTimeoutMs_ = options.readTimeoutMs;

    auto handle = std::make_unique<Handle>();
    handle->easy = curl_easy_init();
    if (!handle->easy) {
        lastError_ = QStringLiteral("no curl handle");
        return false;
    }
    // The address is put together part by part, so a host text can only ever be a host.
    CURLU *url = handle->url = curl_url();
    const QByteArray host = options.host.trimmed().toUtf8();
    const QByteArray port = QByteArray::number(options.port);
    const bool urlOk = url && curl_url_set(url, CURLUPART_SCHEME, options.scheme.constData(), 0) == CURLUE_OK
                       && !host.isEmpty() && curl_url_set(url, CURLUPART_HOST, host.constData(), 0) == CURLUE_OK
                       && curl_url_set(url, CURLUPART_PORT, port.constData(), 0) == CURLUE_OK;
    if (!urlOk) {
        lastError_ = QStringLiteral("bad host");
        return false;
    }
    CURL *easy = handle->easy;
    curl_easy_setopt(easy, CURLOPT_CURLU, url);
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>((options.readTimeoutMs + 999) / 1000));
    if (!options.user.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, options.user.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, options.password.constData());
        if (!options.loginOptions.isEmpty())
            curl_easy_setopt(easy, CURLOPT_LOGIN_OPTIONS, options.loginOptions.constData());
    }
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

bool MailLineSession::alive()
{
    if (!handle_)
        return false;
    if (!buffer_.isEmpty())
        return true;
    char byte = 0;
    const ssize_t n = ::recv(handle_->socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        fail(QStringLiteral("closed by the server"));
        return false;
    }
    return true;
}

bool MailLineSession::waitSocket(bool forWrite)
{
    pollfd entry{};
    entry.fd = handle_->socket;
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
