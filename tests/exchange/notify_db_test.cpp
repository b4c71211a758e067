// Queue counters and reopen callbacks over the data module on a real database file, with the
// main window's labels and a grid bound to a record query.

#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/TDataM.h"
#include "client/core/forms/Startup.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/Counters.h"
#include "client/exchange/Reopen.h"
#include "client/exchange/forms/Notifications.h"
#include "client/exchange/forms/NotifyLabels.h"
#include "client/exchange/forms/TnotifyFrm.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "tests/exchange/NotifyTestSupport.h"
#include "tests/support/ProgramFolder.h"

#include <QLabel>
#include <QTableView>
#include <QtTest>

#include <map>
#include <memory>

namespace {

// Inserts rows of the given send states into a table.
bool addRows(const QString &table, const QStringList &states)
{
    for (const QString &state : states) {
        db::Query q(DataM->ADOConnection1,
                    QStringLiteral("insert into ") + table + QStringLiteral(" (sendstate) values (:s)"));
        q.bind(QStringLiteral("s"), state);
        if (!q.ExecSQL())
            return false;
    }
    return true;
}

}  // namespace

class NotifyDbTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        resetProgramState();
        folder = std::make_unique<TestProgramFolder>();
        QString error;
        QVERIFY2(folder->open(&error), qPrintable(error));
    }

    void cleanup()
    {
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        QCoreApplication::processEvents();
        frame.reset();
        folder.reset();
        lifecycle::reset();
    }

    void anActivationShowsTheLeaveCounts()
    {
        QVERIFY(addRows(QStringLiteral("T_leave"),
                        {QStringLiteral("新"), QStringLiteral("待发送"), QStringLiteral("新"), QStringLiteral("待审批"),
                         QStringLiteral("待通过"), QStringLiteral("已发送"), QStringLiteral(" ")}));
        makeFrame();
        lifecycle::runActivate();
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        QLabel *page = windows->pageCounterLabel(counterTable(Counter::Leave));
        QTRY_COMPARE_WITH_TIMEOUT(page->text(), QStringLiteral("2 received,   1 in the queue"), 30000);
        QCOMPARE(labelColour(page), QColor(Qt::red));
        QLabel *panel = windows->panelLabel(QStringLiteral("Label194"));
        QLabel *popup = windows->notifyWindow()->label(QStringLiteral("Label194"));
        for (QLabel *label : {panel, popup}) {
            QCOMPARE(label->text(), QStringLiteral("2 Overtime / Leave"));
            QCOMPARE(labelColour(label), QColor(Qt::red));
        }
        // A table with nothing unread shows 0 in blue.
        QLabel *plan = windows->panelLabel(QStringLiteral("LabelTPlan"));
        QCOMPARE(plan->text(), QStringLiteral("0 Work Plan"));
        QCOMPARE(labelColour(plan), QColor(Qt::blue));
    }

    void everyCounterCountsItsOwnTable()
    {
        // Table k gets k unread rows and one queued row, so a routine that counted another
        // table would show another number.
        int k = 1;
        for (const CounterTable &table : counterTables()) {
            QStringList states(k++, QStringLiteral("新"));
            states << QStringLiteral("待发送");
            QVERIFY2(addRows(QString::fromUtf8(table.table), states), table.table);
        }
        // The two tables without a counter.
        QVERIFY(addRows(QStringLiteral("T_things"), {QStringLiteral("新")}));
        QVERIFY(addRows(QStringLiteral("T_Examine"), {QStringLiteral("新")}));
        makeFrame();
        onWorker([] {
            for (const CounterTable &table : counterTables())
                UpdateCounter(table);
        });
        QCoreApplication::processEvents();
        k = 1;
        for (const CounterTable &table : counterTables()) {
            const int received = k++;
            QCOMPARE(windows->pageCounterLabel(table)->text(), counterPageText({received, 1}));
            QCOMPARE(windows->panelLabel(QLatin1String(table.panelLabel))->text(), counterSurfaceText(table, received));
            QCOMPARE(windows->notifyWindow()->label(QLatin1String(table.popupLabel))->text(),
                     counterSurfaceText(table, received));
        }
    }

    void aClosedDatabaseLeavesTheLabelsAsTheyWere()
    {
        QVERIFY(addRows(QStringLiteral("T_leave"), {QStringLiteral("新")}));
        makeFrame();
        UpdateLeaveCounter();
        QLabel *page = windows->pageCounterLabel(counterTable(Counter::Leave));
        QCOMPARE(page->text(), QStringLiteral("1 received,   0 in the queue"));
        QVERIFY(addRows(QStringLiteral("T_leave"), {QStringLiteral("新")}));
        DataM->CloseConnection();
        onWorker([] { UpdateLeaveCounter(); });
        UpdateLeaveCounter();
        QCoreApplication::processEvents();
        QCOMPARE(page->text(), QStringLiteral("1 received,   0 in the queue"));
    }

    void aReopenLeavesARowBeingEditedAlone_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("edit") << false;
        QTest::newRow("insert") << true;
    }

    void aReopenLeavesARowBeingEditedAlone()
    {
        QFETCH(bool, inserting);
        QVERIFY(addRows(QStringLiteral("T_leave"), {QStringLiteral(" ")}));
        db::Query &leave = DataM->TLeaveQuery;
        QTableView grid;
        grid.setModel(&DataM->TLeaveDS);
        QVERIFY(leave.Open());
        QVERIFY(inserting ? leave.Append() : leave.Edit());
        QVERIFY(leave.setValue(QStringLiteral("name"), QStringLiteral("张三")));
        const int row = leave.currentRow();

        // A receive handler stores an arrival and has the grid reopened from its thread.
        QVERIFY(addRows(QStringLiteral("T_leave"), {QStringLiteral("新")}));
        onWorker([] { ReopenDataSets({&TDataM::TLeaveQuery}); });
        QCOMPARE(leave.State(), inserting ? db::DataSetState::Insert : db::DataSetState::Edit);
        QCOMPARE(leave.currentRow(), row);
        QCOMPARE(leave.asText(QStringLiteral("name")), QStringLiteral("张三"));
        QCOMPARE(DataM->TLeaveDS.rowCount(), inserting ? 2 : 1);

        // Once the edit is posted the next refresh shows the arrival, newest first.
        QVERIFY2(leave.Post(), qPrintable(leave.lastError()));
        onWorker([] { ReopenDataSets({&TDataM::TLeaveQuery}); });
        QCOMPARE(leave.State(), db::DataSetState::Browse);
        QCOMPARE(DataM->TLeaveDS.rowCount(), inserting ? 3 : 2);
        leave.First();
        QCOMPARE(leave.asText(QStringLiteral("sendstate")), inserting ? QString() : QStringLiteral("新"));
    }

    void aReopenTouchesOnlyTheDataSetsItIsGiven()
    {
        using List = std::vector<db::Query TDataM::*>;
        const List lists[] = {
            {&TDataM::TPlanQuery},
            {&TDataM::TLeaveQuery},
            {&TDataM::TthingsQuery, &TDataM::TuseThingsQuery},
            {&TDataM::TExamineQuery},
        };
        int index = 0;
        for (const List &list : lists) {
            for (const List &other : lists) {
                for (db::Query TDataM::*q : other)
                    (DataM->*q).Close();
            }
            onWorker([&list] { ReopenDataSets(list); });
            for (db::Query *q : DataM->dataSets()) {
                const bool own = std::find_if(list.begin(), list.end(),
                                              [q](db::Query TDataM::*m) { return &(DataM->*m) == q; })
                                 != list.end();
                if (q->SQL().startsWith(QStringLiteral("select top")) && q != &DataM->TPayInfoQuery)
                    QVERIFY2(q->Active() == own, qPrintable(QString::number(index) + q->SQL()));
            }
            ++index;
        }
    }

    void thingsStopAltogetherWhilePurchasesAreEdited()
    {
        QVERIFY(addRows(QStringLiteral("T_things"), {QStringLiteral(" ")}));
        QVERIFY(DataM->TthingsQuery.Open());
        QVERIFY(DataM->TthingsQuery.Edit());
        onWorker([] { ReopenDataSets({&TDataM::TthingsQuery, &TDataM::TuseThingsQuery}); });
        QVERIFY(!DataM->TuseThingsQuery.Active());
        QCOMPARE(DataM->TthingsQuery.State(), db::DataSetState::Edit);
        // While the requisitions are edited, the purchases are still reopened.
        DataM->TthingsQuery.Cancel();
        QVERIFY(DataM->TuseThingsQuery.Open());
        QVERIFY(DataM->TuseThingsQuery.Append());
        QVERIFY(addRows(QStringLiteral("T_things"), {QStringLiteral("新")}));
        onWorker([] { ReopenDataSets({&TDataM::TthingsQuery, &TDataM::TuseThingsQuery}); });
        QCOMPARE(DataM->TthingsQuery.RecordCount(), 2);
        QCOMPARE(DataM->TuseThingsQuery.State(), db::DataSetState::Insert);
    }

private:
    void makeFrame()
    {
        windows = makeNotifyFrame(frame);
        QVERIFY(windows);
    }

    std::unique_ptr<TestProgramFolder> folder;
    std::unique_ptr<TmainFrm> frame;
    NotificationWindows *windows = nullptr;
};

int main(int argc, char **argv)
{
    VelboApplication app(argc, argv);
    gui_thread::init();
    NotifyDbTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "notify_db_test.moc"
