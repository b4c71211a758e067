// The send pump's record steps over two workstations: what a tick starts while runs go on, and
// what a tick over a database with nothing pending leaves behind.

#include "Workstations.h"

#include "../support/SocketTestSupport.h"

#include "client/core/Globals.h"
#include "client/core/SendPump.h"
#include "client/records/Duty.h"
#include "client/records/Evection.h"
#include "client/records/Expense.h"
#include "client/records/RecordPump.h"
#include "platform/net/TcpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

using namespace records;
using records_test::Workstation;

namespace {

std::vector<RecordType *> allTypes()
{
    return {&PlanType(),    &DiaryType(),   &DutyType(),      &LeaveType(),    &EvectionType(),
            &ExpenseType(), &AssetType(),   &UseThingsType(), &ThingsType(),   &AppointType(),
            &DocType(),     &FinanceType(), &PayType(),       &EmployeeType(), &ExamineType()};
}

class SendPumpTest : public records_test::ThreeWorkstations {
protected:
    void SetUp() override
    {
        ThreeWorkstations::SetUp();
        FillRecordPumpSteps(pump);
        // Every type's counter, counted.
        SetContextProvider([this] {
            RecordContext context = a.context();
            context.count = [this](const RecordType &type) {
                std::lock_guard lock(countMutex);
                ++counts[type.table];
            };
            return context;
        });
        LoggedIn = true;
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForSendThreads(30000));
        SetContextProvider(nullptr);
        LoggedIn = false;
    }
    std::map<QString, int> counterRuns()
    {
        std::lock_guard lock(countMutex);
        return counts;
    }
    void insert(const QString &table, const QString &sendstate, const QString &sendto = QStringLiteral("127.0.0.2"))
    {
        ASSERT_TRUE(a.database.exec(
            QStringLiteral("insert into %1 (sendstate, sendto) values ('%2', '%3')").arg(table, sendstate, sendto)))
            << a.database.error().toStdString();
    }
    QStringList snapshot()
    {
        QStringList all;
        for (RecordType *type : allTypes())
            all << type->table
                << a.database.rows(QStringLiteral("select * from ") + type->table + QStringLiteral(" order by id"));
        return all;
    }

    SendPump pump;
    std::mutex countMutex;
    std::map<QString, int> counts;
};

}  // namespace

TEST_F(SendPumpTest, NothingPendingChangesNothingButTheCounters)
{
    // Every table holds rows that were sent, arrived or were opened, all naming B's address.
    for (RecordType *type : allTypes()) {
        for (const QString &state : {QStringLiteral("已发送"), QStringLiteral("新"), QStringLiteral(" ")})
            insert(type->table, state);
    }
    std::atomic<int> connections{0};
    net::TcpServer listener([&](net::TcpConnection &) { ++connections; }, {});
    ASSERT_TRUE(listener.start(0));
    a.ports[b.ip] = listener.port();
    const QStringList before = snapshot();

    // Before the login has succeeded a tick starts nothing.
    LoggedIn = false;
    pump.tick();
    EXPECT_EQ(RunningSendThreads(), 0);
    LoggedIn = true;

    pump.tick();
    ASSERT_TRUE(WaitForSendThreads(30000));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(connections, 0);
    std::map<QString, int> once;
    for (RecordType *type : allTypes())
        once[type->table] = 1;
    EXPECT_EQ(counterRuns(), once);
    listener.stop();
}

TEST_F(SendPumpTest, TickWhileARunGoesStartsNoSecondOfItsType)
{
    // B holds every leave and plan it is offered until the test lets it go on.
    std::mutex m;
    std::condition_variable changed;
    std::map<QByteArray, int> entered;
    bool release = false;
    for (RecordType *type : {&LeaveType(), &PlanType()}) {
        const QByteArray word = type->command.toLatin1();
        b.table.remove(word);
        b.table.add(word, [&, type, word](PeerThread &thread, const QString &line) {
            {
                std::unique_lock lock(m);
                ++entered[word];
                changed.notify_all();
                changed.wait(lock, [&] { return release; });
            }
            Receive(*type, thread, line, b.context());
        });
    }
    auto enteredCount = [&](const char *word) {
        std::lock_guard lock(m);
        return entered[word];
    };
    insert(QStringLiteral("T_leave"), QStringLiteral("待发送"));
    insert(QStringLiteral("T_Plan"), QStringLiteral("待发送"));
    a.database.exec(QStringLiteral("update T_leave set name='张三', department='财务', MsgID='L1'"));
    a.database.exec(QStringLiteral("update T_Plan set name='张三', department='财务', planname='P1'"));

    pump.tick();
    ASSERT_TRUE(
        socket_test::waitUntil([&] { return enteredCount("SendLeave") == 1 && enteredCount("SendPlanCMD") == 1; }));
    // The runs of the other types find nothing and end; the held leave and plan runs go on.
    ASSERT_TRUE(socket_test::waitUntil([] { return RunningSendThreads() == 2; }));

    // Queued while both runs are held: the plan gets a run of its own, the leave does not.
    insert(QStringLiteral("T_leave"), QStringLiteral("待发送"));
    insert(QStringLiteral("T_Plan"), QStringLiteral("待发送"));
    a.database.exec(QStringLiteral("update T_leave set name='张三', department='财务', MsgID='L2' where MsgID is null"));
    a.database.exec(
        QStringLiteral("update T_Plan set name='张三', department='财务', planname='P2' where planname is null"));
    pump.tick();
    ASSERT_TRUE(socket_test::waitUntil([&] { return enteredCount("SendPlanCMD") == 2; }));
    // A second leave run would be held at B as well and never let the count fall to three.
    EXPECT_TRUE(socket_test::waitUntil([] { return RunningSendThreads() == 3; }));
    EXPECT_EQ(enteredCount("SendLeave"), 1);

    {
        std::lock_guard lock(m);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(WaitForSendThreads(30000));
    // The one leave run took the table once more and delivered the second application too.
    EXPECT_EQ(a.database.rows(QStringLiteral("select sendstate from T_leave")),
              (QStringList{QStringLiteral("已发送"), QStringLiteral("已发送")}));
    EXPECT_EQ(b.database.rows(QStringLiteral("select MsgID from T_leave order by MsgID")),
              (QStringList{QStringLiteral("L1"), QStringLiteral("L2")}));
    EXPECT_EQ(enteredCount("SendLeave"), 2);
}
