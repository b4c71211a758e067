/*
 * Wraps libcurl, OpenSSL and the mime functions behind the engine interfaces that velbo loads. A
 * download runs to its end inside one call, gathering the body in a size-limited buffer that
 * reaches the caller only on success. A mail connection is different: curl does just the
 * connecting, and the returned line object then owns the curl handle and carries raw reads and
 * writes until it is destroyed. Signature checks and the mail calls keep no state between calls.
 * Failures come back as a false or null result, with flags for the cases a caller treats apart.
 */
#include "client/net/NetModule.h"

#include "client/net/Mime.h"

#include <curl/curl.h>
#include <openssl/evp.h>

namespace {

struct Sink {
    QByteArray data;
    qint64 limit = 0;
    bool tooBig = false;
};

// Curl takes a return value other than `length` as an order to abort, so returning 0 stops the
// transfer at once. With a limit of 10 and 8 bytes held, a block of 4 makes 12: nothing of it is
// stored and `tooBig` is set. A total of exactly 10 still passes.
size_t collect(char *ptr, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const size_t length = size * count;
    if (sink->data.size() + qint64(length) > sink->limit) {
        sink->tooBig = true;
        return 0;
    }
    sink->data.append(ptr, qsizetype(length));
    return length;
}

QString curlError(CURLcode rc)
{
    return QString::fromUtf8(curl_easy_strerror(rc));
}

class CurlLine : public NetLine {
public:
    ~CurlLine() override
    {
        // The easy handle goes first because it was given `url` through CURLOPT_CURLU and may
        // refer to it until its own cleanup. Both members can still be null when open() gives up
        // early; curl_url_cleanup accepts null itself.
        if (easy)
            curl_easy_cleanup(easy);
        curl_url_cleanup(url);
    }

    int socket() const override { return static_cast<int>(active); }

    // One call may take fewer than `size` bytes; `n` tells how many went, and the caller sends the
    // rest.
    Io send(const char *data, std::size_t size, std::size_t *n, QString *error) override
    {
        return io(curl_easy_send(easy, data, size, n), error);
    }

    Io receive(char *data, std::size_t size, std::size_t *n, QString *error) override
    {
        return io(curl_easy_recv(easy, data, size, n), error);
    }

    bool secure() const override { return tls; }

    CURL *easy = nullptr;
    CURLU *url = nullptr;
    // The socket belongs to the curl handle, which closes it on cleanup; callers must not close it
    // themselves.
    curl_socket_t active = CURL_SOCKET_BAD;
    bool tls = false;

private:
    static Io io(CURLcode rc, QString *error)
    {
        // CURLE_AGAIN means the socket is not ready yet, not that the line broke, so `error` stays
        // untouched and the call can be repeated.
        if (rc == CURLE_AGAIN)
            return Io::Again;
        if (rc != CURLE_OK) {
            *error = curlError(rc);
            return Io::Failed;
        }
        return Io::Done;
    }
};

}  // namespace

NetModule::NetModule()
{
    // Curl's global setup has to be done before handles are used, so it sits in the constructor,
    // ahead of get() and open().
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

bool NetModule::get(const Get &request, QByteArray *body, bool *tooBig, QString *error)
{
    *tooBig = false;
    CURL *easy = curl_easy_init();
    if (!easy) {
        *error = QStringLiteral("no HTTP client");
        return false;
    }
    Sink sink;
    sink.limit = request.limit;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed. FAILONERROR turns only codes from 400 up into errors, so a 3xx
    // answer still returns true with its own body.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, request.timeoutSeconds);
    // Curl can refuse early when the server announces a size above the limit; collect() covers
    // answers whose size is not known beforehand.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.limit));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    // Tested before the general error, since an abort by collect() also shows up as a failed `rc`.
    // In this case `error` is not filled; the flag alone tells the caller.
    if (sink.tooBig || rc == CURLE_FILESIZE_EXCEEDED) {
        *tooBig = true;
        return false;
    }
    if (rc != CURLE_OK) {
        *error = curlError(rc);
        return false;
    }
    *body = std::move(sink.data);
    return true;
}

std::unique_ptr<NetLine> NetModule::open(const Line &line, QString *error, bool *tlsMissing)
{
    *tlsMissing = false;
    // The line object owns the handles from here on, so each early return below frees whatever was
    // already created.
    auto handle = std::make_unique<CurlLine>();
    handle->easy = curl_easy_init();
    if (!handle->easy) {
        *error = QStringLiteral("no curl handle");
        return nullptr;
    }
    // The address is put together part by part, so a host text can only ever be a host.
    CURLU *url = handle->url = curl_url();
    const QByteArray host = line.host.trimmed().toUtf8();
    const QByteArray port = QByteArray::number(line.port);
    const bool urlOk = url && curl_url_set(url, CURLUPART_SCHEME, line.scheme.constData(), 0) == CURLUE_OK
                       && !host.isEmpty() && curl_url_set(url, CURLUPART_HOST, host.constData(), 0) == CURLUE_OK
                       && curl_url_set(url, CURLUPART_PORT, port.constData(), 0) == CURLUE_OK;
    if (!urlOk) {
        *error = QStringLiteral("bad host");
        return nullptr;
    }
    CURL *easy = handle->easy;
    curl_easy_setopt(easy, CURLOPT_CURLU, url);
    // With CONNECT_ONLY the perform call below stops once the connection is set up, leaving it
    // open for send() and receive().
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // CURLUSESSL_ALL fails the connection when TLS cannot be had, which is reported through
    // `tlsMissing`; CURLUSESSL_TRY carries on in plain text, and `tls` then shows it.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(line.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (!line.caFile.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, line.caFile.constData());
    // The server's certificates, kept from the handshake, tell afterwards that TLS was used: the
    // connection itself is no longer the handle's once the connect phase is over.
    curl_easy_setopt(easy, CURLOPT_CERTINFO, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(line.connectTimeoutMs));
    // Curl takes whole seconds here, so milliseconds are rounded up: 1500 becomes 2, and 1 becomes
    // 1 rather than 0.
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>((line.readTimeoutMs + 999) / 1000));
    if (!line.user.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, line.user.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, line.password.constData());
        if (!line.loginOptions.isEmpty())
            curl_easy_setopt(easy, CURLOPT_LOGIN_OPTIONS, line.loginOptions.constData());
    }
    const CURLcode rc = curl_easy_perform(easy);
    if (rc != CURLE_OK) {
        *tlsMissing = rc == CURLE_USE_SSL_FAILED;
        *error = curlError(rc);
        return nullptr;
    }
    if (curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &handle->active) != CURLE_OK || handle->active == CURL_SOCKET_BAD) {
        *error = QStringLiteral("no socket");
        return nullptr;
    }
    curl_certinfo *certificates = nullptr;
    handle->tls = curl_easy_getinfo(easy, CURLINFO_CERTINFO, &certificates) == CURLE_OK && certificates
                  && certificates->num_of_certs > 0;
    return handle;
}

bool NetModule::verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    // OpenSSL gets bare pointers with the fixed lengths 32 and 64, so shorter arrays would be read
    // past their end.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    EVP_PKEY *key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char *>(publicKey.constData()), 32);
    if (!key)
        return false;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so no digest is named and the whole message goes through in
    // one call. Only a result of 1 is a match; 0 and negative values both count as failure.
    const bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1
                    && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()), 64,
                                        reinterpret_cast<const unsigned char *>(message.constData()),
                                        size_t(message.size()))
                           == 1;
    // Reached on failure too, when `ctx` may be null; the free function accepts that.
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

ParsedMail NetModule::parseMail(const QByteArray &raw)
{
    return mime::read(raw);
}

std::vector<MailAddressEntry> NetModule::parseAddressList(const QString &text)
{
    return mime::parseAddressList(text);
}

BuiltMail NetModule::buildOutgoingMail(const OutgoingMail &mail, const QString &envelopeFrom)
{
    return mime::build(mail, envelopeFrom);
}
