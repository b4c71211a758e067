#include "platform/net/TcpClient.h"
#include "platform/net/TcpConnection.h"
#include "platform/net/TcpServer.h"
#include "tests/support/SocketTestSupport.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

using namespace socket_test;
using net::TcpConnection;
using LineResult = TcpConnection::LineResult;

TEST(TcpConnection, SplitsLinesAtLfDroppingOneCr)
{
    struct Case {
        QByteArray sent;
        std::vector<QByteArray> lines;
    };
    const Case cases[] = {
        {"a\r\nb\n", {"a", "b"}},
        {"\r\n\n", {"", ""}},
        {"a\r\r\n", {"a\r"}},
        {"x\ry\n", {"x\ry"}},
        {"\xC7\xEB\xBC\xD9;6\r\n", {"\xC7\xEB\xBC\xD9;6"}},
    };
    for (const Case &c : cases) {
        auto [client, server] = connectedPair();
        ASSERT_TRUE(client && server);
        std::thread writer([&client = client, &c] {
            client->write(c.sent);
            client->finish(20000);
        });
        for (const QByteArray &expected : c.lines) {
            QByteArray line;
            EXPECT_EQ(server->readLine(line, 10000), LineResult::Line) << c.sent.toHex().constData();
            EXPECT_EQ(line, expected) << c.sent.toHex().constData();
        }
        QByteArray rest;
        EXPECT_EQ(server->readLine(rest, 10000), LineResult::Ended);
        EXPECT_EQ(server->end(), TcpConnection::End::PeerClosed);
        server->close();
        writer.join();
    }
}

TEST(TcpConnection, TimeOutGivesEmptyLineAndKeepsThePartSoFar)
{
    auto [client, server] = connectedPair();
    ASSERT_TRUE(client->write("RpSend"));
    QByteArray line = "stale";
    EXPECT_EQ(server->readLine(line, 200), LineResult::TimedOut);
    EXPECT_TRUE(line.isEmpty());
    EXPECT_TRUE(server->isUsable());
    ASSERT_TRUE(client->write("Plan;ret=1\r\n"));
    ASSERT_EQ(server->readLine(line, 10000), LineResult::Line);
    EXPECT_EQ(line, "RpSendPlan;ret=1");
}

TEST(TcpConnection, LongestLineIsTheLimit)
{
    // 64 KiB of text is still a line; one byte more ends the connection.
    struct Case {
        qsizetype length;
        bool accepted;
    };
    for (const Case c : {Case{net::DefaultMaxLineLength, true}, Case{net::DefaultMaxLineLength + 1, false}}) {
        auto [client, server] = connectedPair();
        std::thread writer([&client = client, length = c.length] { client->writeLine(QByteArray(length, 'x')); });
        QByteArray line;
        const LineResult result = server->readLine(line, 20000);
        writer.join();
        if (c.accepted) {
            EXPECT_EQ(result, LineResult::Line);
            EXPECT_EQ(line.size(), c.length);
        } else {
            EXPECT_EQ(result, LineResult::Ended);
            EXPECT_EQ(server->end(), TcpConnection::End::LineTooLong);
        }
    }
}

TEST(TcpConnection, ExactAndUntilCloseReadsAfterALine)
{
    auto [client, server] = connectedPair();
    const QByteArray body(3 * 1024 * 1024 + 17, 'b');
    std::thread writer([&client = client, &body] {
        client->writeLine("head");
        client->write(QByteArray("12345"));
        client->write(body);
        client->finish(10000);
    });
    QByteArray line, exact, rest;
    ASSERT_EQ(server->readLine(line, 20000), LineResult::Line);
    ASSERT_TRUE(server->readExact(exact, 5, 20000));
    EXPECT_EQ(exact, "12345");
    // Until close keeps what it was told to and drops the rest.
    EXPECT_TRUE(server->readUntilClose(rest, 1000, 20000));
    EXPECT_EQ(rest, body.left(1000));
    server->close();
    writer.join();

    // An exact read that the peer's close cuts short fails.
    auto [c2, s2] = connectedPair();
    std::thread shortWriter([&c2 = c2] {
        c2->write(QByteArray("abc"));
        c2->finish(20000);
    });
    QByteArray shortRead;
    EXPECT_FALSE(s2->readExact(shortRead, 4, 20000));
    EXPECT_EQ(s2->end(), TcpConnection::End::PeerClosed);
    s2->close();
    shortWriter.join();
}

TEST(TcpConnection, SilenceForTheIdleLimitEndsEveryKindOfRead)
{
    for (int kind = 0; kind < 3; ++kind) {
        auto [client, server] = connectedPair(200);
        client->write(QByteArray("partial"));  // a line that never ends
        QByteArray data;
        bool ok = true;
        if (kind == 0)
            ok = server->readLine(data) == LineResult::Line;
        else if (kind == 1)
            ok = server->readExact(data, 100);
        else
            ok = server->readUntilClose(data, 100);
        EXPECT_FALSE(ok) << kind;
        EXPECT_EQ(server->end(), TcpConnection::End::IdleLimit) << kind;
    }
}

TEST(TcpConnection, FinishDeliversTheWholeBodyWhilePeerBytesAreUnread)
{
    // The receiver has written bytes that the sender never reads. A plain close would reset the
    // connection; finish drains them, so the receiver gets all of the body.
    auto [sender, receiver] = connectedPair();
    ASSERT_TRUE(receiver->write(QByteArray(100000, 'r')));
    const QByteArray body(8 * 1024 * 1024, 'z');
    std::thread writer([&sender = sender, &body] {
        sender->write(body);
        sender->finish(20000);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QByteArray got;
    EXPECT_TRUE(receiver->readUntilClose(got, body.size() + 1, 20000));
    EXPECT_EQ(got.size(), body.size());
    receiver->close();
    writer.join();
}

TEST(TcpConnection, FinishTellsTheReceiversOrderlyCloseFromAResetOrSilence)
{
    // How the receiver ends, after it has read the whole body up to the sender's close.
    struct Case {
        const char *what;
        std::function<void(TcpConnection &)> end;
        bool inOrder;
    };
    const Case cases[] = {
        {"closes", [](TcpConnection &c) { c.close(); }, true},
        {"resets",
         [](TcpConnection &c) {
             c.resetOnClose(true);
             c.close();
         },
         false},
        {"arms the reset, then disarms it",
         [](TcpConnection &c) {
             c.resetOnClose(true);
             c.resetOnClose(false);
             c.close();
         },
         true},
        {"is aborted while armed",
         [](TcpConnection &c) {
             c.resetOnClose(true);
             c.abort();
             c.close();
         },
         false},
        {"stays open", [](TcpConnection &) {}, false},
    };
    for (const Case &c : cases) {
        auto [sender, receiver] = connectedPair();
        ASSERT_TRUE(sender && receiver);
        ASSERT_TRUE(sender->write("body"));
        bool inOrder = !c.inOrder;
        std::thread finishing([&sender = sender, &inOrder, &c] { inOrder = sender->finish(c.inOrder ? 20000 : 500); });
        QByteArray got;
        EXPECT_TRUE(receiver->readUntilClose(got, 100, 20000)) << c.what;
        EXPECT_EQ(got, "body") << c.what;
        c.end(*receiver);
        finishing.join();
        EXPECT_EQ(inOrder, c.inOrder) << c.what;
        EXPECT_FALSE(sender->isOpen()) << c.what;
    }
}

TEST(TcpConnection, FinishAfterAFailedReadIsNeverAnOrderlyClose)
{
    // The reset is seen by a read first; the socket reads as closed from then on.
    auto [sender, receiver] = connectedPair();
    ASSERT_TRUE(receiver->write("x"));
    QByteArray line;
    receiver->resetOnClose(true);
    receiver->close();
    EXPECT_EQ(sender->readLine(line, 20000), LineResult::Ended);
    EXPECT_FALSE(sender->finish(20000));
}

TEST(TcpConnection, AbortWakesABlockedRead)
{
    auto [client, server] = connectedPair();
    std::atomic<bool> returned{false};
    std::thread reader([&server = server, &returned] {
        QByteArray line;
        server->readLine(line);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server->abort();
    EXPECT_TRUE(waitUntil([&] { return returned.load(); }));
    reader.join();
    EXPECT_EQ(server->end(), TcpConnection::End::Aborted);
}

namespace {

// A writer and a peer that never reads, with a small receive window at the peer and a large send
// buffer at the writer: the kernel takes a write of some ten kilobytes at once and never gets most
// of it acknowledged, as when the link died behind the last write.
struct StalledPeer {
    int listenFd = -1;
    int peerFd = -1;
    std::unique_ptr<TcpConnection> writer;

    explicit StalledPeer(int idleLimitMs)
    {
        listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096;
        ::setsockopt(listenFd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a = address("127.0.0.1", 0);
        socklen_t len = sizeof a;
        if (::bind(listenFd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(listenFd, 1) != 0
            || ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int large = 1 << 20;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &large, sizeof large);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(fd);
            return;
        }
        peerFd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        writer = std::make_unique<TcpConnection>(fd, idleLimitMs);
    }
    ~StalledPeer()
    {
        writer.reset();
        for (int fd : {peerFd, listenFd}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    bool ok() const { return writer && peerFd >= 0; }
};

}  // namespace

TEST(TcpConnection, WritesAreBoundedByTheIdleLimitLikeReads)
{
    // A peer that takes nothing: the write that cannot hand the kernel a byte ends at the idle
    // limit, on a server's connection and on a client's alike.
    {
        auto [client, server] = connectedPair(200);
        EXPECT_FALSE(server->write(QByteArray(64 * 1024 * 1024, 'w')));
        EXPECT_EQ(server->end(), TcpConnection::End::IdleLimit);
        EXPECT_FALSE(server->isUsable());
    }
    {
        Listener listener;
        net::TcpClient client;
        client.setIdleLimit(200);
        ASSERT_TRUE(client.connect(QStringLiteral("127.0.0.1"), listener.port(), 5000));
        auto peer = listener.accept();
        const auto connection = client.connection();
        EXPECT_FALSE(connection->write(QByteArray(64 * 1024 * 1024, 'w')));
        EXPECT_EQ(connection->end(), TcpConnection::End::IdleLimit);
        EXPECT_FALSE(client.isConnected());
    }
    // Bytes the kernel took but the peer never acknowledged are not delivered.
    StalledPeer stalled(200);
    ASSERT_TRUE(stalled.ok());
    ASSERT_TRUE(stalled.writer->write(QByteArray(64 * 1024, 'q')));
    EXPECT_FALSE(stalled.writer->waitAcknowledged());
    EXPECT_EQ(stalled.writer->end(), TcpConnection::End::IdleLimit);
}

TEST(TcpConnection, AcknowledgedOnceThePeerHasEveryByte)
{
    auto [sender, receiver] = connectedPair();
    const QByteArray body = pattern(8 * 1024 * 1024);
    std::thread reader([&receiver = receiver, &body] {
        QByteArray got;
        EXPECT_TRUE(receiver->readExact(got, body.size(), 20000));
        EXPECT_EQ(got, body);
    });
    EXPECT_TRUE(sender->write(body));
    EXPECT_TRUE(sender->waitAcknowledged());
    EXPECT_TRUE(sender->isUsable());
    reader.join();

    // A peer that reset the connection emptied the queue too, and delivered nothing.
    auto [writer, resetter] = connectedPair();
    ASSERT_TRUE(writer->write(QByteArray("never read")));
    ASSERT_TRUE(writer->waitAcknowledged());
    resetter->close();  // with unread input: a reset
    EXPECT_TRUE(waitUntil([&writer = writer] { return !writer->waitAcknowledged(); }));
    EXPECT_FALSE(writer->isUsable());
}

TEST(TcpConnection, AbortWakesABlockedWrite)
{
    // No idle limit: only the abort can end the write into a peer that takes nothing.
    auto [client, server] = connectedPair(0);
    std::atomic<bool> returned{false};
    bool written = true;
    std::thread writer([&server = server, &returned, &written] {
        written = server->write(QByteArray(64 * 1024 * 1024, 'w'));
        returned = true;
    });
    // Bytes have come: the write has begun, and it cannot end before the peer reads 64 MiB.
    char first = 0;
    EXPECT_TRUE(client->readExact(&first, 1, 20000));
    server->abort();
    EXPECT_TRUE(waitUntil([&] { return returned.load(); }));
    writer.join();
    EXPECT_FALSE(written);
    EXPECT_EQ(server->end(), TcpConnection::End::Aborted);
}

TEST(TcpServer, ServesEachConnectionOnItsOwnThreadAndStopEndsThemAll)
{
    const int before = threadCount();
    net::TcpServer server([](TcpConnection &c) {
        QByteArray line;
        while (c.readLine(line) == LineResult::Line)
            c.writeLine("echo " + line);
    });
    ASSERT_TRUE(server.start(0));
    std::vector<std::unique_ptr<TcpConnection>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(connectTo(server.port()));
        ASSERT_TRUE(clients.back());
        clients.back()->writeLine(QByteArray::number(i));
        EXPECT_EQ(replyOf(*clients.back()), "echo " + QByteArray::number(i));
    }
    EXPECT_EQ(server.connectionCount(), 3);
    EXPECT_TRUE(server.stop());
    EXPECT_FALSE(server.isActive());
    EXPECT_EQ(server.connectionCount(), 0);
    for (auto &c : clients)
        EXPECT_EQ(replyOf(*c), "<none>");
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= before; }));
    EXPECT_EQ(connectTo(server.port()), nullptr);
}

TEST(TcpServer, AThreadServesOneConnectionAfterAnotherKeepingItsOwnState)
{
    // What a connection thread sets up (a database handle, say) is there for the next
    // connection: a peer that sends again as soon as it sees the close is served by that thread.
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::vector<int> seen;
    net::TcpServer server([&](TcpConnection &c) {
        thread_local int served = 0;
        ++served;
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
        seen.push_back(served);
        c.writeLine("done");
    });
    ASSERT_TRUE(server.start(0));
    for (int i = 0; i < 20; ++i) {
        auto client = connectTo(server.port());
        ASSERT_TRUE(client);
        EXPECT_EQ(replyOf(*client), "done");
        QByteArray rest;
        EXPECT_TRUE(client->readUntilClose(rest, 100, 5000));
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(threads.size(), 1u);
    ASSERT_EQ(seen.size(), 20u);
    EXPECT_EQ(seen.back(), 20);
}

TEST(TcpServer, ConnectionsBeyondTheLimitAreClosedAtOnce)
{
    net::TcpServer::Settings settings;
    settings.maxConnections = 2;
    net::TcpServer server(
        [](TcpConnection &c) {
            QByteArray line;
            while (c.readLine(line) == LineResult::Line)
                c.writeLine(line);
        },
        settings);
    ASSERT_TRUE(server.start(0));
    auto a = connectTo(server.port());
    auto b = connectTo(server.port());
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 2; }));
    auto c = connectTo(server.port());
    ASSERT_TRUE(c);
    c->writeLine("third");
    EXPECT_EQ(replyOf(*c), "<none>");
    EXPECT_EQ(server.refusedCount(), 1);
    a->writeLine("first");
    EXPECT_EQ(replyOf(*a), "first");
    // A slot that frees up is served again.
    b.reset();
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 1; }));
    auto d = connectTo(server.port());
    d->writeLine("fourth");
    EXPECT_EQ(replyOf(*d), "fourth");
    EXPECT_EQ(server.peakConnectionCount(), 2);
}

TEST(TcpServer, BusyPortFailsAndCanBeRetried)
{
    auto holder = std::make_unique<Listener>();
    ASSERT_TRUE(holder->ok());
    const quint16 port = holder->port();
    net::TcpServer server([](TcpConnection &) {});
    QString error;
    EXPECT_FALSE(server.start(port, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(server.isActive());
    holder.reset();
    EXPECT_TRUE(server.start(port, &error)) << error.toStdString();
    EXPECT_EQ(server.port(), port);
}

TEST(TcpServer, ThePortIsFreeAgainWhileAThreadOutlivesTheStop)
{
    // A handler that does not heed the abort keeps its thread past the stop's wait; the port is
    // still free for the next server at once, and the thread ends when its handler returns.
    const int before = threadCount();
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto first = std::make_unique<net::TcpServer>([release](TcpConnection &c) {
        c.writeLine("held");
        while (!*release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    ASSERT_TRUE(first->start(0));
    const quint16 port = first->port();
    auto held = connectTo(port);
    ASSERT_EQ(replyOf(*held), "held");
    EXPECT_FALSE(first->stop(100));
    net::TcpServer second([](TcpConnection &c) { c.writeLine("second"); });
    QString error;
    ASSERT_TRUE(second.start(port, &error)) << error.toStdString();
    auto next = connectTo(port);
    ASSERT_TRUE(next);
    EXPECT_EQ(replyOf(*next), "second");
    *release = true;
    first.reset();
    EXPECT_TRUE(second.stop());
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= before; }));
}

TEST(TcpClient, TakesTheNextFreePortOfItsRangeOnAClash)
{
    // The preferred port is busy: the client binds the next one; at the range's end it wraps.
    Listener busy;
    ASSERT_TRUE(busy.ok());
    const quint16 p = busy.port();
    Listener target;
    struct Case {
        quint16 preferred;
        net::PortRange range;
    };
    const Case cases[] = {{p, {p, quint16(p + 20)}}, {p, {quint16(p - 20), p}}};
    for (const Case &c : cases) {
        net::TcpClient client;
        client.setLocalPort(c.preferred, c.range);
        ASSERT_TRUE(client.connect(QStringLiteral("127.0.0.1"), target.port(), 5000));
        const quint16 local = client.connection()->localPort();
        EXPECT_NE(local, p);
        EXPECT_GE(local, c.range.first);
        EXPECT_LE(local, c.range.last);
        auto accepted = target.accept();
        EXPECT_EQ(accepted->peerPort(), local);
    }
}

TEST(TcpClient, ConnectFailuresReturnWithinTheirTimeOut)
{
    net::TcpClient client;
    QString error;
    // Nobody listens.
    EXPECT_FALSE(client.connect(QStringLiteral("127.0.0.1"), freePort(), 3000, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(client.isConnected());

    // A listener whose queue is full drops further handshakes: the connect times out.
    Listener full(0);
    std::vector<std::unique_ptr<net::TcpClient>> fillers;
    bool timedOut = false;
    for (int i = 0; i < 8 && !timedOut; ++i) {
        fillers.push_back(std::make_unique<net::TcpClient>());
        timedOut = !fillers.back()->connect(QStringLiteral("127.0.0.1"), full.port(), 300);
    }
    EXPECT_TRUE(timedOut);
}

TEST(TcpClient, DisconnectFromAnotherThreadBreaksABlockedRead)
{
    Listener listener;
    net::TcpClient client;
    ASSERT_TRUE(client.connect(QStringLiteral("127.0.0.1"), listener.port(), 5000));
    auto peer = listener.accept();
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        auto connection = client.connection();
        QByteArray line;
        connection->readLine(line, 60000);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    client.disconnect(1000);
    EXPECT_TRUE(waitUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_FALSE(client.isConnected());
}

TEST(NetAddresses, OwnAddressesAreLoopbackAndInterfaces)
{
    EXPECT_TRUE(net::isOwnAddress(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(net::isOwnAddress(QStringLiteral("127.8.9.10")));
    EXPECT_FALSE(net::isOwnAddress(QStringLiteral("192.0.2.1")));
    EXPECT_FALSE(net::isOwnAddress(QStringLiteral("not an address")));
    EXPECT_FALSE(net::isOwnAddress(QString()));
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            EXPECT_TRUE(net::isOwnAddress(a.toString())) << a.toString().toStdString();
        }
    }
}

namespace {

// In a network namespace of its own (the child of a death test): whether the machine's addresses
// are known again as soon as an interface gets or loses one. The exit code names the first step
// that went wrong.
[[noreturn]] void ownAddressesFollowChanges()
{
    if (::unshare(CLONE_NEWNET) != 0)
        std::_Exit(10);
    const QString address = QStringLiteral("10.77.0.1");
    struct Step {
        const char *command;
        bool own;
    };
    const Step steps[] = {
        {nullptr, false},
        {"ip addr add 10.77.0.1/32 dev lo", true},
        {nullptr, true},
        {"ip addr del 10.77.0.1/32 dev lo", false},
        {"ip addr add 10.77.0.1/24 dev lo", true},
        {"ip addr flush dev lo", false},
    };
    int code = 20;
    for (const Step &step : steps) {
        if (step.command && std::system(step.command) != 0)
            std::_Exit(11);
        if (net::isOwnAddress(address) != step.own)
            std::_Exit(code);
        ++code;
    }
    std::_Exit(0);
}

}  // namespace

TEST(NetAddresses, OwnAddressesFollowTheInterfacesAsTheyChange)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a network namespace of its own needs root";
    // A fresh process, so that no thread of this one is copied half-way into the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ownAddressesFollowChanges(), ::testing::ExitedWithCode(0), "");
}
