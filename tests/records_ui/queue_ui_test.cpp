// The send-queue viewer on a real main window over a real database file: what each page lists,
// "Send canceled" and "Send immediately", and how the pages and menus open it.

#include "RecordsUiFixture.h"

#include "client/core/forms/Startup.h"
#include "client/records/Appoint.h"
#include "client/records/Finance.h"
#include "client/records/Leave.h"
#include "client/records/Plan.h"
#include "client/records/Things.h"
#include "client/records/forms/LeavePage.h"
#include "client/records/forms/TfrmQueue.h"
#include "platform/thread/GuiThread.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace records_ui_test;
using records_ui::TfrmQueue;

namespace {

// Reads what the grid displays in column c, top row first. A page without rows gives an empty
// list, so a test can compare it directly with QStringList().
QStringList column(const QTableView *grid, int c)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, c).data().toString();
    return texts;
}

}  // namespace

// Qt Test calls init() before each test slot and cleanup() after it, so the tests share no rows
// and can check exact row lists and counts. Because the Q_OBJECT class lives in a .cpp, the moc
// include at the end of the file has to stay.
class QueueUiTest : public QObject, public RecordsUiFixture {
    Q_OBJECT
private slots:
    void init()
    {
        // Must come first: the inserts below go through the fixture's database.
        setUpRecords();
        // Rows in every pending state, and arrivals; only "待发送" ones are queued for the viewer
        // (meetings: "待发送" and whatever follows it).
        const char *rows[] = {
            "insert into T_leave (department, name, [date], sendto, sendstate) values "
            "('财务','张三','2026-12-01','127.0.0.12','待发送'), ('财务','张三','2026-12-02','127.0.0.13','待发送'),"
            "('财务','张三','2026-12-03','127.0.0.12','待审批'), ('销售','李四','2026-12-04','','新')",
            "insert into T_appoint (subject, todate, totime, sendto, sendstate) values "
            "('周会','2026-12-20','09:00:00','127.0.0.12','待发送 2'), ('月会','2026-12-21','10:00:00','','已发送')",
            "insert into T_use_things (department, name, title, sendto, sendstate) values "
            "('财务','张三','订书机','127.0.0.12','待发送')",
            "insert into T_things (department, name, title, sendto, sendstate) values "
            "('财务','张三','打印纸','127.0.0.12','待发送')",
            "insert into T_finance (title, ondate, kind, sendto, sendstate) values "
            "('差旅','2026-12-05','out','127.0.0.12','待发送'), ('报销','2026-12-06','in','127.0.0.12','待通过')",
        };
        // The statements hold Chinese text in plain char literals, so they are decoded as UTF-8
        // before they run. A failed insert fails init(), and Qt Test then skips the test slot
        // instead of running it on half the rows.
        for (const char *sql : rows)
            QVERIFY2(database->exec(QString::fromUtf8(sql)), qPrintable(database->error()));
    }

    void cleanup() { tearDownRecords(); }

    void pagesListTheRowsWaitingToBeSent()
    {
        TfrmQueue *viewer = nullptr;
        // The handler has to be registered before the click, because the click runs the modal
        // viewer. It only keeps the pointer; the checks below use the viewer after its modal run
        // has ended.
        onNextModal<TfrmQueue>([&](TfrmQueue *shown) { viewer = shown; }, &dialogSeen);
        leavePage->button(QStringLiteral("Button272"))->click();
        QVERIFY(dialogSeen);
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Send Queue"));
        QStringList tabs;
        for (int i = 0; i < viewer->PageControl1->count(); ++i)
            tabs << viewer->PageControl1->tabText(i);
        // Both the order and the captions of the tabs are fixed here. A new page must be added to
        // this list at its place.
        QCOMPARE(tabs,
                 (QStringList{QStringLiteral("Work Plan"), QStringLiteral("Work Log"), QStringLiteral("Attendance"),
                              QStringLiteral("Overtime / Leave"), QStringLiteral("Evection"),
                              QStringLiteral("Expense / Loan"), QStringLiteral("Asset"),
                              QStringLiteral("Office supplies"), QStringLiteral("Meeting"), QStringLiteral("Documents"),
                              QStringLiteral("Employees"), QStringLiteral("Finance"), QStringLiteral("Salary")}));

        // The page of the button that opened it, read as the viewer showed.
        QCOMPARE(viewer->PageControl1->currentIndex(), viewer->pageOf(records::LeaveType()));
        QCOMPARE(viewer->PageControl1->tabText(viewer->pageOf(records::LeaveType())), QStringLiteral("Overtime / Leave"));
        QTableView *leave = viewer->grid(records::LeaveType());
        QCOMPARE(leave->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Apply Date"));
        // Four leave rows were inserted. The one in state "待审批" and the arrival in state "新" are
        // left out, so only the first two dates appear.
        QCOMPARE(column(leave, 0), (QStringList{QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02")}));
        QCOMPARE(column(leave, 3), (QStringList{QStringLiteral("127.0.0.12"), QStringLiteral("127.0.0.13")}));

        // Each page is read when it is chosen.
        struct Expected {
            // A pointer to the function that returns the record type, so the table below can name
            // types and the loop fetches each one through e.type().
            records::RecordType &(*type)();
            const char *tab;
            const char *title;
            int column;
            QStringList texts;
        };
        // The meeting in state "待发送 2" is listed, so a suffix after the state is accepted, while
        // the "已发送" one is not. Of the two finance rows the "待通过" one is missing. No plan was
        // inserted, so that page must be empty but still have its column titles.
        const Expected expected[] = {
            {records::AppointType, "Meeting", "Subject", 0, {QStringLiteral("周会")}},
            {records::UseThingsType, "Office supplies", "Title", 0, {QStringLiteral("订书机")}},
            {records::FinanceType, "Finance", "TItle", 2, {QStringLiteral("差旅")}},
            {records::PlanType, "Work Plan", "Plan Name", 2, {}},
        };
        for (const Expected &e : expected) {
            const int page = viewer->pageOf(e.type());
            // Here the viewer is shown without a modal loop, so the test itself can switch pages
            // and read the grid. Hiding it at the end of the pass gives the next type the same
            // start.
            viewer->show();
            viewer->PageControl1->setCurrentIndex(page);
            QCOMPARE(viewer->PageControl1->tabText(page), QString::fromUtf8(e.tab));
            QTableView *grid = viewer->grid(e.type());
            QCOMPARE(grid->model()->headerData(e.column, Qt::Horizontal).toString(), QString::fromUtf8(e.title));
            QCOMPARE(column(grid, e.column), e.texts);
            viewer->hide();
        }
        QCOMPARE(viewer->PopupMenu1->actions().size(), 2);
        QCOMPARE(viewer->N2->text(), QStringLiteral("Send immediately"));
        QCOMPARE(viewer->N1->text(), QStringLiteral("Send canceled"));
    }

    void sendCanceledGivesUpTheCurrentRowOnly()
    {
        TfrmQueue *viewer = records_ui::frmQueue();
        // The main window is the viewer's Qt parent, so the viewer is destroyed together with it.
        QCOMPARE(viewer->parent(), frame.get());
        viewer->PageControl1->setCurrentIndex(viewer->pageOf(records::LeaveType()));
        viewer->show();
        QTableView *leave = viewer->grid(records::LeaveType());
        // Both rows selected, the second current: only the second is given up.
        leave->selectAll();
        // Setting the current index narrows the selection to that row, which is why selectAll()
        // follows once more. It leaves the current index at row 1.
        leave->setCurrentIndex(leave->model()->index(1, 0));
        leave->selectAll();
        viewer->N1Click();
        // Giving a row up empties its address and marks it "已发送". The other selected row keeps
        // both its address and its state, and so do the two rows that were never on the page.
        QCOMPARE(database->rows(QStringLiteral("select [date], sendto, sendstate from T_leave order by id")),
                 (QStringList{QStringLiteral("2026-12-01|127.0.0.12|待发送"), QStringLiteral("2026-12-02||已发送"),
                              QStringLiteral("2026-12-03|127.0.0.12|待审批"), QStringLiteral("2026-12-04||新")}));
        QCOMPARE(column(leave, 0), QStringList{QStringLiteral("2026-12-01")});
        // The type's counter runs: one left in the leave queue.
        QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>("Label215")->text(), QStringLiteral("1 received,   1 in the queue"),
                                  30000);

        // The page was read again after the first cancel, so its one remaining row is now the one
        // given up.
        viewer->N1Click();
        QCOMPARE(column(leave, 0), QStringList());
        // An empty page is left as it is.
        viewer->N1Click();
        // Two cancels gave two "已发送" rows; the click on the empty page added none.
        QCOMPARE(database->rows(QStringLiteral("select count(*) from T_leave where sendstate='已发送'")),
                 QStringList{QStringLiteral("2")});
        // The counter is refreshed some time after the click, so the label is polled while events
        // are processed. The one received row is the "新" arrival, which canceling does not touch.
        QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>("Label215")->text(), QStringLiteral("1 received,   0 in the queue"),
                                  30000);
        viewer->hide();
    }

    void sendImmediatelyStartsThePagesSendThreads()
    {
        TfrmQueue *viewer = records_ui::frmQueue();
        viewer->PageControl1->setCurrentIndex(viewer->pageOf(records::UseThingsType()));
        viewer->show();
        // The requisition and the purchase go out, and find nobody at their address.
        viewer->N2Click();
        // The send threads have to end before the tables are read, or the checks could see a state
        // from the middle of a run.
        QVERIFY(records::WaitForSendThreads(60000));
        // A row that could not be delivered keeps its state and address, so a later run can try it
        // again.
        QCOMPARE(database->rows(QStringLiteral("select sendstate, sendto from T_use_things")),
                 QStringList{QStringLiteral("待发送|127.0.0.12")});
        // The purchase is in another table than the requisition, yet the same page's command sends
        // it too.
        QCOMPARE(database->rows(QStringLiteral("select sendstate, sendto from T_things")),
                 QStringList{QStringLiteral("待发送|127.0.0.12")});
        // The send run's message reaches the status bar through the event loop, so it is awaited
        // and not read at once.
        QTRY_COMPARE_WITH_TIMEOUT(frame->statusText(), QStringLiteral("The current user is not online!"), 30000);
        // The page is not read again by it.
        QCOMPARE(column(viewer->grid(records::UseThingsType()), 0), QStringList{QStringLiteral("订书机")});
        viewer->hide();
    }

    void menusAndTheTopPanelOpenTheViewer()
    {
        // N159 belongs to the file menu and N160 to the tray icon's menu, as checked after the
        // loop; both carry the same caption.
        for (const char *name : {"N159", "N160"}) {
            QAction *item = frame->findChild<QAction *>(QLatin1String(name));
            QVERIFY2(item, name);
            QCOMPARE(item->text(), QStringLiteral("View the queue"));
            // Registering a handler also clears the flag, so the second item cannot pass on the
            // dialog the first one opened.
            onNextModal<TfrmQueue>([](TfrmQueue *) {}, &dialogSeen);
            item->trigger();
            QVERIFY2(dialogSeen, name);
        }
        QVERIFY(frame->isVisible());  // the tray item shows the window first
        QVERIFY(frame->fileMenu->actions().contains(frame->findChild<QAction *>(QStringLiteral("N159"))));
        QVERIFY(frame->pmPopIcon->actions().contains(frame->findChild<QAction *>(QStringLiteral("N160"))));
        auto *label = control<QLabel>("Label223");
        QVERIFY(label);
        onNextModal<TfrmQueue>([](TfrmQueue *) {}, &dialogSeen);
        // A QLabel has no click() method, so a real mouse click is sent to it.
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(dialogSeen);
    }

    void pumpTicksOnlyAfterTheLogin()
    {
        QCOMPARE(frame->Timer5->interval(), TmainFrm::SendPumpInterval);
        QVERIFY(frame->Timer5->isActive());
        // Before the login a tick sends nothing; after it the queues go out.
        LoggedIn = false;
        // The timer's handler is called directly, so the test does not wait for the interval and
        // decides itself what LoggedIn is at the tick.
        frame->Timer5Timer();
        QCOMPARE(records::RunningSendThreads(), 0);
        LoggedIn = true;
        frame->Timer5Timer();
        // Checked straight after the tick, while the started runs are still at work. The wait that
        // follows lets them finish before cleanup() takes the database down.
        QVERIFY(records::RunningSendThreads() > 0);
        QVERIFY(records::WaitForSendThreads(60000));
        QTRY_COMPARE_WITH_TIMEOUT(frame->statusText(), QStringLiteral("The current user is not online!"), 30000);
    }
};

int main(int argc, char **argv)
{
    // The application object has to exist before any widget is created, and the GUI thread helper
    // is set up before the tests start send threads that report back to it.
    VelboApplication app(argc, argv);
    gui_thread::init();
    QueueUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "queue_ui_test.moc"
