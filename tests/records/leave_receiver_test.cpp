// "SendLeave" as a peer speaks it: raw lines and bytes over a plain socket to the receiver.

#include "ReceiverFixture.h"

#include "client/core/Globals.h"
#include "client/exchange/PeerDispatch.h"
#include "client/exchange/PeerServer.h"
#include "client/records/Leave.h"
#include "client/records/RecordEngine.h"
#include "platform/ansi/Ansi.h"
#include "platform/net/TcpClient.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <thread>
#include <vector>

using namespace records;

namespace {

// Sends leave applications and signatures as raw GBK lines to a receiver whose user is (IT)Li,
// then reads T_leave back to see what was stored. line() builds the application with MsgID, length
// and action left open; exchange() sends it with a body and returns the reply, empty when none
// came. Two tests drive a TcpClient themselves, because the moment of the reply or of the close is
// what they check. The last of these also opens the database file through SQLite, and its steps
// must keep their order: lock, connect, release, join, check.
class LeaveReceiverTest : public records_test::ReceiverFixture {
protected:
    LeaveReceiverTest() : ReceiverFixture(LeaveType(), QStringLiteral("IT"), QStringLiteral("Li")) {}

    // The length is passed as text so that a test can announce something unreadable. The empty
    // field before (IT)Li is the checked column, which lists those who have already signed.
    static QByteArray line(const char *msgid, const char *length, const char *action = "发送")
    {
        return ansi::encode(QStringLiteral("SendLeave;(财务)张三;") + QString::fromUtf8(action)
                            + QStringLiteral(";Leave;财务;张三;2026-12-16;2;08:30:00;17:30:00;Request approval;;(IT)Li;")
                            + QString::fromUtf8(msgid) + QStringLiteral(";10.9.0.1;") + QString::fromUtf8(length));
    }
};

}  // namespace

TEST_F(LeaveReceiverTest, AcceptsAndCutsTheBodyByItsGbkLength)
{
    const QByteArray description = ansi::encode(QStringLiteral("回家探亲"));  // 8 bytes
    // Four characters take two GBK bytes each, so 8 covers the description exactly and the rest is
    // dropped. In UTF-8 the same text would be 12 bytes and the cut would fall elsewhere.
    EXPECT_EQ(exchange(line("m1", "8"), description + "trailing bytes"), QByteArray("RpSendLeave;ret=1"));
    EXPECT_EQ(database.rows(QStringLiteral("select name, days, description, Replyto, sendstate, checker from T_leave")),
              QStringList{QStringLiteral("张三|2|回家探亲|10.9.0.1|新|(IT)Li")});

    // The same name and MsgID again: the one row takes the later values.
    EXPECT_EQ(exchange(line("m1", "4"), ansi::encode(QStringLiteral("看病"))), QByteArray("RpSendLeave;ret=1"));
    EXPECT_EQ(database.rows(QStringLiteral("select description from T_leave")), QStringList{QStringLiteral("看病")});
    // A zero length stores an empty description.
    EXPECT_EQ(exchange(line("m2", "0")), QByteArray("RpSendLeave;ret=1"));
    EXPECT_EQ(database.rows(QStringLiteral("select count(*) from T_leave")), QStringList{QStringLiteral("2")});
}

TEST_F(LeaveReceiverTest, ReplyComesBeforeAnyBodyByte)
{
    net::TcpClient client;
    ASSERT_TRUE(client.connect(QStringLiteral("127.0.0.1"), server->port(), 5000));
    auto connection = client.connection();
    // Six bytes are announced but none is sent yet. A receiver that waited for them before
    // answering would let readLine run into its 5 s limit.
    connection->writeLine(line("m3", "6"));
    QByteArray reply;
    ASSERT_EQ(connection->readLine(reply, 5000), net::TcpConnection::LineResult::Line);
    EXPECT_EQ(reply, QByteArray("RpSendLeave;ret=1"));
    connection->write(ansi::encode(QStringLiteral("请假了")));
    client.disconnect(3000);
}

TEST_F(LeaveReceiverTest, UnreadableLinesGetNoReplyAndStoreNothing)
{
    // The length has to be a plain whole number: "1e3" is refused although it reads as 1000 in
    // floating point, and an empty field does not count as 0.
    for (const char *length : {"abc", "-1", "", "1e3"})
        EXPECT_EQ(exchange(line("m4", length), "xyz"), QByteArray()) << length;
    // The length is right for the 3 bytes of "xyz", so the action alone is why no reply comes.
    EXPECT_EQ(exchange(line("m5", "3", "删除"), "xyz"), QByteArray());
    // Words stand where the days and times belong. The length 0 is readable, so the refusal comes
    // from the earlier fields.
    EXPECT_EQ(exchange(ansi::encode(
                  QStringLiteral("SendLeave;(财务)张三;发送;Leave;财务;张三;2026-12-16;two;a;b;c;;;m6;1.1.1.1;0"))),
              QByteArray());
    EXPECT_EQ(database.rows(QStringLiteral("select count(*) from T_leave")), QStringList{QStringLiteral("0")});
}

TEST_F(LeaveReceiverTest, ArrivalNeverOverwritesTheLocalUsersOwnApplication)
{
    // Li's own application S1, awaiting (财务)张三; a line from 张三's address marks it signed.
    database.exec(QStringLiteral("insert into T_leave (kind, department, name, state, checker, checked, MsgID, "
                                 "description, sendstate) values ('Leave', 'IT', 'Li', 'Request approval', "
                                 "'(财务)张三', '', 'S1', 'mine', '已发送')"));
    const QByteArray forged = ansi::encode(QStringLiteral(
        "SendLeave;(财务)张三;发送;Leave;IT;Li;2026-12-16;2;08:30:00;17:30:00;Signed;(财务)张三;(财务)张三;S1;10.9.0.1;6"));
    EXPECT_EQ(exchange(forged, "forged"), QByteArray("RpSendLeave;ret=1"));
    // The reply was the same ret=1 as for a stored line, so it takes the unchanged row and the
    // missing notice to show that the line was ignored.
    EXPECT_EQ(database.rows(QStringLiteral("select state, checked, sendstate, description from T_leave")),
              QStringList{QStringLiteral("Request approval||已发送|mine")});
    EXPECT_TRUE(notices().isEmpty());

    // 张三's signature is what changes it.
    EXPECT_EQ(exchange(ansi::encode(QStringLiteral("SendLeave;(财务)张三;审批;Li;S1"))), QByteArray("RpSendLeave;ret=1"));
    // 张三 is the sole checker, so one signature is enough to move the state to Signed.
    EXPECT_EQ(database.rows(QStringLiteral("select state, checked from T_leave")),
              QStringList{QStringLiteral("Signed|(财务)张三")});
}

// Arrivals that come at once are stored together, and still every sender's orderly close comes
// only after its row is committed: a sender that sees it finds the row in the file at once, with
// a handle of its own. The file's write lock, held by another handle until every connection is
// in, makes the arrivals queue up behind one another.
TEST_F(LeaveReceiverTest, ArrivalsAtOnceAreEachCommittedBeforeTheirOrderlyClose)
{
    constexpr int Senders = 12;
    const QByteArray file = QFile::encodeName(database.path());
    sqlite3 *blocker = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.constData(), &blocker, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN would take none until its first
    // write and hold no arrival back.
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The defaults are failing values. A stored of -1 means the query gave no result, while 0
    // means it ran and found no row.
    struct Seen {
        QByteArray reply;
        bool inOrder = false;
        int stored = -1;
    };
    // Sized before the threads start and not resized later, so each thread can fill its own
    // element without a mutex.
    std::vector<Seen> seen(Senders);
    std::vector<std::thread> senders;
    for (int i = 0; i < Senders; ++i) {
        senders.emplace_back([&, i] {
            const QByteArray msgid = "g" + QByteArray::number(i);
            net::TcpClient client;
            if (!client.connect(QStringLiteral("127.0.0.1"), server->port(), 5000))
                return;
            const auto connection = client.connection();
            connection->writeLine(line(msgid.constData(), "4"));
            connection->readLine(seen[i].reply, 5000);
            connection->write("abcd");
            seen[i].inOrder = connection->finish(60000);
            sqlite3 *reader = nullptr;
            sqlite3_open_v2(file.constData(), &reader, SQLITE_OPEN_READONLY, nullptr);
            // Another arrival may be committing at this moment; the timeout makes the reader wait
            // for the lock instead of failing with SQLITE_BUSY.
            sqlite3_busy_timeout(reader, 5000);
            sqlite3_stmt *count = nullptr;
            sqlite3_prepare_v2(reader, "select count(*) from T_leave where MsgID=?1", -1, &count, nullptr);
            // SQLITE_STATIC means SQLite keeps no copy, so msgid has to outlive the statement.
            sqlite3_bind_text(count, 1, msgid.constData(), int(msgid.size()), SQLITE_STATIC);
            if (sqlite3_step(count) == SQLITE_ROW)
                seen[i].stored = sqlite3_column_int(count, 0);
            sqlite3_finalize(count);
            sqlite3_close(reader);
        });
    }
    // Waits at most about 30 s (3000 times 10 ms), less than the 60 s each sender allows for its
    // close while the lock is held.
    for (int i = 0; i < 3000 && server->tcp().connectionCount() < Senders; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // This must not become an ASSERT: returning here would destroy joinable threads, which ends
    // the whole program through std::terminate.
    EXPECT_EQ(server->tcp().connectionCount(), Senders);
    EXPECT_EQ(sqlite3_exec(blocker, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    for (std::thread &t : senders)
        t.join();
    sqlite3_close(blocker);
    for (int i = 0; i < Senders; ++i) {
        EXPECT_EQ(seen[i].reply, QByteArray("RpSendLeave;ret=1")) << i;
        EXPECT_TRUE(seen[i].inOrder) << i;
        EXPECT_EQ(seen[i].stored, 1) << i;
    }
    EXPECT_EQ(database.rows(QStringLiteral("select count(*) from T_leave")), QStringList{QString::number(Senders)});
}
