#include "client/core/Helpers.h"
#include "client/exchange/PeerServer.h"
#include "client/exchange/PeerWire.h"
#include "platform/ansi/Ansi.h"
#include "tests/support/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace socket_test;

namespace {

// Answers "Rp...;ret=1;" followed by the first characters of the rest of the line.
void echoHandler(PeerThread &AThread, const QString &Line)
{
    QString rest = Line;
    const QString word = CutField(rest);
    AThread.writeLine(PeerReplyLine::make(word, 1) + QStringLiteral(";") + rest.left(32));
}

// A command server on a free port. Only 127.0.0.1 counts as this machine, so the other loopback
// addresses play the colleagues and strangers.
class Dispatcher : public ::testing::Test {
protected:
    void start(net::TcpServer::Settings limits = {})
    {
        for (const char *word : {"SendPlanCMD", "SendLeave", "SendFileCMD"})
            table.add(word, echoHandler);
        table.add("SendDiaryCMD", [](PeerThread &, const QString &) { throw std::runtime_error("handler failed"); });
        auto directory = std::make_shared<StaffPeerDirectory>([] {
            return QList<StaffEntry>{
                {QStringLiteral("Li"), QStringLiteral("Sales"), QStringLiteral("127.0.0.2")},
                {QStringLiteral("Wang"), QStringLiteral("Hr"), QStringLiteral("127.0.0.3")},
                {QStringLiteral("李四"), QStringLiteral("销售部"), QStringLiteral("127.0.0.4")},
                // A name kept twice, at two workstations: either address is the colleague's.
                {QStringLiteral("Zhao"), QStringLiteral("Hr"), QStringLiteral("127.0.0.5")},
                {QStringLiteral("Zhao"), QStringLiteral("Hr"), QStringLiteral("127.0.0.6")},
            };
        });
        PeerCheck check(directory, [](const QString &ip) { return ip == QLatin1String("127.0.0.1"); });
        server = std::make_unique<PeerCommandServer>(table, std::move(check), PeerCommandServer::Options{0, limits});
        ASSERT_TRUE(server->activate());
    }
    std::unique_ptr<net::TcpConnection> connect(const char *source = "127.0.0.1")
    {
        return connectFrom(source, server->port());
    }
    // A valid line and its answer: the connection still serves.
    static bool serves(net::TcpConnection &c)
    {
        return c.writeLine("SendPlanCMD;probe") && replyOf(c) == "RpSendPlan;ret=1;probe";
    }

    PeerDispatchTable table;
    std::unique_ptr<PeerCommandServer> server;
};

}  // namespace

TEST(DispatchTable, HoldsTheEighteenWordsInOrder)
{
    const char *words[] = {"SendFileCMD", "SearchResCMD", "DownLoadCMD", "SendPlanCMD", "SendDiaryCMD",
                           "SendDutyCMD", "SendLeave", "SendEvection", "SendExpense", "SendAsset",
                           "SendThings", "SendUseThings", "SendAppoint", "SendDoc", "SendFinance",
                           "SendPay", "SendEmployee", "SendExamine"};
    ASSERT_EQ(PeerCommandTable.size(), std::size(words));
    for (size_t i = 0; i < std::size(words); ++i)
        EXPECT_STREQ(PeerCommandTable[i].word, words[i]);
    PeerDispatchTable table;
    EXPECT_FALSE(table.add("SendNothing", echoHandler));
    EXPECT_TRUE(table.add("SendExamine", echoHandler));
}

TEST_F(Dispatcher, LinesWithoutAValidWordGetNoReplyAndTheConnectionStaysUsable)
{
    start();
    const QByteArray lines[] = {
        "SendPlanCMD",           // no ";": the word is empty
        "",                      // empty line
        ";SendPlanCMD;x",        // empty word
        "sendplancmd;x",         // other letter case
        "SENDPLANCMD;x",
        "SendPlanCMD ;x",        // not the whole word
        " SendPlanCMD;x",
        "SendPlanCMDX;x",
        "SendPlan;x",
        "SendExamine;x",         // a table word without a handler yet
        "Unknown;x",
    };
    for (const QByteArray &line : lines) {
        auto c = connect();
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->writeLine(line));
        // Replies come in order, so the first one belongs to the valid line.
        EXPECT_TRUE(serves(*c)) << line.constData();
    }
}

TEST_F(Dispatcher, EveryLineOnAConnectionIsDispatched)
{
    start();
    auto c = connect();
    ASSERT_TRUE(c->write(QByteArray("SendPlanCMD;one\r\nSendLeave;two\n")));
    EXPECT_EQ(replyOf(*c), "RpSendPlan;ret=1;one");
    EXPECT_EQ(replyOf(*c), "RpSendLeave;ret=1;two");
    EXPECT_TRUE(serves(*c));
}

TEST_F(Dispatcher, ConnectAndCloseWithoutALineLeavesTheServerServing)
{
    // Connection threads wait a while for the next connection; here they end soon after.
    net::TcpServer::Settings limits;
    limits.threadIdleMs = 200;
    start(limits);
    const int before = threadCount();
    for (int i = 0; i < 5; ++i) {
        auto c = connect();
        ASSERT_TRUE(c);
        if (i % 2)
            c->finish(5000);
    }
    auto c = connect();
    EXPECT_TRUE(serves(*c));
    c.reset();
    EXPECT_TRUE(waitUntil([&] { return server->tcp().connectionCount() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= before; }));
}

TEST_F(Dispatcher, AnOverlongLineClosesOnlyItsConnection)
{
    start();
    auto bystander = connect();
    ASSERT_TRUE(serves(*bystander));
    struct Case { qsizetype length; bool served; };
    for (const Case c : {Case{70 * 1024, false}, Case{64 * 1024, true}, Case{64 * 1024 + 1, false}}) {
        auto offender = connect();
        // The word and ";" count towards the length.
        const QByteArray line = "SendPlanCMD;" + QByteArray(c.length - 12, 'x');
        ASSERT_TRUE(offender->writeLine(line));
        if (c.served) {
            EXPECT_EQ(replyOf(*offender), "RpSendPlan;ret=1;" + line.mid(12, 32)) << c.length;
        } else {
            EXPECT_EQ(replyOf(*offender), "<none>") << c.length;
            EXPECT_NE(offender->end(), net::TcpConnection::End::None);
        }
        EXPECT_TRUE(serves(*bystander)) << c.length;
    }
}

TEST_F(Dispatcher, AHandlerErrorEndsOnlyItsConnection)
{
    start();
    auto bystander = connect();
    auto failing = connect();
    ASSERT_TRUE(failing->writeLine("SendDiaryCMD;x"));
    EXPECT_EQ(replyOf(*failing), "<none>");
    EXPECT_TRUE(serves(*bystander));
    EXPECT_TRUE(serves(*connect()));
}

TEST_F(Dispatcher, ASilentConnectionEndsAtTheIdleLimit)
{
    net::TcpServer::Settings limits;
    limits.idleLimitMs = 300;
    start(limits);
    auto silent = connect();
    auto halfLine = connect();
    ASSERT_TRUE(halfLine->write(QByteArray("SendPlanCMD;no end")));
    // The server closes them; the client reads the close long before its own 20 s are up.
    EXPECT_EQ(replyOf(*silent), "<none>");
    EXPECT_EQ(silent->end(), net::TcpConnection::End::PeerClosed);
    EXPECT_EQ(replyOf(*halfLine), "<none>");
    EXPECT_EQ(halfLine->end(), net::TcpConnection::End::PeerClosed);
    EXPECT_TRUE(serves(*connect()));
}

TEST_F(Dispatcher, LinesAreAcceptedOnlyFromThisMachineAndColleagues)
{
    start();
    struct Case { const char *source; QString line; bool accepted; };
    const Case cases[] = {
        // This machine may send anything.
        {"127.0.0.1", QStringLiteral("SendLeave;(Hr)Wang;x"), true},
        // A colleague sends under its own name, or under a name that is nobody's.
        {"127.0.0.2", QStringLiteral("SendLeave;(Sales)Li;x"), true},
        {"127.0.0.2", QStringLiteral("SendPlanCMD;(Guest)Nobody;x"), true},
        // A colleague's record command in another colleague's name.
        {"127.0.0.2", QStringLiteral("SendLeave;(Hr)Wang;x"), false},
        {"127.0.0.3", QStringLiteral("SendPlanCMD;(Sales)Li;x"), false},
        {"127.0.0.4", QStringLiteral("SendLeave;(销售部)李四;x"), true},
        {"127.0.0.2", QStringLiteral("SendLeave;(销售部)李四;x"), false},
        {"127.0.0.6", QStringLiteral("SendLeave;(Hr)Zhao;x"), true},
        {"127.0.0.5", QStringLiteral("SendLeave;(Sales)Zhao;x"), true},   // nobody of that department
        // Not a record command: the sender field is not checked.
        {"127.0.0.2", QStringLiteral("SendFileCMD;(Hr)Wang;a.txt;1"), true},
        // A stranger gets nothing, whatever it sends.
        {"127.0.0.9", QStringLiteral("SendPlanCMD;(Sales)Li;x"), false},
        {"127.0.0.9", QStringLiteral("Unknown;x"), false},
    };
    for (const Case &c : cases) {
        auto connection = connect(c.source);
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->writeLine(ansi::encode(c.line)));
        const QByteArray reply = replyOf(*connection);
        if (c.accepted) {
            QString rest = c.line;
            const QString word = CutField(rest);
            EXPECT_EQ(ansi::decode(reply), PeerReplyLine::make(word, 1) + QStringLiteral(";") + rest)
                << c.source << " " << c.line.toStdString();
        } else {
            EXPECT_EQ(reply, "<none>") << c.source << " " << c.line.toStdString();
        }
    }
}

TEST_F(Dispatcher, TwoHundredConnectionsAtOnce)
{
    // Connection threads wait a while for the next connection; here they end soon after.
    net::TcpServer::Settings limits;
    limits.threadIdleMs = 200;
    start(limits);
    const int before = threadCount();
    std::vector<std::unique_ptr<net::TcpConnection>> clients;
    for (int i = 0; i < 200; ++i) {
        clients.push_back(connect());
        ASSERT_TRUE(clients.back()) << i;
    }
    // Every client sends a valid line: those within the limit are answered, the rest were closed.
    int answered = 0;
    for (auto &c : clients) {
        c->writeLine("SendPlanCMD;probe");
        answered += replyOf(*c) == "RpSendPlan;ret=1;probe";
    }
    EXPECT_EQ(answered, 64);
    EXPECT_EQ(server->tcp().peakConnectionCount(), 64);
    EXPECT_EQ(server->tcp().refusedCount(), 136);
    clients.clear();
    EXPECT_TRUE(waitUntil([&] { return server->tcp().connectionCount() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= before; }));
    EXPECT_TRUE(serves(*connect()));
}
