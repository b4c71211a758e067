#pragma once
// The transfer module's engine as the targets need it: a mail server whose every answer is the
// fuzz input (over a socket pair, so that waits and peeks behave as on a connection), and an
// update server that serves the input as the manifest.

#include "client/core/NetEngine.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class FakeNet : public QObject, public NetEngine {
    Q_OBJECT
    Q_INTERFACES(NetEngine)
public:
    // What a GET of `url` gives: the body, or nothing (the download fails).
    using Serve = std::function<std::optional<QByteArray>(const QByteArray &url)>;

    // The engine the program's code finds through Net() from now on.
    static FakeNet &install();

    // The bytes the next line's server sends, followed by its close.
    void setServerBytes(const QByteArray &bytes) { serverBytes_ = bytes; }
    void setServe(Serve serve) { serve_ = std::move(serve); }
    // Whether signatures are taken as valid.
    void setSignaturesValid(bool valid) { signaturesValid_ = valid; }

    bool get(const Get &request, QByteArray *body, bool *tooBig, QString *error) override;
    std::unique_ptr<NetLine> open(const Line &line, QString *error, bool *tlsMissing) override;
    bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature) override;

private:
    QByteArray serverBytes_;
    Serve serve_;
    bool signaturesValid_ = false;
};

// A QCoreApplication for the targets whose code wants one (module loading, Qt's statics).
void EnsureApplication();
