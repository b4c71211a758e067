/*
 * Runs the peer command listener by building one read-only context, which the address test uses to
 * admit a connection and the handler then uses to pass it to the dispatcher with the table, check
 * and time limits.
 */
#include "client/exchange/PeerServer.h"

PeerCommandServer::PeerCommandServer(PeerDispatchTable &table, std::shared_ptr<const PeerDirectory> directory)
    : PeerCommandServer(table, PeerCheck(std::move(directory)), Options{})
{
}

PeerCommandServer::PeerCommandServer(PeerDispatchTable &table, std::shared_ptr<const PeerDirectory> directory,
                                     Options options)
    : PeerCommandServer(table, PeerCheck(std::move(directory)), options)
{
}

// The context owns its check but refers to the table, so the caller must keep the table alive
// until the last connection thread ends.
PeerCommandServer::PeerCommandServer(PeerDispatchTable &table, PeerCheck check, Options options)
    : port_(options.port), context_(std::make_shared<const Context>(Context{table, std::move(check), options.times})),
      // Each connection thread holds the context, so a thread that outlives the server still
      // finds its table and check.
      tcp_(
          [context = context_](net::TcpConnection &connection) {
              ServePeerConnection(connection, context->table, context->check, context->times);
          },
          options.limits, [context = context_](const QString &address) { return context->check.admits(address); })
{
}

bool PeerCommandServer::activate(QString *error)
{
    return tcp_.start(port_, error);
}

void PeerCommandServer::deactivate()
{
    tcp_.stop();
}
