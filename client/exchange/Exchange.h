#pragma once
// The network components of the main window and their place in its life: the command server is
// made active at every activation of the window while it is not yet (errors are swallowed; the
// next activation tries again) and goes down with StopNetwork, together with the file client.

#include "client/exchange/PeerSender.h"
#include "client/exchange/PeerServer.h"

#include <QObject>

#include <memory>

struct ExchangeOptions {
    quint16 port = PeerCommandServer::DefaultPort;
    // The staff directory for the peer check; by default the local T_user table.
    std::shared_ptr<const PeerDirectory> directory;
};

// The peer check's view of the staff directory in the local database (read afresh at each check).
std::shared_ptr<const PeerDirectory> StaffDirectoryFromDatabase();

// Creates the components as children of the main window and hooks them into its activation and
// closing. velbo calls it through VelboModules::fillMainWindow.
void InstallExchange(QObject &mainWindow, ExchangeOptions options = {});

// The installed components; std::logic_error before InstallExchange or after the window is gone.
PeerCommandServer &IdTCPServer1();
PeerSender &IdTCPClient1();
