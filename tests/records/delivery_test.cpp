// Delivered means stored: a sender counts an address as reached only when the receiver closed the
// connection in order after the body, which the receiver does once the record is stored. Two
// workstations in one process, each with its own database file and command server on loopback.

#include "Workstations.h"

#include "../support/SocketTestSupport.h"
#include "../support/SpawnedProgram.h"

#include "client/core/Globals.h"
#include "client/core/SendPump.h"
#include "client/records/Duty.h"
#include "client/records/Leave.h"
#include "client/records/RecordEngine.h"
#include "client/records/RecordPump.h"
#include "client/records/RecordTypes.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

using namespace records;
using records_test::Workstation;

namespace {

const QString FullDisk = QStringLiteral(
    "create trigger full before insert on T_leave begin select raise(abort, 'database or disk is full'); end");

class DeliveryTest : public records_test::ThreeWorkstations {
protected:
    void SetUp() override
    {
        ThreeWorkstations::SetUp();
        // B takes every record type, attendance by its own handler.
        for (RecordType *type : RecordTypes()) {
            const QByteArray word = type->command.toLatin1();
            b.table.remove(word);
            if (type == &DutyType()) {
                b.table.add(word, [this](PeerThread &thread, const QString &line) {
                    ReceiveDuty(thread, line, b.context(), DutySettings{});
                });
            } else {
                b.table.add(word, [this, type](PeerThread &thread, const QString &line) {
                    Receive(*type, thread, line, b.context());
                });
            }
        }
    }

    // A leave application of A's pending for B.
    void queueLeave(const QString &msgid)
    {
        ASSERT_TRUE(a.database.exec(
            QStringLiteral(
                "insert into T_leave (kind, department, name, date, days, state, checker, checked, description, MsgID, "
                "sendto, sendstate) values ('Leave', '财务', '张三', '2026-12-16', 1, 'Request approval', '(IT)Li', '', "
                "'家里有事', '%1', '127.0.0.2', '待审批')")
                .arg(msgid)))
            << a.database.error().toStdString();
    }
    QStringList senderRows()
    {
        return a.database.rows(QStringLiteral("select MsgID, sendto, sendstate from T_leave order by id"));
    }
    QStringList receiverRows()
    {
        return b.database.rows(QStringLiteral("select MsgID, description from T_leave order by id"));
    }
};

}  // namespace

TEST_F(DeliveryTest, ARecordTheReceiverCannotStoreStaysQueuedForTheNextRun)
{
    // Every insert on B fails, as on a full disk: B answers "ret=1", takes the body, then resets.
    ASSERT_TRUE(b.database.exec(FullDisk));
    queueLeave(QStringLiteral("M1"));
    RunSend(LeaveType(), a.context());
    EXPECT_EQ(senderRows(), QStringList{QStringLiteral("M1|127.0.0.2|待审批")});
    EXPECT_EQ(receiverRows(), QStringList());
    const QStringList said = b.statusTexts();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].endsWith(QStringLiteral(" Receiving failed: SendLeave from (财务)张三 could not be stored!")))
        << said[0].toStdString();

    // Room again: the next run delivers it, and only then is it sent.
    ASSERT_TRUE(b.database.exec(QStringLiteral("drop trigger full")));
    RunSend(LeaveType(), a.context());
    EXPECT_EQ(senderRows(), QStringList{QStringLiteral("M1||已发送")});
    EXPECT_EQ(receiverRows(), QStringList{QStringLiteral("M1|家里有事")});
}

TEST_F(DeliveryTest, ASignatureTheApplicantCannotStoreGoesAgain)
{
    queueLeave(QStringLiteral("M2"));
    RunSend(LeaveType(), a.context());
    ASSERT_EQ(receiverRows(), QStringList{QStringLiteral("M2|家里有事")});
    // B signs; every update of A's applications fails.
    ASSERT_TRUE(a.database.exec(QStringLiteral(
        "create trigger held before update on T_leave begin select raise(abort, 'disk I/O error'); end")));
    {
        db::Query q(b.database.connection, QStringLiteral("select * from T_leave"));
        ASSERT_TRUE(q.Open());
        q.Edit();
        SignRow(LeaveType(), q, b.identity);
        ASSERT_TRUE(q.Post());
    }
    RunSend(LeaveType(), b.context());
    EXPECT_EQ(b.field(QStringLiteral("sendstate")), QStringLiteral("待通过"));
    EXPECT_EQ(b.field(QStringLiteral("sendto")), a.ip);

    ASSERT_TRUE(a.database.exec(QStringLiteral("drop trigger held")));
    RunSend(LeaveType(), b.context());
    EXPECT_EQ(b.field(QStringLiteral("sendstate")), QStringLiteral("已发送"));
    EXPECT_EQ(a.field(QStringLiteral("checked")), b.identity);
    EXPECT_EQ(a.field(QStringLiteral("state")), QStringLiteral("Signed"));
}

TEST_F(DeliveryTest, ARecordSentWhileAnotherProgramHoldsTheWriteLockIsStoredOnceTheLockGoes)
{
    // Another program holds B's write lock until the test lets it go.
    SpawnedProgram holder;  // not QProcess: tests/support/SpawnedProgram.h says why
    holder.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sqlite3, sys\n"
                                 "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                 "c.execute('begin immediate')\n"
                                 "print('locked', flush=True)\n"
                                 "sys.stdin.readline()\n"
                                 "c.execute('commit')\n"),
                  b.database.path()});
    ASSERT_EQ(holder.readLine(30000).trimmed(), "locked");

    // The send pump of A, as its timer runs it.
    SendPump pump;
    FillRecordPumpSteps(pump);
    SetContextProvider([this] { return a.context(); });
    LoggedIn = true;
    queueLeave(QStringLiteral("M3"));
    pump.tick();
    // B waits out its busy time-out, cannot store, says so and resets; A keeps the address.
    EXPECT_TRUE(socket_test::waitUntil([&] { return !b.statusTexts().isEmpty(); }, db::BusyTimeoutMs * 3));
    EXPECT_TRUE(WaitForSendThreads(db::BusyTimeoutMs * 3));
    EXPECT_EQ(senderRows(), QStringList{QStringLiteral("M3|127.0.0.2|待审批")});

    holder.write("go\n");
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_EQ(receiverRows(), QStringList());
    // The pump's next tick delivers it; nobody sends it by hand.
    pump.tick();
    EXPECT_TRUE(WaitForSendThreads(60000));
    EXPECT_EQ(senderRows(), QStringList{QStringLiteral("M3||已发送")});
    EXPECT_EQ(receiverRows(), QStringList{QStringLiteral("M3|家里有事")});
    SetContextProvider(nullptr);
    LoggedIn = false;
}

TEST_F(DeliveryTest, EveryTypeStoresASecondCopyOfARecordOnce)
{
    // A sender that did not see the receiver's close sends the record again at its next run: the
    // receiver's key finds the first copy, so the table holds the record once.
    for (RecordType *type : RecordTypes()) {
        SCOPED_TRACE(type->table.toStdString());
        db::Query q(a.database.connection, QStringLiteral("select * from ") + type->table + QStringLiteral(" where 1=2"));
        ASSERT_TRUE(q.Open());
        q.Append();
        for (const LineField &field : type->fields) {
            if (field.kind == LineField::Kind::Column || field.kind == LineField::Kind::List)
                q.setValue(field.column, type->numericColumns.contains(field.column)
                                             ? QStringLiteral("1")
                                             : QStringLiteral("v-") + field.column);
        }
        for (const QString &column : type->longTexts())
            q.setValue(column, QStringLiteral("正文 of ") + column);
        // The author is A's user, whom B does not refuse.
        for (const char *column : {"name", "recorder"}) {
            if (q.hasField(QString::fromLatin1(column)))
                q.setValue(QString::fromLatin1(column), a.userName);
        }
        if (q.hasField(QStringLiteral("department")))
            q.setValue(QStringLiteral("department"), a.department);
        if (q.hasField(QStringLiteral("MsgID")))
            q.setValue(QStringLiteral("MsgID"), QStringLiteral("K1"));
        const QString sendstate = type->applicationActions.empty() ? StatePendingSend : StatePendingApproval;
        q.setValue(QStringLiteral("sendstate"), sendstate);
        q.setValue(QStringLiteral("sendto"), b.ip);
        ASSERT_TRUE(q.Post()) << q.lastError().toStdString();
        const QString count = QStringLiteral("select count(*) from ") + type->table;

        RunSend(*type, a.context());
        EXPECT_EQ(a.field(QStringLiteral("sendstate"), QStringLiteral("1=1"), type->table), StateSent);
        ASSERT_EQ(b.database.rows(count), QStringList{QStringLiteral("1")})
            << b.statusTexts().join(QLatin1Char('\n')).toStdString();

        ASSERT_TRUE(a.database.exec(
            QStringLiteral("update %1 set sendstate='%2', sendto='%3'").arg(type->table, sendstate, b.ip)));
        RunSend(*type, a.context());
        EXPECT_EQ(b.database.rows(count), QStringList{QStringLiteral("1")});
    }
}
