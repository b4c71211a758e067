#pragma once
// The network components of the main window and their place in its life: the command server is
// made active at every activation of the window while it is not yet (errors are swallowed; the
// next activation tries again) and goes down with StopNetwork, together with the file client.

#include "client/exchange/PeerSender.h"
#include "client/exchange/PeerServer.h"

#include <QObject>

#include <memory>

// The idle limit of the command server and the file client. Tests may shorten it through the
// environment variable VELBO_TEST_IDLE_LIMIT_MS (milliseconds), which nothing else sets.
int ExchangeIdleLimit();

struct ExchangeOptions {
    quint16 port = PeerCommandServer::DefaultPort;
    // The staff directory for the peer check; by default the local T_user table.
    std::shared_ptr<const PeerDirectory> directory;
    // How long the server's connections and the file client wait for the peer to send or take a
    // byte (net::DefaultIdleLimitMs; see ExchangeIdleLimit).
    int idleLimitMs = ExchangeIdleLimit();
};

// The peer check's view of the staff directory in the local database (read afresh at each check).
std::shared_ptr<const PeerDirectory> StaffDirectoryFromDatabase();

// Creates the components as children of the main window and hooks them into its activation and
// closing. velbo calls it through VelboModules::fillMainWindow.
void InstallExchange(QObject &mainWindow, ExchangeOptions options = {});

// The installed components; std::logic_error before InstallExchange or after the window is gone.
PeerCommandServer &IdTCPServer1();
PeerSender &IdTCPClient1();
