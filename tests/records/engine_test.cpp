// Two workstations in one process: each has its own database file and command server on
// loopback, and the engine sends between them over real sockets.

#include "Workstations.h"

#include "client/core/Globals.h"
#include "client/exchange/PeerDispatch.h"
#include "client/exchange/PeerServer.h"
#include "client/records/Approval.h"
#include "client/records/Asset.h"
#include "client/records/Doc.h"
#include "client/records/Leave.h"
#include "client/records/RecordEngine.h"
#include "client/records/Things.h"
#include "platform/ansi/Ansi.h"
#include "platform/net/TcpClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

using namespace records;
using records_test::deadPort;
using records_test::Workstation;

namespace {

// Inserts one leave row and returns its id, read back from the query after `Post`. The caller
// picks the queue through `sendto` (addresses joined with ";") and `sendstate`, and `checker`
// names the approvers whose signatures the row waits for. A failed `Post` is reported with
// `EXPECT_TRUE`, because the `ASSERT_` macros need a function that returns void.
qint64 insertLeave(Workstation &w, const QString &sendto, const QString &sendstate, const QString &checker,
                   const QString &description = QStringLiteral("家里有事, 请假一天"))
{
    // The condition 1=2 matches no row, so the query opens empty but with the table's columns,
    // ready for `Append`.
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
    // A fresh MsgID on each call keeps two rows inserted by one test apart as separate records.
    q.setValue(QStringLiteral("MsgID"), NewMsgID());
    q.setValue(QStringLiteral("sendto"), sendto);
    q.setValue(QStringLiteral("sendstate"), sendstate);
    EXPECT_TRUE(q.Post()) << q.lastError().toStdString();
    return q.asInt(QStringLiteral("id"));
}

// Marks the approver's copy signed, as the dialog's "Sign" does, and sends it back.
void sign(Workstation &approver)
{
    // The select has no condition and no loop follows, so one row is signed: the station is
    // expected to hold a single application.
    db::Query q(approver.database.connection, QStringLiteral("select * from T_leave"));
    // A failing `ASSERT_` here leaves this helper, not the test that called it; the test goes on
    // and fails at its own checks.
    ASSERT_TRUE(q.Open());
    ASSERT_FALSE(q.IsEmpty());
    q.Edit();
    SignRow(LeaveType(), q, approver.identity);
    // The signed row has to be in the table before `RunSend`, which is given the station's context
    // and not this query.
    ASSERT_TRUE(q.Post());
    RunSend(LeaveType(), approver.context());
}

using EngineTest = records_test::ThreeWorkstations;

}  // namespace

TEST_F(EngineTest, UnreachableRecipientStaysQueued)
{
    // The dead address stands between two live ones, so the test also shows that a failed
    // connection does not stop the delivery to the address after it.
    insertLeave(a, QStringLiteral("127.0.0.2;127.0.0.4;127.0.0.3"), QStringLiteral("待审批"), QStringLiteral("(IT)Li"));
    RunSend(LeaveType(), a.context());
    EXPECT_EQ(a.field(QStringLiteral("sendto")), QStringLiteral("127.0.0.4"));
    EXPECT_EQ(a.field(QStringLiteral("sendstate")), QStringLiteral("待审批"));
    EXPECT_TRUE(a.statusTexts().contains(QStringLiteral("The current user is not online!")));
    for (Workstation *w : {&b, &c}) {
        // The sender's state is not copied. A queued "待审批" on A arrives as "新", and `Replyto` is
        // filled with A's address.
        EXPECT_EQ(w->field(QStringLiteral("sendstate")), QStringLiteral("新"));
        EXPECT_EQ(w->field(QStringLiteral("description")), QStringLiteral("家里有事, 请假一天"));
        EXPECT_EQ(w->field(QStringLiteral("Replyto")), a.ip);
        EXPECT_EQ(w->field(QStringLiteral("checker")), QStringLiteral("(IT)Li"));
        EXPECT_EQ(w->notices(), QStringList{QStringLiteral("10:(财务)张三")});
    }
}

TEST_F(EngineTest, EmptyRecipientListIsSentWithoutConnecting)
{
    insertLeave(a, QString(), QStringLiteral("待发送"), QString());
    RunSend(LeaveType(), a.context());
    // With no address left to serve, the row counts as sent. The peak count on the next line would
    // also reveal a connection that was opened and closed again.
    EXPECT_EQ(a.field(QStringLiteral("sendstate")), QStringLiteral("已发送"));
    EXPECT_EQ(b.server->tcp().peakConnectionCount(), 0);
}

TEST_F(EngineTest, RefusalDropsTheAddress)
{
    // The handler is taken out of the table first, so that the stub answers "SendLeave" in its
    // place. The stub refuses with ret=0 and stores nothing.
    b.table.remove("SendLeave");
    b.table.add("SendLeave",
                [](PeerThread &thread, const QString &) { thread.writeLine(QStringLiteral("RpSendLeave;ret=0")); });
    insertLeave(a, QStringLiteral("127.0.0.2;127.0.0.3"), QStringLiteral("待发送"), QString());
    RunSend(LeaveType(), a.context());
    // A refusal is a final answer: the address is removed just as after an acceptance. With both
    // addresses gone the row is "已发送", and the refusal shows only in the status text.
    EXPECT_EQ(a.field(QStringLiteral("sendstate")), QStringLiteral("已发送"));
    EXPECT_EQ(a.field(QStringLiteral("sendto")), QString());
    // The size is asserted because the next line indexes element 0.
    ASSERT_EQ(a.statusTexts().size(), 1);
    EXPECT_TRUE(a.statusTexts()[0].endsWith(QStringLiteral(" Applications were rejected!")));
    EXPECT_EQ(c.field(QStringLiteral("sendstate")), QStringLiteral("新"));
}

TEST_F(EngineTest, TwoApproversSignInTurn)
{
    // Two approvers are listed, so one signature must not complete the application. B signs as
    // "(IT)Li" and C as "(HR)王五".
    insertLeave(a, QStringLiteral("127.0.0.2;127.0.0.3"), QStringLiteral("待审批"), QStringLiteral("(IT)Li;(HR)王五"));
    RunSend(LeaveType(), a.context());
    ASSERT_EQ(a.field(QStringLiteral("sendstate")), QStringLiteral("已发送"));
    // Both approvers received both entries of the approver list.
    EXPECT_EQ(c.field(QStringLiteral("checker")), QStringLiteral("(IT)Li;(HR)王五"));

    sign(b);
    EXPECT_EQ(b.field(QStringLiteral("sendstate")), QStringLiteral("已发送"));
    // One of two signatures is in: `checked` holds "(IT)Li" while `checker` holds two names, so
    // the state does not move yet. The arrival still marks A's row "新".
    EXPECT_EQ(a.field(QStringLiteral("state")), QStringLiteral("Request approval"));
    EXPECT_EQ(a.field(QStringLiteral("checked")), QStringLiteral("(IT)Li"));
    EXPECT_EQ(a.field(QStringLiteral("sendstate")), QStringLiteral("新"));

    sign(c);
    // The second name completes the list, and that turns the state to "Signed".
    EXPECT_EQ(a.field(QStringLiteral("state")), QStringLiteral("Signed"));
    EXPECT_EQ(a.field(QStringLiteral("checked")), QStringLiteral("(IT)Li;(HR)王五"));

    sign(b);  // a second signature adds nothing
    EXPECT_EQ(a.field(QStringLiteral("checked")), QStringLiteral("(IT)Li;(HR)王五"));
    // Three signatures arrived (B, C, B again) and each was announced, although the last one
    // changed nothing in the row.
    EXPECT_EQ(a.notices().size(), 3);
}

TEST_F(EngineTest, SignaturesOnlyCountFromApproversAndKnownRecords)
{
    // The record goes to both stations but names one approver, so holding a copy and being allowed
    // to sign are tested apart.
    insertLeave(a, QStringLiteral("127.0.0.2;127.0.0.3"), QStringLiteral("待审批"), QStringLiteral("(IT)Li"));
    RunSend(LeaveType(), a.context());
    sign(c);  // C got the record but is not its approver
    EXPECT_EQ(a.field(QStringLiteral("checked")), QString());
    EXPECT_EQ(a.field(QStringLiteral("state")), QStringLiteral("Request approval"));
    EXPECT_EQ(a.notices().size(), 1);  // still announced

    // A signature for a record A does not have: answered, announced, nothing stored.
    a.database.exec(QStringLiteral("delete from T_leave"));
    sign(b);
    EXPECT_EQ(a.field(QStringLiteral("id")), QStringLiteral("<none>"));
    // A answers even though it found no row to sign, so B's signature counts as delivered and does
    // not stay queued.
    EXPECT_EQ(b.field(QStringLiteral("sendstate")), QStringLiteral("已发送"));
}

TEST_F(EngineTest, ArrivalKeepsAPendingDelivery)
{
    // B holds the record and still owes it to C; a new copy from A updates it but keeps the queue.
    insertLeave(a, QStringLiteral("127.0.0.2"), QStringLiteral("待发送"), QString(), QStringLiteral("first"));
    const QString msgid = a.field(QStringLiteral("MsgID"));
    RunSend(LeaveType(), a.context());
    b.database.exec(QStringLiteral("update T_leave set sendstate='待发送', sendto='127.0.0.4'"));
    // The same row is queued again by an update, not through `insertLeave`, which would give it a
    // new MsgID and make it another record.
    a.database.exec(QStringLiteral("update T_leave set sendstate='待发送', sendto='127.0.0.2', description='second'"));
    RunSend(LeaveType(), a.context());
    EXPECT_EQ(b.field(QStringLiteral("description")), QStringLiteral("second"));
    // An arrival otherwise leaves "新" in the send state. Here that would wipe out B's pending
    // delivery, so the old state and address list must survive while the description changes.
    EXPECT_EQ(b.field(QStringLiteral("sendstate")), QStringLiteral("待发送"));
    EXPECT_EQ(b.field(QStringLiteral("sendto")), QStringLiteral("127.0.0.4"));
    // One row means that the second copy updated the first instead of being added beside it.
    EXPECT_EQ(b.database.rows(QStringLiteral("select id from T_leave")).size(), 1);
}

TEST(Attachments, NamesNeverLeaveTheSaveFolder)
{
    // `name` is what a peer announces and `saved` the expected result, where "" means that the
    // name is refused.
    struct Case {
        const char *name, *saved;
    };
    // Both "/" and "\" end a folder part, whatever the platform, and the part after the last one
    // is kept: "a/b\c.txt" gives "c.txt". If that part is empty, "." or "..", or holds a control
    // character such as a tab, the result is empty.
    const Case cases[] = {
        {"report.doc", "report.doc"},
        {"..\\..\\x", "x"},
        {"/etc/x", "x"},
        {"a/b\\c.txt", "c.txt"},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"dir/", ""},
        {"a\tb", ""},
        {"报告.txt", "报告.txt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SafeAttachmentName(QString::fromUtf8(c.name)), QString::fromUtf8(c.saved)) << c.name;

    QTemporaryDir dir;
    // The folder part of "../x.txt" is cut off, so the file lands inside the folder and not beside
    // it.
    const QString first = SaveAttachment(dir.path(), QStringLiteral("../x.txt"), "one");
    EXPECT_EQ(first, QDir(dir.path()).filePath(QStringLiteral("x.txt")));
    // The name is taken by now. The second file gets a number before its extension, and the read
    // below confirms that the first file still holds "one".
    const QString second = SaveAttachment(dir.path(), QStringLiteral("x.txt"), "two");
    ASSERT_FALSE(second.isEmpty());
    const QString secondName = QFileInfo(second).fileName();
    EXPECT_EQ(secondName, QStringLiteral("x (2).txt"));
    EXPECT_EQ(QFileInfo(second).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    QFile f(first);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), QByteArray("one"));
    EXPECT_FALSE(QFileInfo(second).isExecutable());
    // A name that reduces to nothing yields an empty path; no substitute name is made up.
    EXPECT_TRUE(SaveAttachment(dir.path(), QStringLiteral(".."), "x").isEmpty());
}

TEST_F(EngineTest, ApplicantsOwnRowChangesOnlyThroughSignatures)
{
    // A applies to B; B sends back an application line that marks A's own row signed.
    insertLeave(a, QStringLiteral("127.0.0.2"), QStringLiteral("待审批"), QStringLiteral("(IT)Li"),
                QStringLiteral("own"));
    RunSend(LeaveType(), a.context());
    ASSERT_EQ(b.field(QStringLiteral("description")), QStringLiteral("own"));
    b.database.exec(QStringLiteral("update T_leave set state='Signed', checked='(IT)Li', description='forged', "
                                   "sendto='127.0.0.1', sendstate='待发送'"));
    RunSend(LeaveType(), b.context());
    EXPECT_EQ(b.field(QStringLiteral("sendstate")), QStringLiteral("已发送"));  // answered as usual
    EXPECT_EQ(a.field(QStringLiteral("state")), QStringLiteral("Request approval"));
    EXPECT_EQ(a.field(QStringLiteral("checked")), QString());
    EXPECT_EQ(a.field(QStringLiteral("description")), QStringLiteral("own"));
    // Had the line been stored, A's row would now read "新" and a notice would have been raised.
    // The reply to B gives no hint that the content was ignored.
    EXPECT_EQ(a.field(QStringLiteral("sendstate")), QStringLiteral("已发送"));
    EXPECT_TRUE(a.notices().isEmpty());

    // The approver's signature still counts.
    sign(b);
    // The signature takes effect on A's row, yet the altered description does not come along with
    // it.
    EXPECT_EQ(a.field(QStringLiteral("state")), QStringLiteral("Signed"));
    EXPECT_EQ(a.field(QStringLiteral("checked")), QStringLiteral("(IT)Li"));

    // The same line for a colleague's application that B holds as an approver's copy is stored.
    b.database.exec(QStringLiteral("update T_leave set description='new text', sendto='127.0.0.3', sendstate='待发送'"));
    RunSend(LeaveType(), b.context());
    EXPECT_EQ(c.field(QStringLiteral("description")), QStringLiteral("new text"));
}

TEST_F(EngineTest, OnlyTheAuthorSendsADocumentAndItsFileArrivesWhole)
{
    // A's document with a file of several pieces, to B.
    const QString source = a.database.folder() + QStringLiteral("/source.bin");
    // Two mebibytes plus 5 bytes: the odd tail makes the last piece a partial one for any even
    // piece size.
    QByteArray bytes(2 * 1024 * 1024 + 5, '\0');
    // The shift makes neighbouring 2048-byte blocks differ, so swapped or repeated pieces show.
    // Index 0 gives 0, while index 2048 gives 2048*31 + 1, which is 1 modulo 256.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 + (i >> 11));
    {
        // The inner block closes the file before the send, so that buffered bytes are on disk when
        // the engine reads it.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The title contains ";", which is also the separator between fields on a command line. The
    // column "desc" is quoted because DESC is an SQL keyword.
    ASSERT_TRUE(a.database.exec(
        QStringLiteral(
            "insert into T_doc (kind, title, department, name, status, checker, checked, \"desc\", filepath, MsgID, "
            "sendto, sendstate) values ('Plan', '计划;草案.bin', '财务', '张三', '--', '', '', '请阅', '%1', 'D1', "
            "'127.0.0.2', '待发送')")
            .arg(source)));
    RunSend(DocType(), a.context());
    // The condition 1=1 matches any row; it is passed here so that the table can be named in the
    // argument after it.
    EXPECT_EQ(a.field(QStringLiteral("sendstate"), QStringLiteral("1=1"), QStringLiteral("T_doc")),
              QStringLiteral("已发送"));
    const QString saved = b.field(QStringLiteral("filepath"), QStringLiteral("1=1"), QStringLiteral("T_doc"));
    // The title's ";" travels as a full-width one, on the line and on the trailer line alike.
    EXPECT_EQ(QFileInfo(saved).fileName(), QStringLiteral("计划；草案.bin"));
    EXPECT_EQ(b.field(QStringLiteral("title"), QStringLiteral("1=1"), QStringLiteral("T_doc")),
              QStringLiteral("计划；草案.bin"));
    QFile got(saved);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_TRUE(got.readAll() == bytes);

    // B forwards A's document to C: its addresses are used up without sending anything.
    b.database.exec(QStringLiteral("update T_doc set sendto='127.0.0.3', sendstate='待发送'"));
    RunSend(DocType(), b.context());
    EXPECT_EQ(b.field(QStringLiteral("sendstate"), QStringLiteral("1=1"), QStringLiteral("T_doc")),
              QStringLiteral("已发送"));
    EXPECT_EQ(b.field(QStringLiteral("sendto"), QStringLiteral("1=1"), QStringLiteral("T_doc")), QString());
    // The row on B looks the same as after a real delivery, so C's empty table is what proves that
    // nothing was sent.
    EXPECT_EQ(c.database.rows(QStringLiteral("select count(*) from T_doc")), QStringList{QStringLiteral("0")});
}

TEST_F(EngineTest, AssetsGoByTheirSendStateWhateverTheirCondition)
{
    // The asset's own state is its condition; only `sendstate` tells the sender what to do.
    ASSERT_TRUE(a.database.exec(QStringLiteral(
        "insert into T_asset (no, title, department, name, state, description, sendto, sendstate) values "
        "('A-1', '投影仪', '财务', '张三', 'Damaged', '灯泡坏了', '127.0.0.2;127.0.0.4', '待发送'), "
        "('A-2', '白板', '财务', '张三', '待发送', '', '127.0.0.2', '')")));
    RunSend(AssetType(), a.context());
    EXPECT_EQ(a.database.rows(QStringLiteral("select no, sendto, sendstate from T_asset order by no")),
              (QStringList{QStringLiteral("A-1|127.0.0.4|待发送"), QStringLiteral("A-2|127.0.0.2|")}));
    EXPECT_EQ(b.database.rows(QStringLiteral("select no, title, state, description, sendstate from T_asset")),
              QStringList{QStringLiteral("A-1|投影仪|Damaged|灯泡坏了|新")});
}

TEST_F(EngineTest, OnlyARefusalDropsAnOfficeSupplyRecipient)
{
    // C answers with something that is neither yes nor no; 127.0.0.4 takes no connection.
    c.table.remove("SendThings");
    c.table.add("SendThings", [](PeerThread &thread, const QString &) { thread.writeLine(QStringLiteral("busy")); });
    a.database.exec(QStringLiteral("insert into T_things (date, title, department, name, price, count, remain, state, "
                                   "sendto, sendstate) values ('2026-12-01', '订书机', '财务', '张三', 12.5, 4, 3, "
                                   "'Have stocks', '127.0.0.2;127.0.0.3;127.0.0.4', '待发送')"));
    const QString things = QStringLiteral("T_things");
    RunSend(ThingsType(), a.context());
    // Three outcomes in one run: B accepts and is removed, C's "busy" decides nothing and C is
    // kept, and the unreachable address is kept as well.
    EXPECT_EQ(a.field(QStringLiteral("sendto"), QStringLiteral("1=1"), things), QStringLiteral("127.0.0.3;127.0.0.4"));
    EXPECT_EQ(a.field(QStringLiteral("sendstate"), QStringLiteral("1=1"), things), QStringLiteral("待发送"));
    // The arrival is stored without a send state: a purchase is never an unread arrival.
    EXPECT_EQ(b.database.rows(QStringLiteral("select title, price, sendstate from T_things")),
              QStringList{QStringLiteral("订书机|12.5|")});
    EXPECT_EQ(b.notices(), QStringList{QStringLiteral("9:(财务)张三")});

    // Sent again to B, who holds it, and to C, now answering: B's refusal drops B, C takes it.
    c.table.remove("SendThings");
    c.table.add("SendThings",
                [this](PeerThread &thread, const QString &line) { Receive(ThingsType(), thread, line, c.context()); });
    // `sendstate` is still "待发送" from the first run, so replacing the address list is enough to
    // have the row sent again.
    a.database.exec(QStringLiteral("update T_things set sendto='127.0.0.2;127.0.0.3'"));
    // The first run may have left status texts of its own; without clearing them the count of one
    // below would not stand for this run.
    a.clearStatuses();
    RunSend(ThingsType(), a.context());
    // Both addresses are gone for different reasons, B by refusing a purchase it already holds and
    // C by accepting. Unlike a leave application, the repeated copy is not an update.
    EXPECT_EQ(a.field(QStringLiteral("sendto"), QStringLiteral("1=1"), things), QString());
    EXPECT_EQ(a.field(QStringLiteral("sendstate"), QStringLiteral("1=1"), things), QStringLiteral("已发送"));
    ASSERT_EQ(a.statusTexts().size(), 1);
    EXPECT_TRUE(a.statusTexts()[0].endsWith(QStringLiteral(" Applications were rejected!")));
    EXPECT_EQ(c.database.rows(QStringLiteral("select title, count, sendstate from T_things")),
              QStringList{QStringLiteral("订书机|4|")});
}

TEST_F(EngineTest, StartDuringARunTakesTheTableOnceMore)
{
    // B takes the first application only once the test lets it.
    std::mutex m;
    std::condition_variable changed;
    bool entered = false;
    bool release = false;
    b.table.remove("SendLeave");
    // The handler reports that it was entered and then blocks until released, which holds A's run
    // in the middle of a delivery. The lock is given up before `Receive` is called.
    b.table.add("SendLeave", [&](PeerThread &thread, const QString &line) {
        {
            std::unique_lock lock(m);
            entered = true;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
        }
        Receive(LeaveType(), thread, line, b.context());
    });
    // `StartSend` takes no context argument, so the background run gets A's context from this
    // provider.
    SetContextProvider([this] { return a.context(); });
    insertLeave(a, QStringLiteral("127.0.0.2"), QStringLiteral("待发送"), QString());
    ASSERT_TRUE(StartSend(LeaveType()));
    {
        std::unique_lock lock(m);
        // Waiting for `entered` makes the order certain: the run is already delivering the first
        // row when the second is inserted. The predicate also covers a notification that came
        // before the wait.
        changed.wait(lock, [&] { return entered; });
    }
    // Queued after the run read its rows: this start finds the run going.
    insertLeave(a, QStringLiteral("127.0.0.3"), QStringLiteral("待发送"), QString());
    // False means that no new run was started, but the request is not lost: the going run passes
    // over the table again and picks up the second row.
    EXPECT_FALSE(StartSend(LeaveType()));
    {
        std::lock_guard lock(m);
        // Set under the mutex, so that the handler cannot miss the change between testing its
        // predicate and going to sleep.
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(WaitForSendThreads(30000));
    // The provider captures the fixture, which is destroyed after the test, so it is removed once
    // the threads are done.
    SetContextProvider(nullptr);
    // Both rows must be sent. Their expected values are equal, so the query needs no ordering.
    EXPECT_EQ(a.database.rows(QStringLiteral("select sendstate from T_leave")),
              (QStringList{QStringLiteral("已发送"), QStringLiteral("已发送")}));
    EXPECT_EQ(c.field(QStringLiteral("sendstate")), QStringLiteral("新"));
}
