#pragma once
// The transfer module (lib/libvelbo_net.so in the program folder): everything of velbo that runs
// on libcurl or OpenSSL. velbo loads it at the first update check or mail connection.

#include "client/core/NetEngine.h"

#include <QObject>

class NetModule : public QObject, public NetEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID NetEngine_iid)
    Q_INTERFACES(NetEngine)
public:
    NetModule();

    bool get(const Get &request, QByteArray *body, bool *tooBig, QString *error) override;
    std::unique_ptr<NetLine> open(const Line &line, QString *error) override;
    bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature) override;
};
