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

using namespace records;

namespace {

class LeaveReceiverTest : public records_test::ReceiverFixture {
protected:
    LeaveReceiverTest() : ReceiverFixture(LeaveType(), QStringLiteral("IT"), QStringLiteral("Li")) {}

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
    connection->writeLine(line("m3", "6"));
    QByteArray reply;
    ASSERT_EQ(connection->readLine(reply, 5000), net::TcpConnection::LineResult::Line);
    EXPECT_EQ(reply, QByteArray("RpSendLeave;ret=1"));
    connection->write(ansi::encode(QStringLiteral("请假了")));
    client.disconnect(3000);
}

TEST_F(LeaveReceiverTest, UnreadableLinesGetNoReplyAndStoreNothing)
{
    for (const char *length : {"abc", "-1", "", "1e3"})
        EXPECT_EQ(exchange(line("m4", length), "xyz"), QByteArray()) << length;
    EXPECT_EQ(exchange(line("m5", "3", "删除"), "xyz"), QByteArray());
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
    EXPECT_EQ(database.rows(QStringLiteral("select state, checked, sendstate, description from T_leave")),
              QStringList{QStringLiteral("Request approval||已发送|mine")});
    EXPECT_TRUE(notices().isEmpty());

    // 张三's signature is what changes it.
    EXPECT_EQ(exchange(ansi::encode(QStringLiteral("SendLeave;(财务)张三;审批;Li;S1"))), QByteArray("RpSendLeave;ret=1"));
    EXPECT_EQ(database.rows(QStringLiteral("select state, checked from T_leave")),
              QStringList{QStringLiteral("Signed|(财务)张三")});
}
