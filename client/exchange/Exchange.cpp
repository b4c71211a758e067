#include "client/exchange/Exchange.h"

#include "client/core/Lifecycle.h"
#include "client/core/TDataM.h"

#include <QPointer>

#include <stdexcept>

namespace {

class ExchangeComponents : public QObject {
public:
    ExchangeComponents(QObject &parent, const ExchangeOptions &options)
        : QObject(&parent), server(PeerCommands(), options.directory, serverOptions(options)),
          client(SenderKind::FileSend)
    {
        client.setPeerPort(options.port);
        client.setIdleLimit(options.idleLimitMs);
    }

    static PeerCommandServer::Options serverOptions(const ExchangeOptions &options)
    {
        PeerCommandServer::Options o{options.port, {}};
        o.limits.idleLimitMs = options.idleLimitMs;
        return o;
    }

    PeerCommandServer server;
    PeerSender client;
};

QPointer<ExchangeComponents> &installed()
{
    static QPointer<ExchangeComponents> components;
    return components;
}

ExchangeComponents &components()
{
    if (!installed())
        throw std::logic_error("the network components are not installed");
    return *installed();
}

}  // namespace

int ExchangeIdleLimit()
{
    bool ok = false;
    const int shortened = qEnvironmentVariableIntValue("VELBO_TEST_IDLE_LIMIT_MS", &ok);
    return ok && shortened > 0 && shortened < net::DefaultIdleLimitMs ? shortened : net::DefaultIdleLimitMs;
}

std::shared_ptr<const PeerDirectory> StaffDirectoryFromDatabase()
{
    return std::make_shared<StaffPeerDirectory>([] {
        QList<StaffEntry> entries;
        // Read once: connection threads ask, while the GUI thread clears it at the close.
        if (TDataM *const data = DataM)
            ReadStaff(data->ADOConnection1, &entries);
        return entries;
    });
}

void InstallExchange(QObject &mainWindow, ExchangeOptions options)
{
    if (!options.directory)
        options.directory = StaffDirectoryFromDatabase();
    installed() = new ExchangeComponents(mainWindow, options);
    lifecycle::onActivate([] {
        if (installed() && !installed()->server.isActive())
            installed()->server.activate();
    });
    lifecycle::onClose(lifecycle::ClosePhase::StopNetwork, [] {
        if (!installed())
            return;
        installed()->client.disconnect();
        installed()->server.deactivate();
    });
}

PeerCommandServer &IdTCPServer1()
{
    return components().server;
}

PeerSender &IdTCPClient1()
{
    return components().client;
}
