// The command port as colleagues, strangers and slow peers meet it: the leave receiver behind a
// command server on loopback, over a real database file. Only 127.0.0.1 is this machine, whose
// user is "(IT)Me"; the colleague (Sales)Li works at 127.0.0.2 and (Hr)Wang at 127.0.0.3.

#include "tests/db/TestDatabase.h"

#include "client/exchange/PeerServer.h"
#include "client/records/Leave.h"
#include "client/records/RecordEngine.h"
#include "platform/ansi/Ansi.h"
#include "tests/support/SocketTestSupport.h"
#include "tests/support/SpawnedProgram.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace socket_test;

namespace {

class CommandPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        table.add("SendLeave", [this](PeerThread &thread, const QString &line) {
            records::RecordContext c;
            c.connection = &database.connection;
            c.identity = QStringLiteral("(IT)Me");
            c.department = QStringLiteral("IT");
            c.userName = QStringLiteral("Me");
            c.localIP = QStringLiteral("127.0.0.1");
            c.runHooksOnGuiThread = false;
            c.status = [this](const QString &text) {
                std::lock_guard lock(mutex);
                statuses << text;
            };
            records::Receive(records::LeaveType(), thread, line, c);
        });
        auto directory = std::make_shared<StaffPeerDirectory>([] {
            return QList<StaffEntry>{
                {QStringLiteral("Li"), QStringLiteral("Sales"), QStringLiteral("127.0.0.2")},
                {QStringLiteral("Wang"), QStringLiteral("Hr"), QStringLiteral("127.0.0.3")},
            };
        });
        PeerCheck check(
            directory, [](const QString &ip) { return ip == QLatin1String("127.0.0.1"); },
            [](const QString &identity) { return identity == QLatin1String("(IT)Me"); });
        server = std::make_unique<PeerCommandServer>(table, std::move(check), PeerCommandServer::Options{0, {}});
        ASSERT_TRUE(server->activate());
    }
    void TearDown() override { server->deactivate(); }

    // A leave application under `sender`, told apart by `msgid`, with its description.
    static QByteArray leaveLine(const QString &sender, const QString &msgid)
    {
        return ansi::encode(
            QStringLiteral("SendLeave;") + sender
            + QStringLiteral(";发送;Leave;财务;张三;2026-12-16;2;08:30:00;17:30:00;Request approval;;(IT)Me;") + msgid
            + QStringLiteral(";10.9.0.1;4"));
    }
    // Delivers it from `source` as a sender does, without waiting for the receiver to store it;
    // the reply line, "<none>" when none came.
    QByteArray deliver(const char *source, const QString &sender, const QString &msgid)
    {
        auto c = connectFrom(source, server->port());
        if (!c)
            return "<no connection>";
        c->writeLine(leaveLine(sender, msgid));
        const QByteArray reply = replyOf(*c);
        if (reply.startsWith("RpSendLeave;ret=1"))
            c->write(QByteArray("body"));
        c->finish(0);
        return reply;
    }
    QStringList stored() { return database.rows(QStringLiteral("select MsgID from T_leave order by MsgID")); }
    QStringList statusTexts()
    {
        std::lock_guard lock(mutex);
        return statuses;
    }

    TestDatabase database;
    PeerDispatchTable table;
    std::unique_ptr<PeerCommandServer> server;
    std::mutex mutex;
    QStringList statuses;
};

}  // namespace

TEST_F(CommandPort, OnlyASenderAtItsOwnAddressStoresARecord)
{
    struct Source {
        const char *ip;
        const char *what;
    };
    const Source sources[] = {{"127.0.0.1", "own"}, {"127.0.0.2", "colleague"}, {"127.0.0.9", "stranger"}};
    struct Sender {
        QString identity;
        const char *what;
    };
    const Sender senders[] = {{QStringLiteral("(IT)Me"), "local user"},
                              {QStringLiteral("(Sales)Li"), "that colleague"},
                              {QStringLiteral("(Hr)Wang"), "another colleague"},
                              {QStringLiteral("(Guest)Nobody"), "nobody"}};
    QStringList accepted;
    for (const Source &source : sources) {
        for (const Sender &sender : senders) {
            const QString msgid = QStringLiteral("%1 %2").arg(QLatin1String(source.what), QLatin1String(sender.what));
            const bool accepts = (QByteArrayView(source.ip) == "127.0.0.1" && sender.identity == QLatin1String("(IT)Me"))
                                 || (QByteArrayView(source.ip) == "127.0.0.2"
                                     && sender.identity == QLatin1String("(Sales)Li"));
            EXPECT_EQ(deliver(source.ip, sender.identity, msgid), accepts ? "RpSendLeave;ret=1" : "<none>")
                << msgid.toStdString();
            if (accepts)
                accepted << msgid;
        }
    }
    ASSERT_TRUE(waitUntil([&] { return server->tcp().connectionCount() == 0; }));
    accepted.sort();
    EXPECT_EQ(stored(), accepted);
    // A stranger sees its connection closed before the server has counted it.
    EXPECT_TRUE(waitUntil([&] { return server->tcp().unadmittedCount() == 4; })) << server->tcp().unadmittedCount();
}

TEST_F(CommandPort, DripsFromOneAddressDoNotHoldUpAColleague)
{
    // 64 connections from Wang's address, each dripping a valid line one byte a second: half of
    // them are served (and cut off at the line's time limit of 10 s), the rest closed at once.
    std::vector<std::unique_ptr<net::TcpConnection>> drips;
    for (int i = 0; i < 64; ++i) {
        drips.push_back(connectFrom("127.0.0.3", server->port()));
        ASSERT_TRUE(drips.back()) << i;
    }
    ASSERT_TRUE(waitUntil([&] { return server->tcp().refusedCount() == 32; }));
    std::atomic<bool> stop = false;
    std::thread dripping([&] {
        const QByteArray line = leaveLine(QStringLiteral("(Hr)Wang"), QStringLiteral("drip"));
        for (qsizetype at = 0; at < line.size() && !stop; ++at) {
            for (auto &d : drips)
                d->write(line.mid(at, 1));
            for (int tick = 0; tick < 100 && !stop; ++tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(deliver("127.0.0.2", QStringLiteral("(Sales)Li"), QStringLiteral("li")), "RpSendLeave;ret=1");
    EXPECT_TRUE(waitUntil([&] { return stored() == QStringList{QStringLiteral("li")}; }));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    RecordProperty("stored_after_ms", int(took.count()));
    // Stored while the drips were still being served.
    EXPECT_GE(server->tcp().connectionCount(), 32);
    // Then every drip is cut off at its line's time limit, and none of them stored anything.
    EXPECT_TRUE(waitUntil([&] { return server->tcp().connectionCount() == 0; }));
    stop = true;
    dripping.join();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("li")});
}

TEST_F(CommandPort, ARecordWaitsOutAnotherProcessHoldingTheWriteLock)
{
    // Another program holds the database's write lock for 10 s.
    SpawnedProgram holder;  // not QProcess: tests/support/SpawnedProgram.h says why
    holder.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sqlite3, sys, time\n"
                                 "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                 "c.execute('begin immediate')\n"
                                 "print('locked', flush=True)\n"
                                 "time.sleep(10)\n"
                                 "c.execute('commit')\n"),
                  database.path()});
    ASSERT_EQ(holder.readLine(30000).trimmed(), "locked");
    EXPECT_EQ(deliver("127.0.0.2", QStringLiteral("(Sales)Li"), QStringLiteral("li")), "RpSendLeave;ret=1");
    // The receiver waits for the lock instead of failing.
    EXPECT_TRUE(holder.running());
    EXPECT_EQ(server->tcp().connectionCount(), 1);
    ASSERT_TRUE(holder.waitForFinished(60000));
    EXPECT_TRUE(waitUntil([&] { return stored() == QStringList{QStringLiteral("li")}; }, 60000));
    EXPECT_TRUE(statusTexts().isEmpty()) << statusTexts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(CommandPort, AStoreThatFailsAfterTheAcceptingReplyIsShownWithSenderAndCommand)
{
    // Every insert fails, as on a full disk.
    ASSERT_TRUE(database.exec(QStringLiteral(
        "create trigger full before insert on T_leave begin select raise(abort, 'database or disk is full'); end")));
    EXPECT_EQ(deliver("127.0.0.2", QStringLiteral("(Sales)Li"), QStringLiteral("li")), "RpSendLeave;ret=1");
    ASSERT_TRUE(waitUntil([&] { return !statusTexts().isEmpty(); }));
    const QStringList texts = statusTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral(" Receiving failed: SendLeave from (Sales)Li could not be stored!")))
        << texts[0].toStdString();
    EXPECT_EQ(stored(), QStringList());
}
