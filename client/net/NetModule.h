#pragma once
// The transfer module (lib/libvelbo_net.so in the program folder): everything of velbo that runs
// on libcurl, OpenSSL or GMime. velbo loads it at the first update check, mail connection or
// mail read or built.

#include "client/core/NetEngine.h"
#include "client/mail/MimeEngine.h"

#include <QObject>

class NetModule : public QObject, public NetEngine, public MimeEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID NetEngine_iid)
    Q_INTERFACES(NetEngine MimeEngine)
public:
    NetModule();

    bool get(const Get &request, QByteArray *body, bool *tooBig, QString *error) override;
    std::unique_ptr<NetLine> open(const Line &line, QString *error, bool *tlsMissing) override;
    bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature) override;

    ParsedMail parseMail(const QByteArray &raw) override;
    std::vector<MailAddressEntry> parseAddressList(const QString &text) override;
    BuiltMail buildOutgoingMail(const OutgoingMail &mail, const QString &envelopeFrom) override;
};
