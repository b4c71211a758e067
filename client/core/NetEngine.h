#pragma once
// What velbo asks of the transfer module (lib/libvelbo_net.so in the program folder): the
// downloads and mail connections over libcurl and the signature check over OpenSSL. The module is
// loaded at the first transfer, so that a session that never updates or fetches mail does not map
// libcurl and the TLS, Kerberos, LDAP and SSH libraries beneath it.

#include <QByteArray>
#include <QString>
#include <QtPlugin>

#include <cstddef>
#include <memory>

// One connection opened by the module, spoken over by the caller.
class NetLine {
public:
    enum class Io { Done, Again, Failed };
    virtual ~NetLine() = default;
    // The socket, to wait on when an operation says Again.
    virtual int socket() const = 0;
    // Done with the byte count in *n (0 from receive: the server closed); Failed with *error.
    virtual Io send(const char *data, std::size_t size, std::size_t *n, QString *error) = 0;
    virtual Io receive(char *data, std::size_t size, std::size_t *n, QString *error) = 0;
    // The connection runs over TLS.
    virtual bool secure() const = 0;
};

class NetEngine {
public:
    struct Get {
        QByteArray url;
        long connectTimeoutSeconds = 15;
        long timeoutSeconds = 300;
        qint64 limit = 0;  // the largest body taken
    };
    // A line to a mail server, connected, greeted, upgraded to TLS where offered and logged in
    // (when a user is given) by the module.
    struct Line {
        QByteArray scheme;  // "pop3" or "smtp"
        QString host;
        int port = 0;
        int connectTimeoutMs = 5000;
        // The longest wait for the next byte of an answer.
        int readTimeoutMs = 5000;
        // Login done by libcurl in the connect phase (bytes as they go on the wire); none when empty.
        QByteArray user;
        QByteArray password;
        QByteArray loginOptions;  // "AUTH=LOGIN"
        // No session without TLS: a server that does not offer STLS or STARTTLS is refused
        // before anything of the login goes.
        bool requireTls = false;
        // The certificates trusted in place of the system's; the system's when empty.
        QByteArray caFile;
    };

    virtual ~NetEngine() = default;
    // One GET over http or https, without redirects. False with *error, or with *tooBig when the
    // body is larger than the limit.
    virtual bool get(const Get &request, QByteArray *body, bool *tooBig, QString *error) = 0;
    // Null with *error when the connect phase failed; *tlsMissing tells when it failed because
    // TLS was required and the server did not offer it.
    virtual std::unique_ptr<NetLine> open(const Line &line, QString *error, bool *tlsMissing) = 0;
    // An Ed25519 signature (64 bytes) of `message` under the raw public key (32 bytes).
    virtual bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature) = 0;
};

#define NetEngine_iid "org.quorvel.tavrel.NetEngine/1"
Q_DECLARE_INTERFACE(NetEngine, NetEngine_iid)

// The loaded module's engine, or null when it cannot be loaded. Any thread.
NetEngine *Net();
