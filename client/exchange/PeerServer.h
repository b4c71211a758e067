#pragma once
// The command server of the workstation (IdTCPServer1): port 9235 on every IPv4 address, one
// thread per connection running the dispatcher, inactive until activated. A connection from an
// address the peer check does not admit is closed as soon as it is accepted.

#include "client/exchange/PeerDispatch.h"
#include "platform/net/TcpServer.h"

#include <memory>

class PeerCommandServer {
public:
    static constexpr quint16 DefaultPort = 9235;

    struct Options {
        quint16 port = DefaultPort;
        net::TcpServer::Settings limits;
        PeerTimeLimits times = PeerTimeLimits{};
    };

    PeerCommandServer(PeerDispatchTable &table, std::shared_ptr<const PeerDirectory> directory);
    PeerCommandServer(PeerDispatchTable &table, std::shared_ptr<const PeerDirectory> directory, Options options);
    // For tests: the check with its own idea of this machine's addresses.
    PeerCommandServer(PeerDispatchTable &table, PeerCheck check, Options options);

    // Active := true. False with `error` set when the port cannot be had.
    bool activate(QString *error = nullptr);
    // Active := false: closes every open connection and waits for their threads.
    void deactivate();
    bool isActive() const { return tcp_.isActive(); }
    quint16 port() const { return tcp_.port(); }

    const net::TcpServer &tcp() const { return tcp_; }

private:
    struct Context {
        PeerDispatchTable &table;
        PeerCheck check;
        PeerTimeLimits times;
    };
    quint16 port_;
    std::shared_ptr<const Context> context_;
    net::TcpServer tcp_;
};
