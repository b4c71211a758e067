#include "client/core/Lifecycle.h"
#include "client/exchange/Exchange.h"
#include "tests/support/SocketTestSupport.h"

#include <QObject>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace socket_test;

TEST(InstallExchange, ServerFollowsActivationAndStopNetwork)
{
    lifecycle::reset();
    auto holder = std::make_unique<Listener>();
    ASSERT_TRUE(holder->ok());
    const quint16 port = holder->port();
    auto window = std::make_unique<QObject>();
    InstallExchange(*window, ExchangeOptions{port, {}});
    EXPECT_FALSE(IdTCPServer1().isActive());

    // The port is taken: the activation fails quietly and the next one tries again.
    EXPECT_NO_THROW(lifecycle::runActivate());
    EXPECT_FALSE(IdTCPServer1().isActive());
    holder.reset();
    lifecycle::runActivate();
    ASSERT_TRUE(IdTCPServer1().isActive());
    EXPECT_EQ(IdTCPServer1().port(), port);
    lifecycle::runActivate();
    EXPECT_TRUE(IdTCPServer1().isActive());

    // A connection is closed when the network stops.
    auto peer = connectTo(port);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([] { return IdTCPServer1().tcp().connectionCount() == 1; }));
    lifecycle::runClose(lifecycle::ClosePhase::StopNetwork);
    EXPECT_FALSE(IdTCPServer1().isActive());
    EXPECT_EQ(replyOf(*peer), "<none>");
    EXPECT_FALSE(IdTCPClient1().isConnected());

    // The components go with the window.
    window.reset();
    EXPECT_THROW(IdTCPServer1(), std::logic_error);
    EXPECT_NO_THROW(lifecycle::runActivate());
    lifecycle::reset();
}
