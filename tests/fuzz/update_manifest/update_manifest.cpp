// The update manifest from the update server, and the run it steers: whatever the manifest
// names, every file lands inside the program folder or nowhere. The server serves the input as
// the manifest and the same small file, validly signed, for every other address.

#include "support/FakeNet.h"
#include "support/Support.h"

#include "client/exchange/Update.h"

#include <QDir>
#include <QDirIterator>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray manifest = InputBytes(data, size);
    FakeNet &net = FakeNet::install();
    net.setSignaturesValid(true);
    net.setServe([manifest](const QByteArray &url) -> std::optional<QByteArray> {
        if (url.endsWith("/update/drenvo.xml"))
            return manifest;
        return QByteArrayLiteral("content");
    });
    const QString root = ScratchFolder() + QStringLiteral("/update");
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/app"));

    update::Settings settings;
    settings.serverAddress = QStringLiteral("http://update.example.com");
    settings.publicKey = QByteArray(32, '\0');
    settings.appDir = root + QStringLiteral("/app/");
    settings.ownVersion = QStringLiteral("1.0.0");
    const update::RunReport report = update::RunUpdate(settings);
    update::ResetUpdateState();

    // Nothing but the program folder and the files the report names.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == root + QStringLiteral("/app"))
            continue;
        if (!path.startsWith(settings.appDir) || !report.saved.contains(path.mid(settings.appDir.size())))
            std::abort();
    }
    return 0;
}
