// Two workstations in one process: each has its own database file and command server on
// loopback, and the engine sends between them over real sockets.

#include "Workstations.h"

#include "client/core/Globals.h"
#include "client/exchange/PeerDispatch.h"
#include "client/exchange/PeerServer.h"
#include "client/records/Approval.h"
#include "client/records/Leave.h"
#include "client/records/RecordEngine.h"
#include "platform/ansi/Ansi.h"
#include "platform/net/TcpClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>

using namespace records;
using records_test::deadPort;
using records_test::Workstation;

namespace {

qint64 insertLeave(Workstation &w, const QString &sendto, const QString &sendstate, const QString &checker,
                   const QString &description = QStringLiteral("家里有事, 请假一天"))
{
    db::Query q(w.database.connection, QStringLiteral("select * from T_leave where 1=2"));
    q.Open();
    q.Append();
    q.setValue(QStringLiteral("kind"), QStringLiteral("Leave"));
    q.setValue(QStringLiteral("department"), QStringLiteral("财务"));
    q.setValue(QStringLiteral("name"), QStringLiteral("张三"));
    q.setValue(QStringLiteral("date"), QStringLiteral("2026-12-16"));
    q.setValue(QStringLiteral("days"), 1);
    q.setValue(QStringLiteral("startdate"), QStringLiteral("08:30:00"));
    q.setValue(QStringLiteral("enddate"), QStringLiteral("17:30:00"));
    q.setValue(QStringLiteral("state"), QStringLiteral("Request approval"));
    q.setValue(QStringLiteral("checker"), checker);
    q.setValue(QStringLiteral("checked"), QString());
    q.setValue(QStringLiteral("description"), description);
    q.setValue(QStringLiteral("MsgID"), NewMsgID());
    q.setValue(QStringLiteral("sendto"), sendto);
    q.setValue(QStringLiteral("sendstate"), sendstate);
    EXPECT_TRUE(q.Post()) << q.lastError().toStdString();
    return q.asInt(QStringLiteral("id"));
}

// Marks the approver's copy signed, as the dialog's "Sign" does, and sends it back.
void sign(Workstation &approver)
{
    db::Query q(approver.database.connection, QStringLiteral("select * from T_leave"));
    ASSERT_TRUE(q.Open());
    ASSERT_FALSE(q.IsEmpty());
    q.Edit();
    SignRow(LeaveType(), q, approver.identity);
    ASSERT_TRUE(q.Post());
    RunSend(LeaveType(), approver.context());
}

using EngineTest = records_test::ThreeWorkstations;

}  // namespace

TEST_F(EngineTest, UnreachableRecipientStaysQueued)
{
    insertLeave(a, QStringLiteral("127.0.0.2;127.0.0.4;127.0.0.3"), QStringLiteral("待审批"), QStringLiteral("(IT)Li"));
    RunSend(LeaveType(), a.context());
    EXPECT_EQ(a.field(QStringLiteral("sendto")), QStringLiteral("127.0.0.4"));
    EXPECT_EQ(a.field(QStringLiteral("sendstate")), QStringLiteral("待审批"));
    EXPECT_TRUE(a.statuses.contains(QStringLiteral("The current user is not online!")));
    for (Workstation *w : {&b, &c}) {
        EXPECT_EQ(w->field(QStringLiteral("sendstate")), QStringLiteral("新"));
        EXPECT_EQ(w->field(QStringLiteral("description")), QStringLiteral("家里有事, 请假一天"));
        EXPECT_EQ(w->field(QStringLiteral("Replyto")), a.ip);
        EXPECT_EQ(w->field(QStringLiteral("checker")), QStringLiteral("(IT)Li"));
        EXPECT_EQ(w->notices, QStringList{QStringLiteral("10:(财务)张三")});
    }
}

TEST_F(EngineTest, EmptyRecipientListIsSentWithoutConnecting)
{
    insertLeave(a, QString(), QStringLiteral("待发送"), QString());
    RunSend(LeaveType(), a.context());
    EXPECT_EQ(a.field(QStringLiteral("sendstate")), QStringLiteral("已发送"));
    EXPECT_EQ(b.server->tcp().peakConnectionCount(), 0);
}

TEST_F(EngineTest, RefusalDropsTheAddress)
{
    b.table.remove("SendLeave");
    b.table.add("SendLeave", [](PeerThread &thread, const QString &) { thread.writeLine(QStringLiteral("RpSendLeave;ret=0")); });
    insertLeave(a, QStringLiteral("127.0.0.2;127.0.0.3"), QStringLiteral("待发送"), QString());
    RunSend(LeaveType(), a.context());
    EXPECT_EQ(a.field(QStringLiteral("sendstate")), QStringLiteral("已发送"));
    EXPECT_EQ(a.field(QStringLiteral("sendto")), QString());
    ASSERT_EQ(a.statuses.size(), 1);
    EXPECT_TRUE(a.statuses[0].endsWith(QStringLiteral(" Applications were rejected!")));
    EXPECT_EQ(c.field(QStringLiteral("sendstate")), QStringLiteral("新"));
}

TEST_F(EngineTest, TwoApproversSignInTurn)
{
    insertLeave(a, QStringLiteral("127.0.0.2;127.0.0.3"), QStringLiteral("待审批"), QStringLiteral("(IT)Li;(HR)王五"));
    RunSend(LeaveType(), a.context());
    ASSERT_EQ(a.field(QStringLiteral("sendstate")), QStringLiteral("已发送"));
    // Both approvers received both entries of the approver list.
    EXPECT_EQ(c.field(QStringLiteral("checker")), QStringLiteral("(IT)Li;(HR)王五"));

    sign(b);
    EXPECT_EQ(b.field(QStringLiteral("sendstate")), QStringLiteral("已发送"));
    EXPECT_EQ(a.field(QStringLiteral("state")), QStringLiteral("Request approval"));
    EXPECT_EQ(a.field(QStringLiteral("checked")), QStringLiteral("(IT)Li"));
    EXPECT_EQ(a.field(QStringLiteral("sendstate")), QStringLiteral("新"));

    sign(c);
    EXPECT_EQ(a.field(QStringLiteral("state")), QStringLiteral("Signed"));
    EXPECT_EQ(a.field(QStringLiteral("checked")), QStringLiteral("(IT)Li;(HR)王五"));

    sign(b);  // a second signature adds nothing
    EXPECT_EQ(a.field(QStringLiteral("checked")), QStringLiteral("(IT)Li;(HR)王五"));
    EXPECT_EQ(a.notices.size(), 3);
}

TEST_F(EngineTest, SignaturesOnlyCountFromApproversAndKnownRecords)
{
    insertLeave(a, QStringLiteral("127.0.0.2;127.0.0.3"), QStringLiteral("待审批"), QStringLiteral("(IT)Li"));
    RunSend(LeaveType(), a.context());
    sign(c);  // C got the record but is not its approver
    EXPECT_EQ(a.field(QStringLiteral("checked")), QString());
    EXPECT_EQ(a.field(QStringLiteral("state")), QStringLiteral("Request approval"));
    EXPECT_EQ(a.notices.size(), 1);  // still announced

    // A signature for a record A does not have: answered, announced, nothing stored.
    a.database.exec(QStringLiteral("delete from T_leave"));
    sign(b);
    EXPECT_EQ(a.field(QStringLiteral("id")), QStringLiteral("<none>"));
    EXPECT_EQ(b.field(QStringLiteral("sendstate")), QStringLiteral("已发送"));
}

TEST_F(EngineTest, ArrivalKeepsAPendingDelivery)
{
    // B holds the record and still owes it to C; a new copy from A updates it but keeps the queue.
    insertLeave(a, QStringLiteral("127.0.0.2"), QStringLiteral("待发送"), QString(), QStringLiteral("first"));
    const QString msgid = a.field(QStringLiteral("MsgID"));
    RunSend(LeaveType(), a.context());
    b.database.exec(QStringLiteral("update T_leave set sendstate='待发送', sendto='127.0.0.4'"));
    a.database.exec(QStringLiteral("update T_leave set sendstate='待发送', sendto='127.0.0.2', description='second'"));
    RunSend(LeaveType(), a.context());
    EXPECT_EQ(b.field(QStringLiteral("description")), QStringLiteral("second"));
    EXPECT_EQ(b.field(QStringLiteral("sendstate")), QStringLiteral("待发送"));
    EXPECT_EQ(b.field(QStringLiteral("sendto")), QStringLiteral("127.0.0.4"));
    EXPECT_EQ(b.database.rows(QStringLiteral("select id from T_leave")).size(), 1);
}

TEST(Attachments, NamesNeverLeaveTheSaveFolder)
{
    struct Case { const char *name, *saved; };
    const Case cases[] = {
        {"report.doc", "report.doc"}, {"..\\..\\x", "x"},  {"/etc/x", "x"}, {"a/b\\c.txt", "c.txt"},
        {"..", ""},                   {".", ""},            {"", ""},        {"dir/", ""},
        {"a\tb", ""},                 {"报告.txt", "报告.txt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SafeAttachmentName(QString::fromUtf8(c.name)), QString::fromUtf8(c.saved)) << c.name;

    QTemporaryDir dir;
    const QString first = SaveAttachment(dir.path(), QStringLiteral("../x.txt"), "one");
    EXPECT_EQ(first, QDir(dir.path()).filePath(QStringLiteral("x.txt")));
    const QString second = SaveAttachment(dir.path(), QStringLiteral("x.txt"), "two");
    ASSERT_FALSE(second.isEmpty());
    const QString secondName = QFileInfo(second).fileName();
    EXPECT_TRUE(secondName.endsWith(QStringLiteral("-x.txt"))) << secondName.toStdString();
    bool ticks = false;
    secondName.left(secondName.indexOf(QLatin1Char('-'))).toLongLong(&ticks);
    EXPECT_TRUE(ticks);
    EXPECT_EQ(QFileInfo(second).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    QFile f(first);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), QByteArray("one"));
    EXPECT_FALSE(QFileInfo(second).isExecutable());
    EXPECT_TRUE(SaveAttachment(dir.path(), QStringLiteral(".."), "x").isEmpty());
}

TEST_F(EngineTest, ApplicantsOwnRowChangesOnlyThroughSignatures)
{
    // A applies to B; B sends back an application line that marks A's own row signed.
    insertLeave(a, QStringLiteral("127.0.0.2"), QStringLiteral("待审批"), QStringLiteral("(IT)Li"), QStringLiteral("own"));
    RunSend(LeaveType(), a.context());
    ASSERT_EQ(b.field(QStringLiteral("description")), QStringLiteral("own"));
    b.database.exec(QStringLiteral("update T_leave set state='Signed', checked='(IT)Li', description='forged', "
                                   "sendto='127.0.0.1', sendstate='待发送'"));
    RunSend(LeaveType(), b.context());
    EXPECT_EQ(b.field(QStringLiteral("sendstate")), QStringLiteral("已发送"));  // answered as usual
    EXPECT_EQ(a.field(QStringLiteral("state")), QStringLiteral("Request approval"));
    EXPECT_EQ(a.field(QStringLiteral("checked")), QString());
    EXPECT_EQ(a.field(QStringLiteral("description")), QStringLiteral("own"));
    EXPECT_EQ(a.field(QStringLiteral("sendstate")), QStringLiteral("已发送"));
    EXPECT_TRUE(a.notices.isEmpty());

    // The approver's signature still counts.
    sign(b);
    EXPECT_EQ(a.field(QStringLiteral("state")), QStringLiteral("Signed"));
    EXPECT_EQ(a.field(QStringLiteral("checked")), QStringLiteral("(IT)Li"));

    // The same line for a colleague's application that B holds as an approver's copy is stored.
    b.database.exec(QStringLiteral("update T_leave set description='new text', sendto='127.0.0.3', sendstate='待发送'"));
    RunSend(LeaveType(), b.context());
    EXPECT_EQ(c.field(QStringLiteral("description")), QStringLiteral("new text"));
}
