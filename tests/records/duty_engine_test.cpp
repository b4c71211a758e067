// Attendance through the engine between workstations in one process, each with its own database
// file and command server on loopback: the type's own exchanges (check in, check out, confirm)
// and its own application actions ("请求审批", "提交") with their reply code.

#include "Workstations.h"

#include "client/records/Duty.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

using namespace records;
using records_test::Workstation;

namespace {

// A fixed day lets the expected rows below be written as literals.
const QDate Day(2026, 12, 16);

// Runs real exchanges between three workstations: CheckIn and CheckOut only change the local row,
// and RunSend then carries what is queued to the address in sendto. A test therefore sets the
// server's clock, queues, sends, and compares the rows on both sides.
class DutyEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process-wide flag, cleared here so that a value left by an earlier test has no effect on
        // this one.
        AppClosing = false;
        for (Workstation *w : {&server, &employee, &approver}) {
            // The settings are built anew for each line received, so a changed clock or server
            // address counts from the next exchange on.
            w->table.add("SendDutyCMD", [this, w](PeerThread &thread, const QString &line) {
                ReceiveDuty(thread, line, w->context(), settingsOf(*w));
            });
            ASSERT_TRUE(w->start());
        }
        for (Workstation *w : {&server, &employee, &approver})
            w->ports = {{server.ip, server.server->port()},
                        {employee.ip, employee.server->port()},
                        {approver.ip, approver.server->port()},
                        {QStringLiteral("127.0.0.9"), records_test::deadPort()}};
        // The attendance server refuses a check-in from a name its staff table does not hold, so
        // the employee is entered there.
        ASSERT_TRUE(server.database.exec(
            QStringLiteral("insert into T_user (NAME, DEPARTMENT, IP) values ('张三', '财务', '127.0.0.2')")));
    }

    DutySettings settingsOf(const Workstation &w)
    {
        DutySettings s;
        s.inTime = QStringLiteral("09:00:00");
        s.outTime = QStringLiteral("17:30:00");
        s.server = dutyServer;
        std::lock_guard lock(clockMutex);
        // Only the server follows serverNow; the others read 07:00 throughout, so a stamp such as
        // 09:00:05 can have come only from the server.
        const QDateTime at = &w == &server ? serverNow : QDateTime(Day, QTime(7, 0));
        s.now = [at] { return at; };
        return s;
    }
    void serverAt(const QTime &time)
    {
        std::lock_guard lock(clockMutex);
        serverNow = QDateTime(Day, time);
    }
    QString row(Workstation &w, const QString &where = QStringLiteral("1=1"))
    {
        const QStringList rows = w.database.rows(
            QStringLiteral("select date, name, department, intime, outtime, state, checker, checked, sendto, sendstate "
                           "from T_duty where ")
            + where);
        // No row gives empty text, which a test uses to show that nothing was stored; several rows
        // are joined so that a mismatch shows them all.
        return rows.size() == 1 ? rows.front() : rows.join(QLatin1String(" // "));
    }

    // The attendance server answers from 127.0.0.1, the address loopback connections come from.
    Workstation server{QStringLiteral("(HR)王五"), QStringLiteral("127.0.0.1")};
    Workstation employee{QStringLiteral("(财务)张三"), QStringLiteral("127.0.0.2")};
    Workstation approver{QStringLiteral("(IT)Li"), QStringLiteral("127.0.0.3")};
    QString dutyServer = QStringLiteral("127.0.0.1");
    // Guards serverNow, which the test writes and the handlers read on their own threads.
    std::mutex clockMutex;
    QDateTime serverNow;
};

}  // namespace

TEST_F(DutyEngineTest, CheckInAndOutTakeTheServersStamp)
{
    ASSERT_EQ(CheckIn(employee.context(), settingsOf(employee)), DutyResult::Queued);
    // Queued means only that a row with "--" for the times waits for the server; a second press on
    // the same day finds it and is turned down.
    EXPECT_EQ(row(employee), QStringLiteral("2026-12-16|张三|财务|--|--|--|||127.0.0.1|待签入"));
    EXPECT_EQ(CheckIn(employee.context(), settingsOf(employee)), DutyResult::Repeated);

    // Five seconds past the 09:00:00 limit, hence Late; both sides end with the same stamp.
    serverAt(QTime(9, 0, 5));
    RunSend(DutyType(), employee.context());
    EXPECT_EQ(row(employee), QStringLiteral("2026-12-16|张三|财务|09:00:05|--|Late||||已发送"));
    EXPECT_EQ(row(server), QStringLiteral("2026-12-16|张三|财务|09:00:05|--|Late||||"));
    EXPECT_TRUE(employee.statusTexts().last().endsWith(QStringLiteral(" Check in successfully!")));

    // 17:00 is before the 17:30 limit, and the Late of the morning is kept, so the state names
    // both.
    serverAt(QTime(17, 0));
    ASSERT_EQ(CheckOut(employee.context(), settingsOf(employee)), DutyResult::Queued);
    RunSend(DutyType(), employee.context());
    EXPECT_EQ(row(employee), QStringLiteral("2026-12-16|张三|财务|09:00:05|17:00:00|Late and leave early||||已发送"));
    EXPECT_EQ(row(server), QStringLiteral("2026-12-16|张三|财务|09:00:05|17:00:00|Late and leave early||||"));
    EXPECT_TRUE(employee.statusTexts().last().endsWith(QStringLiteral(" Check out successfully!")));
}

TEST_F(DutyEngineTest, RefusalsAndAnUnreachableServer)
{
    // Not reachable: the row waits with the server's address, nothing stamped.
    dutyServer = QStringLiteral("127.0.0.9");
    ASSERT_EQ(CheckIn(employee.context(), settingsOf(employee)), DutyResult::Queued);
    RunSend(DutyType(), employee.context());
    EXPECT_EQ(row(employee), QStringLiteral("2026-12-16|张三|财务|--|--|--|||127.0.0.9|待签入"));
    EXPECT_EQ(employee.statusTexts(), QStringList{QStringLiteral("Unable to connect server!")});

    // A check-out pressed before the check-in reached the server replaces it and is refused.
    dutyServer = QStringLiteral("127.0.0.1");
    // The server never hears of the check-in. Its refusal still ends the sending: sendto is
    // emptied and the times stay "--".
    ASSERT_EQ(CheckOut(employee.context(), settingsOf(employee)), DutyResult::Queued);
    RunSend(DutyType(), employee.context());
    EXPECT_EQ(row(employee), QStringLiteral("2026-12-16|张三|财务|--|--|--||||已发送"));
    EXPECT_TRUE(
        employee.statusTexts().last().endsWith(QStringLiteral(" You do not have a check in, check out was denied!")));
    EXPECT_EQ(row(server), QString());
}

TEST_F(DutyEngineTest, PositiveReplyChangesOnlyTheFieldsItCarries)
{
    // A server that answers a check-in with its date alone and a check-out with nothing more.
    server.table.remove("SendDutyCMD");
    server.table.add("SendDutyCMD", [](PeerThread &thread, const QString &line) {
        // The semicolons around the word make it match as a whole field.
        thread.writeLine(line.contains(QStringLiteral(";签入;")) ? QStringLiteral("RpSendDuty;ret=1;2026-12-17")
                                                                 : QStringLiteral("RpSendDuty;ret=1"));
    });
    ASSERT_EQ(CheckIn(employee.context(), settingsOf(employee)), DutyResult::Queued);
    RunSend(DutyType(), employee.context());
    EXPECT_EQ(row(employee), QStringLiteral("2026-12-17|张三|财务|--|--|--||||已发送"));
    // Puts the row back on the day the employee's clock shows, with a check-in to check out from.
    employee.database.exec(QStringLiteral("update T_duty set date='2026-12-16', intime='08:59:00', state='Check in'"));
    ASSERT_EQ(CheckOut(employee.context(), settingsOf(employee)), DutyResult::Queued);
    RunSend(DutyType(), employee.context());
    EXPECT_EQ(row(employee), QStringLiteral("2026-12-16|张三|财务|08:59:00|--|Check in||||已发送"));
}

TEST_F(DutyEngineTest, CheckOutOnTheServerItselfIsStampedThere)
{
    server.database.exec(QStringLiteral("insert into T_duty (date, name, department, intime, outtime, state, sendstate) "
                                        "values ('2026-12-16', '王五', 'HR', '08:55:00', '--', 'Check in', '已发送')"));
    DutySettings s = settingsOf(server);
    // Replaces the clock, as serverNow is not set in this test; the 700 ms are dropped from the
    // stamp, giving 17:10:00.
    s.now = [] { return QDateTime(Day, QTime(17, 10, 0, 700)); };
    EXPECT_EQ(CheckOut(server.context(), s), DutyResult::StampedLocally);
    EXPECT_EQ(row(server), QStringLiteral("2026-12-16|王五|HR|08:55:00|17:10:00|Leave early||||已发送"));
    // No connection was ever made, so the stamp did not travel through the server's own socket.
    EXPECT_EQ(server.server->tcp().peakConnectionCount(), 0);
}

TEST_F(DutyEngineTest, IrregularDayIsApprovedSubmittedAndConfirmed)
{
    employee.database.exec(QStringLiteral(
        "insert into T_duty (date, name, department, intime, outtime, state, reason, checker, checked, MsgID, sendto, sendstate) "
        "values ('2026-12-15', '张三', '财务', '--', '--', 'Request approval', '看病', '(IT)Li', '', 'A1', '127.0.0.3', '待审批')"));
    RunSend(DutyType(), employee.context());
    // The request does not carry the times, so they are empty in the approver's copy, which starts
    // as "新".
    EXPECT_EQ(row(approver), QStringLiteral("2026-12-15|张三|财务|||Request approval|(IT)Li|||新"));
    EXPECT_EQ(approver.field(QStringLiteral("reason"), QStringLiteral("1=1"), QStringLiteral("T_duty")),
              QStringLiteral("看病"));

    // The approver signs; the employee's copy becomes "Signed".
    {
        db::Query q(approver.database.connection, QStringLiteral("select * from T_duty"));
        ASSERT_TRUE(q.Open());
        q.Edit();
        SignRow(DutyType(), q, approver.identity);
        ASSERT_TRUE(q.Post());
    }
    RunSend(DutyType(), approver.context());
    EXPECT_EQ(row(employee), QStringLiteral("2026-12-15|张三|财务|--|--|Signed|(IT)Li|(IT)Li||新"));

    // Submitted to the server, which holds it "Signed" and confirms it "Normal".
    employee.database.exec(QStringLiteral("update T_duty set sendto='127.0.0.1', sendstate='待提交'"));
    RunSend(DutyType(), employee.context());
    EXPECT_TRUE(employee.statusTexts().last().endsWith(QStringLiteral(" Submit successfully!")));
    EXPECT_EQ(row(server), QStringLiteral("2026-12-15|张三|财务|||Signed|(IT)Li|(IT)Li||新"));
    // Replyto holds the address stored with the submission, so the confirmation goes back to the
    // employee; it counts there because it comes from the address set as attendance server.
    server.database.exec(QStringLiteral("update T_duty set state='Normal', sendto=Replyto, sendstate='待确认'"));
    RunSend(DutyType(), server.context());
    EXPECT_EQ(row(server), QStringLiteral("2026-12-15|张三|财务|||Normal|(IT)Li|(IT)Li||已发送"));
    EXPECT_EQ(row(employee), QStringLiteral("2026-12-15|张三|财务|--|--|Normal|(IT)Li|(IT)Li||已发送"));

    // A refused submission shows its own text.
    approver.table.remove("SendDutyCMD");
    approver.table.add("SendDutyCMD", [](PeerThread &thread, const QString &) {
        thread.writeLine(QStringLiteral("RpSendDuty;ret=0"));
    });
    employee.database.exec(QStringLiteral("update T_duty set sendto='127.0.0.3', sendstate='待提交'"));
    RunSend(DutyType(), employee.context());
    EXPECT_TRUE(employee.statusTexts().last().endsWith(QStringLiteral(" Submit Failed!")));
    // Unlike an unreachable server, a refusal is final: the row counts as sent and its state stays
    // Normal.
    EXPECT_EQ(row(employee), QStringLiteral("2026-12-15|张三|财务|--|--|Normal|(IT)Li|(IT)Li||已发送"));
}
