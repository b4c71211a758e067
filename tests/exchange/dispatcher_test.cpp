#include "client/core/Helpers.h"
#include "client/exchange/PeerServer.h"
#include "client/exchange/PeerWire.h"
#include "platform/ansi/Ansi.h"
#include "tests/support/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace socket_test;

namespace {

// Lines that reached a handler.
std::atomic<int> dispatched{0};

// Answers "Rp...;ret=1;" followed by the first characters of the rest of the line.
void echoHandler(PeerThread &AThread, const QString &Line)
{
    ++dispatched;
    QString rest = Line;
    const QString word = CutField(rest);
    AThread.writeLine(PeerReplyLine::make(word, 1) + QStringLiteral(";") + rest.left(32));
}

// Accepts, reads a body of exactly the length in the third field, and answers "ok" or "failed"
// with the number of bytes, if the connection still takes it.
void bodyHandler(PeerThread &AThread, const QString &Line)
{
    ++dispatched;
    QString rest = Line;
    CutField(rest);
    CutField(rest);
    QList<qint64> lengths;
    RecordBodyStream::parseLengths({CutField(rest)}, lengths);
    AThread.writeLine(QStringLiteral("RpSendEvection;ret=1"));
    QStringList texts;
    const bool ok = RecordBodyStream::receive(AThread.connection(), RecordBodyStream::Read::Exact, lengths, texts);
    AThread.writeLine(QString::fromLatin1(ok ? "ok " : "failed ") + QString::number(texts.value(0).size()));
}

// A command server on a free port. Only 127.0.0.1 counts as this machine, whose user is "(IT)Me",
// so the other loopback addresses play the colleagues and strangers.
class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override { dispatched = 0; }

    void start(net::TcpServer::Settings limits = {}, PeerTimeLimits times = {})
    {
        for (const char *word : {"SendPlanCMD", "SendLeave", "SendFileCMD"})
            table.add(word, echoHandler);
        table.add("SendEvection", bodyHandler);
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
        PeerCheck check(
            directory, [](const QString &ip) { return ip == QLatin1String("127.0.0.1"); },
            [](const QString &identity) { return identity == QLatin1String("(IT)Me"); });
        server = std::make_unique<PeerCommandServer>(table, std::move(check),
                                                     PeerCommandServer::Options{0, limits, times});
        ASSERT_TRUE(server->activate());
    }
    std::unique_ptr<net::TcpConnection> connect(const char *source = "127.0.0.1")
    {
        return connectFrom(source, server->port());
    }
    // A valid line and its answer: the connection still serves.
    static bool serves(net::TcpConnection &c)
    {
        return c.writeLine("SendPlanCMD;(IT)Me;probe") && replyOf(c) == "RpSendPlan;ret=1;(IT)Me;probe";
    }
    // The server closed the connection without a word.
    static bool closedSilently(net::TcpConnection &c)
    {
        return replyOf(c) == "<none>" && c.end() != net::TcpConnection::End::None;
    }

    PeerDispatchTable table;
    std::unique_ptr<PeerCommandServer> server;
};

}  // namespace

TEST(DispatchTable, HoldsTheEighteenWordsInOrder)
{
    const char *words[] = {"SendFileCMD", "SearchResCMD", "DownLoadCMD", "SendPlanCMD", "SendDiaryCMD", "SendDutyCMD",
                           "SendLeave",   "SendEvection", "SendExpense", "SendAsset",   "SendThings",   "SendUseThings",
                           "SendAppoint", "SendDoc",      "SendFinance", "SendPay",     "SendEmployee", "SendExamine"};
    ASSERT_EQ(PeerCommandTable.size(), std::size(words));
    for (size_t i = 0; i < std::size(words); ++i)
        EXPECT_STREQ(PeerCommandTable[i].word, words[i]);
    PeerDispatchTable table;
    EXPECT_FALSE(table.add("SendNothing", echoHandler));
    EXPECT_TRUE(table.add("SendExamine", echoHandler));
}

TEST_F(Dispatcher, ALineWithoutALiveWordClosesTheConnectionWithoutAReply)
{
    start();
    const QByteArray lines[] = {
        "SendPlanCMD",     // no ";": the word is empty
        "",                // empty line
        ";SendPlanCMD;x",  // empty word
        "sendplancmd;x",   // other letter case
        "SENDPLANCMD;x",
        "SendPlanCMD ;x",  // not the whole word
        " SendPlanCMD;x",
        "SendPlanCMDX;x",
        "SendPlan;x",
        "SendExamine;x",  // a table word without a handler yet
        "Unknown;x",
    };
    for (const QByteArray &line : lines) {
        auto c = connect();
        ASSERT_TRUE(c);
        // A valid line behind it is never read.
        ASSERT_TRUE(c->write(line + "\r\nSendPlanCMD;(IT)Me;probe\r\n"));
        EXPECT_TRUE(closedSilently(*c)) << line.constData();
    }
    // Also after a command that was served.
    auto c = connect();
    ASSERT_TRUE(serves(*c));
    ASSERT_TRUE(c->write(QByteArray("GET / HTTP/1.1\r\nSendPlanCMD;(IT)Me;probe\r\n")));
    EXPECT_TRUE(closedSilently(*c));
    EXPECT_EQ(dispatched, 1);
    EXPECT_TRUE(serves(*connect()));
}

TEST_F(Dispatcher, OtherProtocolsAndDripsAreClosedWithNothingDispatched)
{
    // A line must come whole within 2 s here (10 s in the program).
    PeerTimeLimits times;
    times.lineMs = 2000;
    start({}, times);
    // What a web page's fetch() to the port sends: the request line and headers, then a body of
    // command lines.
    const QByteArray body = "SendPlanCMD;(Sales)Li;x\r\nSendLeave;(IT)Me;x\r\n";
    const QByteArray http = "POST / HTTP/1.1\r\nHost: 127.0.0.1:9235\r\nContent-Type: text/plain\r\n"
                            "Content-Length: "
                            + QByteArray::number(body.size()) + "\r\nOrigin: null\r\n\r\n" + body;
    // The start of a TLS 1.2 ClientHello: a handshake record, no line end anywhere.
    const QByteArray tls = QByteArray::fromHex("16030100c4010000c00303") + QByteArray(32, '\x5a') + QByteArray(120, '\0');
    struct Case {
        const char *what;
        QByteArray bytes;
        int msPerByte;
    };
    const Case cases[] = {
        {"http request", http, 0},
        {"tls hello", tls, 0},
        {"http request dripped", http, 1000},
        // A valid line, one byte a second: cut off at the line's time limit, long before its end.
        {"command dripped", "SendPlanCMD;" + QByteArray(60, 'x') + "\r\n", 1000},
    };
    std::vector<std::thread> senders;
    std::vector<std::unique_ptr<net::TcpConnection>> connections;
    std::vector<std::atomic<int>> sent(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        connections.push_back(connect());
    for (size_t i = 0; i < std::size(cases); ++i) {
        senders.emplace_back([&, i] {
            const Case &c = cases[i];
            if (c.msPerByte == 0) {
                connections[i]->write(c.bytes);
                return;
            }
            for (const char byte : c.bytes) {
                if (!connections[i]->write(QByteArrayView(&byte, 1)))
                    return;
                ++sent[i];
                std::this_thread::sleep_for(std::chrono::milliseconds(c.msPerByte));
            }
        });
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The client's own wait is longer than any drip lasts.
        EXPECT_EQ(replyOf(*connections[i], 90000), "<none>") << cases[i].what;
        EXPECT_NE(connections[i]->end(), net::TcpConnection::End::TimedOut) << cases[i].what;
        connections[i]->abort();
    }
    for (auto &t : senders)
        t.join();
    // The drip of a valid line was cut off before its end.
    EXPECT_LT(sent[3], cases[3].bytes.size());
    EXPECT_EQ(dispatched, 0);
    EXPECT_TRUE(serves(*connect()));
}

TEST_F(Dispatcher, ABodyMustKeepTheMinimumRate)
{
    // After a grace of 300 ms, 8 KiB/s on average.
    PeerTimeLimits times;
    times.bodyGraceMs = 300;
    times.bodyBytesPerSecond = 8 * 1024;
    start({}, times);
    auto drip = connect();
    ASSERT_TRUE(drip->writeLine("SendEvection;(IT)Me;100000"));
    ASSERT_EQ(replyOf(*drip), "RpSendEvection;ret=1");
    // A byte every 50 ms is far below the rate: the handler's read ends, and the connection with it.
    QByteArray answer = "<still open>";
    for (int i = 0; i < 2000 && answer == "<still open>"; ++i) {
        drip->write(QByteArray("y"));
        if (drip->readLine(answer, 50) == net::TcpConnection::LineResult::TimedOut)
            answer = "<still open>";
        else if (answer.isEmpty())
            answer = "<closed>";
    }
    EXPECT_TRUE(answer == "failed 0" || answer == "<closed>") << answer.constData();
    // A body sent at once goes through under the same limits.
    auto fast = connect();
    const QByteArray body(1024 * 1024, 'z');
    ASSERT_TRUE(fast->writeLine("SendEvection;(IT)Me;" + QByteArray::number(body.size())));
    ASSERT_EQ(replyOf(*fast), "RpSendEvection;ret=1");
    ASSERT_TRUE(fast->write(body));
    EXPECT_EQ(replyOf(*fast), "ok 1048576");
}

TEST_F(Dispatcher, EveryLineOnAConnectionIsDispatched)
{
    start();
    auto c = connect();
    ASSERT_TRUE(c->write(QByteArray("SendPlanCMD;(IT)Me;one\r\nSendLeave;(IT)Me;two\n")));
    EXPECT_EQ(replyOf(*c), "RpSendPlan;ret=1;(IT)Me;one");
    EXPECT_EQ(replyOf(*c), "RpSendLeave;ret=1;(IT)Me;two");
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
    struct Case {
        qsizetype length;
        bool served;
    };
    for (const Case c : {Case{70 * 1024, false}, Case{64 * 1024, true}, Case{64 * 1024 + 1, false}}) {
        auto offender = connect();
        // The word and the fields count towards the length.
        const QByteArray line = "SendPlanCMD;(IT)Me;" + QByteArray(c.length - 19, 'x');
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
    ASSERT_TRUE(failing->writeLine("SendDiaryCMD;(IT)Me;x"));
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

TEST_F(Dispatcher, ARecordCommandIsAcceptedOnlyFromTheAddressOfTheEntryItNames)
{
    start();
    struct Case {
        const char *source;
        QString line;
        bool accepted;
    };
    const Case cases[] = {
        // This machine sends under the local user's name only.
        {"127.0.0.1", QStringLiteral("SendLeave;(IT)Me;x"), true},
        {"127.0.0.1", QStringLiteral("SendLeave;(Hr)Wang;x"), false},
        {"127.0.0.1", QStringLiteral("SendPlanCMD;(Guest)Nobody;x"), false},
        // A colleague sends under its own name only.
        {"127.0.0.2", QStringLiteral("SendLeave;(Sales)Li;x"), true},
        {"127.0.0.2", QStringLiteral("SendPlanCMD;(Guest)Nobody;x"), false},
        {"127.0.0.2", QStringLiteral("SendLeave;(IT)Me;x"), false},
        {"127.0.0.2", QStringLiteral("SendLeave;(Hr)Wang;x"), false},
        {"127.0.0.3", QStringLiteral("SendPlanCMD;(Sales)Li;x"), false},
        {"127.0.0.4", QStringLiteral("SendLeave;(销售部)李四;x"), true},
        {"127.0.0.2", QStringLiteral("SendLeave;(销售部)李四;x"), false},
        {"127.0.0.6", QStringLiteral("SendLeave;(Hr)Zhao;x"), true},
        {"127.0.0.5", QStringLiteral("SendLeave;(Sales)Zhao;x"), false},  // nobody of that department
        {"127.0.0.2", QStringLiteral("SendLeave;;x"), false},
        // Not a record command: the sender field is not checked.
        {"127.0.0.2", QStringLiteral("SendFileCMD;(Hr)Wang;a.txt;1"), true},
        {"127.0.0.1", QStringLiteral("SendFileCMD;(Hr)Wang;a.txt;1"), true},
        // A stranger gets nothing, whatever it sends.
        {"127.0.0.9", QStringLiteral("SendPlanCMD;(Sales)Li;x"), false},
        {"127.0.0.9", QStringLiteral("SendFileCMD;(Sales)Li;a.txt;1"), false},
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

TEST_F(Dispatcher, AStrangerIsClosedBeforeAByteIsRead)
{
    start();
    auto stranger = connect("127.0.0.9");
    ASSERT_TRUE(stranger);
    EXPECT_TRUE(waitUntil([&] { return server->tcp().unadmittedCount() == 1; }));
    // Closed unread: what it sends next meets a reset, and nothing was dispatched.
    EXPECT_TRUE(closedSilently(*stranger));
    EXPECT_EQ(dispatched, 0);
    EXPECT_EQ(server->tcp().peakConnectionCount(), 0);
}

TEST_F(Dispatcher, OneAddressCannotTakeEveryConnection)
{
    start();
    // 40 silent connections from one colleague: 32 are served, the rest closed at once.
    std::vector<std::unique_ptr<net::TcpConnection>> hogs;
    for (int i = 0; i < 40; ++i)
        hogs.push_back(connect("127.0.0.2"));
    EXPECT_TRUE(waitUntil([&] { return server->tcp().refusedCount() == 8; }));
    EXPECT_EQ(server->tcp().connectionCount(), 32);
    // This machine and another colleague are still served.
    EXPECT_TRUE(serves(*connect()));
    auto other = connect("127.0.0.3");
    ASSERT_TRUE(other->writeLine("SendFileCMD;(Hr)Wang;a.txt;1"));
    EXPECT_EQ(replyOf(*other), "RpSendFile;ret=1;(Hr)Wang;a.txt;1");
    // The address gets its room back as its connections end.
    other.reset();
    hogs.clear();
    EXPECT_TRUE(waitUntil([&] { return server->tcp().connectionCount() == 0; }));
    auto again = connect("127.0.0.2");
    ASSERT_TRUE(again->writeLine("SendLeave;(Sales)Li;x"));
    EXPECT_EQ(replyOf(*again), "RpSendLeave;ret=1;(Sales)Li;x");
}

TEST_F(Dispatcher, TwoHundredConnectionsAtOnce)
{
    // Connection threads wait a while for the next connection; here they end soon after. One
    // address may take them all here.
    net::TcpServer::Settings limits;
    limits.threadIdleMs = 200;
    limits.maxPerAddress = 64;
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
        c->writeLine("SendPlanCMD;(IT)Me;probe");
        answered += replyOf(*c) == "RpSendPlan;ret=1;(IT)Me;probe";
    }
    EXPECT_EQ(answered, 64);
    EXPECT_EQ(server->tcp().peakConnectionCount(), 64);
    EXPECT_EQ(server->tcp().refusedCount(), 136);
    clients.clear();
    EXPECT_TRUE(waitUntil([&] { return server->tcp().connectionCount() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= before; }));
    EXPECT_TRUE(serves(*connect()));
}
