// Work plans and work logs between workstations in one process: the row rules of the plain
// senders over real sockets, each workstation on its own database file.

#include "Workstations.h"

#include "client/core/Globals.h"
#include "platform/ansi/Ansi.h"

#include <QRegularExpression>

#include <chrono>
#include <condition_variable>
#include <thread>

using namespace records;
using records_test::Workstation;

namespace {

class PlanEngineTest : public records_test::ThreeWorkstations {
protected:
    // A's plan of A's own user, (财务)张三.
    void insertPlan(const QString &sendto, const QString &msgid = QStringLiteral("p1"))
    {
        ASSERT_TRUE(a.database.exec(
            QStringLiteral(
                "insert into T_Plan (planname, fromdate, todate, department, name, content, summarize, MsgID, sendto, sendstate) "
                "values ('年度计划', '2026-12-01', '2026-12-31', '财务', '张三', '完成审计', '顺利', '%1', '%2', '待发送')")
                .arg(msgid, sendto)));
    }
    QString plan(Workstation &w, const QString &column)
    {
        return w.field(column, QStringLiteral("1=1"), QStringLiteral("T_Plan"));
    }
    QString log(Workstation &w, const QString &column)
    {
        return w.field(column, QStringLiteral("1=1"), QStringLiteral("T_diary"));
    }

    // Texts of A's status panel, with the time of day taken off.
    QStringList untimedStatuses()
    {
        QStringList out;
        for (QString text : a.statusTexts())
            out << text.remove(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d")));
        return out;
    }
};

}  // namespace

TEST_F(PlanEngineTest, MissedAddressIsKeptAndTheOthersServed)
{
    insertPlan(QStringLiteral("127.0.0.2;127.0.0.4;127.0.0.3"));
    RunSend(PlanType(), a.context());
    EXPECT_EQ(plan(a, QStringLiteral("sendto")), QStringLiteral("127.0.0.4"));
    EXPECT_EQ(plan(a, QStringLiteral("sendstate")), QStringLiteral("待发送"));
    for (Workstation *w : {&b, &c}) {
        EXPECT_EQ(plan(*w, QStringLiteral("content")), QStringLiteral("完成审计"));
        EXPECT_EQ(plan(*w, QStringLiteral("summarize")), QStringLiteral("顺利"));
        EXPECT_EQ(plan(*w, QStringLiteral("sendstate")), QStringLiteral("新"));
        EXPECT_EQ(w->notices(), QStringList{QStringLiteral("4:(财务)张三")});
    }
    const QString sending = QStringLiteral(" Sending Work Plan ...");
    const QString sent = QStringLiteral(" Work Plan has been sent successfully!");
    EXPECT_EQ(untimedStatuses(),
              (QStringList{sending, sent,
                           QStringLiteral(
                               "The current user is not online, the work plan into the queue automatically send!"),
                           sending, sent}));

    // The missed address comes back: the row is sent.
    a.ports[QStringLiteral("127.0.0.4")] = c.server->port();
    RunSend(PlanType(), a.context());
    EXPECT_EQ(plan(a, QStringLiteral("sendto")), QString());
    EXPECT_EQ(plan(a, QStringLiteral("sendstate")), QStringLiteral("已发送"));
    EXPECT_EQ(c.database.rows(QStringLiteral("select id from T_Plan")).size(), 1);
}

TEST_F(PlanEngineTest, RefusalLeavesTheRowWithEveryAddress)
{
    // B's user is the plan's author: B refuses it, and the run ends there.
    b.department = QStringLiteral("财务");
    b.userName = QStringLiteral("张三");
    insertPlan(QStringLiteral("127.0.0.3;127.0.0.2;127.0.0.4"));
    RunSend(PlanType(), a.context());
    EXPECT_EQ(plan(a, QStringLiteral("sendto")), QStringLiteral("127.0.0.3;127.0.0.2;127.0.0.4"));
    EXPECT_EQ(plan(a, QStringLiteral("sendstate")), QStringLiteral("待发送"));
    EXPECT_EQ(plan(b, QStringLiteral("id")), QStringLiteral("<none>"));
    EXPECT_EQ(plan(c, QStringLiteral("content")), QStringLiteral("完成审计"));
    EXPECT_EQ(untimedStatuses().last(), QStringLiteral(" No response, Work Plan send failed!"));

    // C gets it again at the next run and still holds one copy.
    RunSend(PlanType(), a.context());
    EXPECT_EQ(c.database.rows(QStringLiteral("select id from T_Plan")).size(), 1);
}

TEST_F(PlanEngineTest, IdentityIsGivenAtTheFirstConnect)
{
    insertPlan(QStringLiteral("127.0.0.4"), QString());
    RunSend(PlanType(), a.context());
    EXPECT_EQ(plan(a, QStringLiteral("MsgID")), QString());  // nobody reached yet

    a.database.exec(QStringLiteral("update T_Plan set sendto='127.0.0.2;127.0.0.3'"));
    RunSend(PlanType(), a.context());
    const QString msgid = plan(a, QStringLiteral("MsgID"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d\\d+$")).match(msgid).hasMatch())
        << msgid.toStdString();
    EXPECT_EQ(plan(b, QStringLiteral("MsgID")), msgid);
    EXPECT_EQ(plan(c, QStringLiteral("MsgID")), msgid);
}

TEST_F(PlanEngineTest, OverlappingRunsSendARowOnce)
{
    // B answers slowly, so that the runs overlap while the row is on its way.
    std::atomic<int> deliveries = 0;
    b.table.remove("SendPlanCMD");
    b.table.add("SendPlanCMD", [this, &deliveries](PeerThread &thread, const QString &line) {
        ++deliveries;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Receive(PlanType(), thread, line, b.context());
    });
    insertPlan(QStringLiteral("127.0.0.2"));
    std::vector<std::thread> runs;
    for (int i = 0; i < 3; ++i)
        runs.emplace_back([this] { RunSend(PlanType(), a.context()); });
    for (std::thread &run : runs)
        run.join();
    EXPECT_EQ(deliveries.load(), 1);
    EXPECT_EQ(plan(a, QStringLiteral("sendstate")), QStringLiteral("已发送"));
}

TEST_F(PlanEngineTest, LogDeliveredTwiceIsRefusedAndStaysQueued)
{
    ASSERT_TRUE(
        a.database.exec(QStringLiteral("insert into T_diary (date, department, name, content, MsgID, sendto, sendstate) "
                                       "values ('2026-12-16', '财务', '张三', '写了报告', '', '127.0.0.2', '待发送')")));
    RunSend(DiaryType(), a.context());
    EXPECT_EQ(log(a, QStringLiteral("sendstate")), QStringLiteral("已发送"));
    EXPECT_EQ(log(b, QStringLiteral("content")), QStringLiteral("写了报告"));
    EXPECT_EQ(log(b, QStringLiteral("MsgID")), log(a, QStringLiteral("MsgID")));
    EXPECT_EQ(untimedStatuses(), (QStringList{QStringLiteral(" Sending Work Log..."),
                                              QStringLiteral(" Work Log has been sent successfully!")}));

    // Sent again, B refuses it; the row keeps its address until the user cancels it.
    a.database.exec(QStringLiteral("update T_diary set sendstate='待发送', sendto='127.0.0.2', content='改了'"));
    RunSend(DiaryType(), a.context());
    EXPECT_EQ(log(a, QStringLiteral("sendstate")), QStringLiteral("待发送"));
    EXPECT_EQ(log(a, QStringLiteral("sendto")), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(log(b, QStringLiteral("content")), QStringLiteral("写了报告"));
    EXPECT_EQ(untimedStatuses().last(), QStringLiteral(" No response，send failed!"));
}

namespace {

// What B's workstation got on one connection: the command line and the raw body bytes.
struct Capture {
    std::mutex mutex;
    std::condition_variable kept;
    QStringList lines;
    QList<QByteArray> bodies;

    // B's handler may still read the body after A's send returned: a test waits for it before
    // the capture goes.
    bool waitForConnections(int count)
    {
        std::unique_lock lock(mutex);
        return kept.wait_for(lock, std::chrono::seconds(30), [this, count] { return lines.size() >= count; });
    }
};

// B answers `reply` to `command`, then keeps what follows; with `closeApp` the program starts to
// close as soon as the line has arrived.
void captureOn(Workstation &w, const char *command, const QString &reply, Capture &capture, bool closeApp = false)
{
    w.table.remove(command);
    w.table.add(command, [&capture, reply, closeApp](PeerThread &thread, const QString &line) {
        if (closeApp)
            AppClosing = true;
        thread.writeLine(reply);
        QByteArray body;
        thread.connection().readUntilClose(body, 1 << 20, 5000);
        std::lock_guard lock(capture.mutex);
        capture.lines << line;
        capture.bodies << body;
        capture.kept.notify_all();
    });
}

}  // namespace

TEST_F(PlanEngineTest, LinesAndBodiesAsTheyTravel)
{
    // Lengths are GBK bytes ("完成审计" is 8 of them, 12 in UTF-8); the identity is the sender's
    // "(department)name"; the MsgID given at the connect travels in the first line already.
    Capture capture;
    captureOn(b, "SendPlanCMD", QStringLiteral("RpSendPlan;ret=1"), capture);
    insertPlan(QStringLiteral("127.0.0.2"), QString());
    RunSend(PlanType(), a.context());
    const QString planID = plan(a, QStringLiteral("MsgID"));
    ASSERT_FALSE(planID.isEmpty());

    captureOn(b, "SendDiaryCMD", QStringLiteral("RpSendDiary;ret=1"), capture);
    ASSERT_TRUE(a.database.exec(
        QStringLiteral("insert into T_diary (date, department, name, content, MsgID, sendto, sendstate) "
                       "values ('2026-12-16', '财务', '张三', '写了报告', 'd7', '127.0.0.2', '待发送')")));
    RunSend(DiaryType(), a.context());

    std::lock_guard lock(capture.mutex);
    EXPECT_EQ(capture.lines,
              (QStringList{QStringLiteral("SendPlanCMD;(财务)张三;年度计划;2026-12-01;2026-12-31;财务;张三;8;4;") + planID,
                           QStringLiteral("SendDiaryCMD;(财务)张三;2026-12-16;财务;张三;8;d7")}));
    EXPECT_EQ(capture.bodies, (QList<QByteArray>{ansi::encode(QStringLiteral("完成审计顺利")),
                                                 ansi::encode(QStringLiteral("写了报告"))}));
    EXPECT_EQ(plan(a, QStringLiteral("sendstate")), QStringLiteral("已发送"));
    EXPECT_EQ(log(a, QStringLiteral("sendstate")), QStringLiteral("已发送"));
}

TEST_F(PlanEngineTest, ClosingProgramKeepsTheUntriedAddressesFirst)
{
    // 127.0.0.4 is missed, B is served and the program starts closing meanwhile: C is never
    // tried and leads the new list, the missed address follows.
    Capture capture;
    captureOn(b, "SendPlanCMD", QStringLiteral("RpSendPlan;ret=1"), capture, true);
    insertPlan(QStringLiteral("127.0.0.4;127.0.0.2;127.0.0.3"));
    RunSend(PlanType(), a.context());
    AppClosing = false;
    EXPECT_EQ(plan(a, QStringLiteral("sendto")), QStringLiteral("127.0.0.3;127.0.0.4"));
    EXPECT_EQ(plan(a, QStringLiteral("sendstate")), QStringLiteral("待发送"));
    EXPECT_EQ(plan(c, QStringLiteral("id")), QStringLiteral("<none>"));
    EXPECT_TRUE(capture.waitForConnections(1));
}
