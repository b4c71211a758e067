// The record page pattern, the report form and the overtime/leave page and dialog on a real main
// window over a real database file. The recipient chooser and the password prompt are answered
// by the test; send runs go to a port nobody listens on.

#include "RecordsUiFixture.h"

#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/TDataM.h"
#include "client/core/forms/Startup.h"
#include "client/core/forms/TfrmFriend.h"
#include "client/core/forms/TfrmValidate.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/Counters.h"
#include "client/exchange/forms/Notifications.h"
#include "client/records/Leave.h"
#include "client/records/RecordEngine.h"
#include "client/records/forms/InstallRecords.h"
#include "client/records/forms/LeavePage.h"
#include "client/records/forms/RecordChoosers.h"
#include "client/records/forms/StatisticsReport.h"
#include "client/records/forms/TfrmLeave.h"
#include "client/records/forms/TfrmPrints.h"
#include "platform/locale/Locale.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using records_ui::RecipientChoice;
using namespace records_ui_test;

namespace {

// One row for addRow(). The first six fields are given by each caller; the rest default to null
// strings, so addStandardRows() can leave them out.
struct LeaveRow {
    QString kind;
    QString department;
    QString name;
    QString date;
    // Kept as text and turned into a number by addRow(); text that is not a number would be stored
    // as 0.
    QString days;
    QString state;
    // The values used here are "新" for an unread arrival, a single space once it has been read,
    // the "待…" states for rows waiting to go out, and "已发送" for sent ones.
    QString sendstate = {};
    QString msgid = {};
    QString checker = {};
    QString replyto = {};
};

}  // namespace

// Most tests follow one pattern: put rows into T_leave, open the page with Image30Click(),
// register an answer for the next modal dialog, press a button, then compare the table with the
// expected rows. After a press that starts a send run, the test waits for the threads before it
// reads the table. The order matters, since a dialog blocks the press until its answer closes it.
class RecordsUiTest : public QObject, public records_ui_test::RecordsUiFixture {
    Q_OBJECT
private slots:
    void init()
    {
        setUpRecords();
        // The fixture makes the page during setUpRecords(), so the pointer is taken afresh for
        // each test.
        page = leavePage;
        QVERIFY(page);
    }

    void cleanup() { tearDownRecords(); }

    void launchEntryOpensThePage()
    {
        // isVisible() is true only when the parent windows are shown too, so the visibility checks
        // below need the main window on screen.
        frame->show();
        auto *image = launchEntry<QToolButton>("leftPanel6", "Image30");
        auto *label = launchEntry<QLabel>("leftPanel6", "Label84");
        QVERIFY(image && label);
        QCOMPARE(label->text(), QStringLiteral("Overtime/Leave"));
        QCOMPARE(image->accessibleName(), QStringLiteral("Image30"));
        // The filter is changed before the page is opened, so the checks after the click prove
        // that opening resets it: the box is cleared and the date goes back to today.
        control<QCheckBox>("LeaveFromCheck")->setChecked(true);
        control<QDateEdit>("LeaveFromDate")->setDate(QDate(2020, 1, 1));
        image->click();
        QVERIFY(frame->page(QStringLiteral("Panel19"))->isVisible());
        QVERIFY(DataM->TLeaveQuery.Active());
        QVERIFY(!control<QCheckBox>("LeaveFromCheck")->isChecked());
        QCOMPARE(control<QDateEdit>("LeaveFromDate")->date(), QDate::currentDate());
        // A filter list stays disabled until its check box is ticked. The state list already holds
        // "Request approval" at this point, which the title click test relies on.
        QVERIFY(!control<QComboBox>("LeaveDepartmentList")->isEnabled());
        QCOMPARE(control<QComboBox>("LeaveStateList")->currentText(), QStringLiteral("Request approval"));
        QCOMPARE(control<QLabel>("Label215")->text(), QStringLiteral("0 received,   0 in the queue"));
        QVERIFY(messages.isEmpty());

        // The notification panel's label reaches the page through the same opener.
        frame->ShowPage(frame->page(QStringLiteral("Panel1")));
        // Another page was brought forward just before, so the visibility checked next can only
        // come from this call.
        frame->OpenPage(QStringLiteral("Panel19"));
        QVERIFY(frame->page(QStringLiteral("Panel19"))->isVisible());

        DataM->TLeaveQuery.Close();
        // The table does not exist, so the query cannot open. The page must report that once and
        // still come to the front.
        DataM->TLeaveQuery.setSQL(QStringLiteral("select * from no_such_table"));
        page->Image30Click();
        QCOMPARE(messages, QStringList{QStringLiteral("Database connection failure!")});
        QVERIFY(frame->page(QStringLiteral("Panel19"))->isVisible());
    }

    // Each row names the filter values, with an empty string for "not ticked", then the exact
    // statement the page must build and the dates it must find. Conditions appear in a fixed
    // order: department, name, state, start date, end date.
    void filterStatement_data()
    {
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("dates");

        // Rows come newest id first, so the expected dates follow the reverse of the insertion
        // order in addStandardRows(), not the calendar: 2026-03-05 stands before 2026-03-10.
        const QString base = QStringLiteral("select top 100 * from t_leave where 1=1");
        QTest::newRow("nothing ticked") << QString() << QString() << QString() << QString() << QString()
                                        << base + QStringLiteral(" order by id desc")
                                        << QStringList{"2026-05-01", "2026-04-20", "2026-04-01",
                                                       "2026-03-05", "2026-03-10", "2026-03-02"};
        // Three rows belong to this department. The one of 2026-04-20 lies after the end date,
        // which leaves two.
        QTest::newRow("department and date range")
            << QStringLiteral("财务") << QString() << QString() << QStringLiteral("2026-03-01")
            << QStringLiteral("2026-03-31")
            << base
                   + QStringLiteral(" and department=:department and cdate([date])>= cdate(:fromdate)"
                                    " and cdate([date])<= cdate(:todate) order by id desc")
            << QStringList{"2026-03-10", "2026-03-02"};
        // The chosen state travels as parameter :p0, unlike the department and name, which have
        // parameters of their own name.
        QTest::newRow("state") << QString() << QString() << QStringLiteral("Signed") << QString() << QString()
                               << base + QStringLiteral(" and [state]=:p0 order by id desc")
                               << QStringList{"2026-05-01", "2026-03-05", "2026-03-02"};
        // The other row of 李四, 2026-03-05, fails twice: it is signed, and it lies before the start
        // date. Without an end date no :todate condition is added.
        QTest::newRow("name, state and a start date")
            << QString() << QStringLiteral("李四") << QStringLiteral("Request approval") << QStringLiteral("2026-03-15")
            << QString()
            << base
                   + QStringLiteral(" and name=:name and [state]=:p0 and cdate([date])>= cdate(:fromdate)"
                                    " order by id desc")
            << QStringList{"2026-04-01"};
        // The department is a bound parameter and not part of the statement text, so the
        // apostrophe cannot end a string literal early.
        QTest::newRow("a department with a quote")
            << QStringLiteral("O'Brien") << QString() << QString() << QString() << QString()
            << base + QStringLiteral(" and department=:department order by id desc") << QStringList{"2026-05-01"};
    }

    void filterStatement()
    {
        QFETCH(QString, department);
        QFETCH(QString, name);
        QFETCH(QString, state);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, sql);
        QFETCH(QStringList, dates);
        // The rows are stored before the page opens, so its first reading already finds them.
        addStandardRows();
        page->Image30Click();

        // Ticks one filter and picks its value; an empty value leaves the filter alone. If the
        // list lacks the value, findText() gives -1, the current text becomes empty and the
        // comparison fails. A failing check returns from the lambda only, not from the test.
        auto tick = [this](const char *check, const char *list, const QString &value) {
            if (value.isEmpty())
                return;
            control<QCheckBox>(check)->click();
            auto *box = control<QComboBox>(list);
            QVERIFY(box->isEnabled());
            box->setCurrentIndex(box->findText(value));
            QCOMPARE(box->currentText(), value);
        };
        tick("CheckBox9", "LeaveDepartmentList", department);
        tick("CheckBox10", "LeaveNameList", name);
        tick("CheckBox11", "LeaveStateList", state);
        // The same for a date limit. The parsed date is dereferenced without a check, so the
        // values in the data table must be dates that StrToDate() accepts.
        auto date = [this](const char *check, const char *picker, const QString &value) {
            if (value.isEmpty())
                return;
            control<QCheckBox>(check)->setChecked(true);
            control<QDateEdit>(picker)->setDate(*locale_fmt::StrToDate(value));
        };
        date("LeaveFromCheck", "LeaveFromDate", from);
        date("LeaveToCheck", "LeaveToDate", to);

        page->button(QStringLiteral("Button162"))->click();
        // The whole statement is compared, so a change of spacing or of the order of the
        // conditions fails here even when the rows found are the same.
        QCOMPARE(DataM->TLeaveQuery.SQL(), sql);
        QVERIFY2(DataM->TLeaveQuery.Active(), qPrintable(DataM->TLeaveQuery.lastError()));
        QCOMPARE(gridColumn(3), dates);
        QVERIFY(DataM->TLeaveQuery.canModify());  // the rows found can still be opened and edited

        // The second button drops the conditions, and all six rows return although the filter
        // boxes were not cleared by the test.
        page->button(QStringLiteral("Button163"))->click();
        QCOMPARE(DataM->TLeaveQuery.SQL(), QStringLiteral("select top 100 * from t_leave order by id desc"));
        QCOMPARE(gridColumn(3).size(), 6);
    }

    void titleClickSortsTheFirstRowsOfTheWholeTable()
    {
        addStandardRows();
        page->Image30Click();
        // Ticking the box is enough, because the state list already stands at "Request approval".
        control<QCheckBox>("CheckBox11")->click();
        page->Button162Click();
        QCOMPARE(gridColumn(3).size(), 2);  // "Request approval" rows only

        QHeaderView *titles = page->grid()->horizontalHeader();
        // Emits the signal that a click on the header would send. Sorting starts from the whole
        // table, so the filter set above is gone and six rows come back instead of two.
        emit titles->sectionClicked(3);  // "Date"
        QCOMPARE(DataM->TLeaveQuery.SQL(), QStringLiteral("select top 100 * from t_leave order by [date] asc"));
        QCOMPARE(gridColumn(3),
                 (QStringList{"2026-03-02", "2026-03-05", "2026-03-10", "2026-04-01", "2026-04-20", "2026-05-01"}));
        // A second click on the same title turns the order round.
        emit titles->sectionClicked(3);
        QCOMPARE(DataM->TLeaveQuery.SQL(), QStringLiteral("select top 100 * from t_leave order by [date] desc"));
        QCOMPARE(gridColumn(3).first(), QStringLiteral("2026-05-01"));
        QVERIFY(DataM->TLeaveQuery.canModify());
    }

    // The page's widgets wait for its first opening, while its counter label can be looked up
    // before: a count made before the opening is what the opened page shows, on that label.
    void aCountBeforeTheFirstOpeningStaysOnThePage()
    {
        QWidget *panel = frame->page(QStringLiteral("Panel19"));
        // A missing table view shows that the page has not built its widgets yet.
        QVERIFY(!panel->findChild<QTableView *>());
        addRow({QStringLiteral("Leave"), QStringLiteral("销售"), QStringLiteral("李四"), QStringLiteral("2026-03-05"),
                QStringLiteral("1"), QStringLiteral("Request approval"), QStringLiteral("新")});
        UpdateLeaveCounter();
        auto *windows = frame->findChild<NotificationWindows *>();
        // The label is looked up through the notification windows by the counter's table. It must
        // already sit inside the panel, though the page around it has not been built.
        QLabel *counter = windows->pageCounterLabel(counterTable(Counter::Leave));
        QVERIFY(counter && panel->isAncestorOf(counter));
        QCOMPARE(counter->text(), QStringLiteral("1 received,   0 in the queue"));
        QVERIFY(!panel->findChild<QTableView *>());

        frame->show();
        page->Image30Click();
        QVERIFY(panel->findChild<QTableView *>(QStringLiteral("DBGrid18")));
        // This compares pointers: the opened page has to take over the existing label. A new label
        // of the same name would lose the count made before.
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("Label215")), counter);
        QVERIFY(counter->isVisible());
        QCOMPARE(counter->text(), QStringLiteral("1 received,   0 in the queue"));
    }

    void openingAnArrivalMarksItReadOnce()
    {
        addRow({QStringLiteral("Leave"), QStringLiteral("销售"), QStringLiteral("李四"), QStringLiteral("2026-03-05"),
                QStringLiteral("1"), QStringLiteral("Request approval"), QStringLiteral("新")});
        // Ids grow with each insert and the page lists the newest first. So grid row 0 is the
        // queued row added last, row 1 this overtime and row 2 the leave added first.
        addRow({QStringLiteral("Overtime"), QStringLiteral("销售"), QStringLiteral("李四"), QStringLiteral("2026-03-06"),
                QStringLiteral("1"), QStringLiteral("Request approval"), QStringLiteral("新")});
        addRow({QStringLiteral("Leave"), MyDepartment, Me, QStringLiteral("2026-03-07"), QStringLiteral("1"),
                QStringLiteral("--"), QStringLiteral("待发送"), QStringLiteral("m1"), QString(), QStringLiteral("")});
        page->Image30Click();
        UpdateLeaveCounter();
        QLabel *counter = control<QLabel>("Label215");
        QCOMPARE(counter->text(), QStringLiteral("2 received,   1 in the queue"));

        // The newest row is the queued one: opening it changes nothing.
        QVERIFY(closeNextDialog());
        // No row was selected by the test, so the dialog opens on the first row, the queued one.
        page->Button274Click();
        QVERIFY(dialogSeen);
        QCOMPARE(sendstates(), (QStringList{"待发送", "新", "新"}));

        selectRow(1);
        QVERIFY(closeNextDialog());
        page->DBGrid18DblClick();
        QVERIFY(dialogSeen);
        // Only the opened row loses its "新", and a single space takes its place. The other arrival
        // stays unread.
        QCOMPARE(sendstates(), (QStringList{"待发送", " ", "新"}));
        // The label follows without a call to UpdateLeaveCounter() from the test, so opening the
        // row has to refresh it.
        QCOMPARE(counter->text(), QStringLiteral("1 received,   1 in the queue"));

        // A row already read stays read.
        selectRow(1);
        QVERIFY(closeNextDialog());
        page->Button274Click();
        QCOMPARE(sendstates(), (QStringList{"待发送", " ", "新"}));
    }

    void deleteAndClearNeedThePassword()
    {
        addStandardRows();
        page->Image30Click();
        // Rows 0 and 2 are selected with a gap between them, to show that deletion takes the
        // selected rows and not a range.
        QItemSelectionModel *selection = page->grid()->selectionModel();
        selection->select(page->grid()->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(page->grid()->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

        // Both buttons ask for the password, Button271 to delete the selected rows and Button270
        // to clear the table. The prompt is answered as wrong, so each counts as asked and nothing
        // is removed.
        page->button(QStringLiteral("Button271"))->click();
        page->button(QStringLiteral("Button270"))->click();
        QCOMPARE(prompts, 2);
        QCOMPARE(rowCount(), 6);

        passwordRight = true;
        // The refused attempts must have left the selection alone, since the test does not select
        // again. Rows 0 and 2, dated 2026-05-01 and 2026-04-01, go, and the other four keep their
        // order.
        page->button(QStringLiteral("Button271"))->click();
        QCOMPARE(rowCount(), 4);
        QCOMPARE(gridColumn(3), (QStringList{"2026-04-20", "2026-03-05", "2026-03-10", "2026-03-02"}));

        page->button(QStringLiteral("Button270"))->click();
        QCOMPARE(prompts, 4);
        QCOMPARE(rowCount(), 0);
        // Clearing leaves the query open on an empty table, so the page stays usable.
        QVERIFY(DataM->TLeaveQuery.Active());
        QCOMPARE(page->grid()->model()->rowCount(), 0);

        // An empty grid opens nothing.
        bool opened = true;
        // The flag starts as true on purpose: registering the handler resets it, and it becomes
        // true again only if a dialog appears. The double click must leave it false.
        onNextModal<QDialog>([](QDialog *d) { d->reject(); }, &opened);
        page->DBGrid18DblClick();
        QCoreApplication::processEvents();
        QVERIFY(!opened);
    }

    void staffDialogsAnswerThePage()
    {
        // Replaces the fixture's ready answers with the real password prompt and recipient
        // chooser, so from here on the test has to work both dialogs itself.
        records_ui::UseStaffDialogs();
        CurrentPassword = QStringLiteral("secret");
        addStandardRows();
        page->Image30Click();

        bool seen = false;
        onNextModal<TfrmValidate>(
            [this](TfrmValidate *prompt) {
                // Differs from the password only in its capital letter, so the comparison must
                // respect case. The prompt stays open after the message and is then given up,
                // which keeps all six rows.
                QTest::keyClicks(prompt->Edit1, QStringLiteral("Secret"));
                prompt->Button1->click();
                QCOMPARE(messages, QStringList{QStringLiteral("Password error, please re-enter!")});
                prompt->Button2->click();
            },
            &seen);
        page->button(QStringLiteral("Button270"))->click();
        QVERIFY(seen);
        QCOMPARE(rowCount(), 6);

        // The newest row goes to the second colleague of the directory.
        onNextModal<TfrmFriend>(
            [](TfrmFriend *chooser) {
                // The check on the name ties item 1 to the colleague whose address is expected in
                // the row below.
                QCOMPARE(chooser->ListCheckBox1->item(1)->text(), QStringLiteral("李四"));
                chooser->ListCheckBox1->item(1)->setCheckState(Qt::Checked);
                chooser->Button1->click();
            },
            &seen);
        page->button(QStringLiteral("Button275"))->click();
        QVERIFY(seen);
        QVERIFY(records::WaitForSendThreads(60000));
        // The chooser's answer becomes the address 127.0.0.12. Nobody answers there, so after the
        // run the row still waits to be sent.
        QCOMPARE(database->rows(QStringLiteral("select sendto, sendstate from T_leave where date='2026-05-01'")),
                 QStringList{QStringLiteral("127.0.0.12|待发送")});

        onNextModal<TfrmValidate>(
            [](TfrmValidate *prompt) {
                QTest::keyClicks(prompt->Edit1, QStringLiteral("secret"));
                prompt->Button1->click();
            },
            &seen);
        page->button(QStringLiteral("Button270"))->click();
        QVERIFY(seen);
        QCOMPARE(rowCount(), 0);
    }

    void newApplicationStartsFromTheUser()
    {
        page->Image30Click();
        bool seen = false;
        // The handler runs while the dialog is open inside the click on Button269. It checks the
        // starting values first and only then changes them.
        onNextModal<TfrmLeave>(
            [](TfrmLeave *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Apply"));
                QCOMPARE(d->kindBox->currentText(), QStringLiteral("Leave"));
                QCOMPARE(d->dateEdit->text(), locale_fmt::DateToStr(QDate::currentDate()));
                QCOMPARE(d->dt3->date(), QDate::currentDate());
                QCOMPARE(d->departmentEdit->text(), MyDepartment);
                QCOMPARE(d->nameEdit->text(), Me);
                QCOMPARE(d->stateEdit->text(), QStringLiteral("--"));
                QCOMPARE(d->startEdit->text(), QStringLiteral("08:30:00"));
                QCOMPARE(d->dt1->time(), QTime(8, 30));
                QCOMPARE(d->endEdit->text(), QStringLiteral("17:30:00"));
                QCOMPARE(d->dt2->time(), QTime(17, 30));
                QCOMPARE(d->daysEdit->text(), QStringLiteral("0"));
                QVERIFY(!d->departmentEdit->isEnabled() && !d->nameEdit->isEnabled());
                QTest::keyClicks(d->daysEdit, QStringLiteral("x"));  // not a number: refused
                // The field starts with "0", so it is cleared before typing; otherwise the digits
                // would join it.
                d->daysEdit->clear();
                QTest::keyClicks(d->daysEdit, QStringLiteral("1.5"));
                d->dt2->setTime(QTime(12, 0));
                // The text is four characters longer than allowed. The memo has to cut the end and
                // keep the beginning, which the stored length of 4000 and the first four
                // characters confirm.
                d->reasonMemo->setPlainText(QStringLiteral("家里有事") + QString(TfrmLeave::ReasonMaxLength, u'x'));
                QCOMPARE(d->reasonMemo->toPlainText().size(), TfrmLeave::ReasonMaxLength);
                d->Button9->click();
            },
            &seen);
        page->button(QStringLiteral("Button269"))->click();
        QVERIFY(seen);
        // Reads the row from the database and not from the dialog, so it shows what was saved. The
        // end time is the one set through dt2, the start time is the untouched default, and the
        // send state is empty because the application was only saved.
        const QStringList rows = database->rows(QStringLiteral(
            "select kind, department, name, date, days, startdate, enddate, state, sendstate, length(description),"
            " substr(description, 1, 4) from T_leave"));
        QCOMPARE(rows, QStringList{QStringLiteral("Leave|财务|张三|%1|1.5|08:30:00|12:00:00|--||4000|家里有事")
                                       .arg(locale_fmt::DateToStr(QDate::currentDate()))});
        QCOMPARE(gridColumn(2), QStringList{QStringLiteral("Leave")});
    }

    // "request" and "editable" depend only on whose row it is. "sign" needs an unsigned state, and
    // on the user's own row also one that is not yet requested. "sendTo" is for the user's own
    // rows unless approval is being requested.
    void dialogRules_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("request");
        QTest::addColumn<bool>("sign");
        QTest::addColumn<bool>("sendTo");
        QTest::addColumn<bool>("editable");
        QTest::newRow("own, new") << true << QStringLiteral("--") << true << true << true << true;
        QTest::newRow("own, requested") << true << QStringLiteral("Request approval") << true << false << false << true;
        QTest::newRow("own, signed") << true << QStringLiteral("Signed") << true << false << true << true;
        QTest::newRow("other's, new") << false << QStringLiteral("--") << false << true << false << false;
        QTest::newRow("other's, requested")
            << false << QStringLiteral("Request approval") << false << true << false << false;
        QTest::newRow("other's, signed") << false << QStringLiteral("Signed") << false << false << false << false;
    }

    void dialogRules()
    {
        QFETCH(bool, own);
        QFETCH(QString, state);
        QFETCH(bool, request);
        QFETCH(bool, sign);
        QFETCH(bool, sendTo);
        QFETCH(bool, editable);
        // Same name, other department: not the local user's row either.
        addRow({QStringLiteral("Overtime"), own ? MyDepartment : QStringLiteral("销售"), Me,
                QStringLiteral("2026-03-05"), QStringLiteral("2"), state, QString(), QString(), QString(), QString()});
        // Closed first, so that opening the page reads the table with the row just added.
        DataM->TLeaveQuery.Close();
        page->Image30Click();
        // Changes the stored times behind the open page, including an end time that cannot be
        // parsed. The query is then run again, so the dialog sees them.
        database->exec(QStringLiteral("update T_leave set startdate='09:15:00', enddate='not a time'"));
        DataM->TLeaveQuery.Requery();
        bool seen = false;
        onNextModal<TfrmLeave>(
            [&](TfrmLeave *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Overtime / Leave"));
                QCOMPARE(d->Button1->isEnabled(), request);
                QCOMPARE(d->Button3->isEnabled(), sign);
                QCOMPARE(d->Button4->isEnabled(), sendTo);
                // Saving and closing are possible in all six cases; only the buttons above depend
                // on the owner and the state.
                QVERIFY(d->Button9->isEnabled() && d->Button2->isEnabled());
                for (QWidget *w : std::initializer_list<QWidget *>{d->kindBox, d->dt1, d->dt2, d->dt3})
                    QCOMPARE(w->isEnabled(), editable);
                QCOMPARE(d->reasonMemo->isReadOnly(), !editable);
                QCOMPARE(d->daysEdit->isReadOnly(), !editable);
                QCOMPARE(d->dt3->date(), QDate(2026, 3, 5));
                QCOMPARE(d->dt1->time(), QTime(9, 15));
                QCOMPARE(d->endEdit->text(), QStringLiteral("not a time"));  // shown as stored
                QCOMPARE(d->stateEdit->text(), state);
                d->Button2->click();
            },
            &seen);
        page->Button274Click();
        QVERIFY(seen);
        // Closing without saving writes nothing back, so even the text that is not a time survives
        // unchanged.
        QCOMPARE(database->rows(QStringLiteral("select enddate, sendstate from T_leave")),
                 QStringList{QStringLiteral("not a time|")});
    }

    void requestApprovalNeedsAKind()
    {
        page->Image30Click();
        bool seen = false;
        onNextModal<TfrmLeave>(
            [this](TfrmLeave *d) {
                // The box is editable, so its text can be emptied even though the dialog proposes
                // a kind.
                d->kindBox->setEditText(QString());
                d->Button1->click();
                QCOMPARE(messages, QStringList{QStringLiteral("Please select Apply Kind!")});
                // The missing kind is refused before the recipient chooser is asked, and the
                // dialog stays open for correction. Closing it afterwards drops the new record, so
                // the table remains empty.
                QCOMPARE(choices, 0);
                QVERIFY(d->isVisible());
                d->Button2->click();
            },
            &seen);
        page->Button160Click();
        QVERIFY(seen);
        QCOMPARE(rowCount(), 0);
    }

    void requestApprovalAsksTheApprovers()
    {
        page->Image30Click();
        // The names arrive with a closing semicolon, while the stored checker has none. The two
        // addresses are joined with a semicolon in sendto.
        nextChoice = RecipientChoice{{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")},
                                     QStringLiteral("(销售)李四;(财务)王五;")};
        applyAndPress(QStringLiteral("Button160"), [](TfrmLeave *d) { d->Button1->click(); });
        QCOMPARE(choices, 1);
        QVERIFY(records::WaitForSendThreads(60000));
        // Lets work that the send threads posted to the GUI thread run, so the status text can be
        // compared below without polling.
        QCoreApplication::processEvents();
        const QString firstId = field(QStringLiteral("MsgID"));
        // The identity begins with today's date and must continue after it: a date such as
        // 2026-03-01 alone takes 10 characters.
        QVERIFY(firstId.startsWith(locale_fmt::DateToStr(QDate::currentDate())));
        QVERIFY(firstId.size() > 10);
        // Neither approver answered: both wait for the next run.
        QCOMPARE(database->rows(QStringLiteral("select kind, state, checker, sendto, sendstate from T_leave")),
                 QStringList{
                     QStringLiteral("Overtime|Request approval|(销售)李四;(财务)王五|127.0.0.1;127.0.0.2|待审批")});
        QCOMPARE(frame->statusText(), QStringLiteral("The current user is not online!"));

        // A second request is a new application.
        nextChoice = RecipientChoice{{QStringLiteral("127.0.0.1")}, QStringLiteral("(销售)李四;")};
        // Opens the saved row again and requests once more. The new identity replaces the old one,
        // and the single approver replaces both earlier ones instead of being added to them.
        editAndPress([](TfrmLeave *d) { d->Button1->click(); });
        QVERIFY(records::WaitForSendThreads(60000));
        QVERIFY(field(QStringLiteral("MsgID")) != firstId);
        QCOMPARE(field(QStringLiteral("checker")), QStringLiteral("(销售)李四"));
        QCOMPARE(field(QStringLiteral("sendto")), QStringLiteral("127.0.0.1"));
    }

    void cancelledChooserStartsTheSendRunAndSavesNothing()
    {
        // A row queued with nobody left to reach: the next run marks it sent.
        addRow({QStringLiteral("Leave"), MyDepartment, Me, QStringLiteral("2026-03-01"), QStringLiteral("1"),
                QStringLiteral("--"), QStringLiteral("待发送"), QStringLiteral("m0")});
        page->Image30Click();
        // No nextChoice is set in this test, so the chooser answers as cancelled. It still counts
        // as asked, which is why the counter reaches 3 at the end.
        applyAndPress(QStringLiteral("Button160"), [](TfrmLeave *d) {
            d->reasonMemo->setPlainText(QStringLiteral("typed, then dropped"));
            d->Button1->click();
        });
        QCOMPARE(choices, 1);
        QVERIFY(records::WaitForSendThreads(60000));
        QCoreApplication::processEvents();
        // The typed application never reaches the table. The one row is the queued one, whose
        // empty address leaves nobody to send to, so the run marks it sent.
        QCOMPARE(database->rows(QStringLiteral("select msgid, sendstate from T_leave")),
                 QStringList{QStringLiteral("m0|已发送")});
        // The half-entered record must have been cancelled in the dataset too, not just left out
        // of the table.
        QCOMPARE(DataM->TLeaveQuery.State(), db::DataSetState::Browse);
        QCOMPARE(DataM->TLeaveQuery.RecordCount(), 1);

        // The same from the page's "Send to" and the dialog's: nothing changes, the run starts.
        database->exec(QStringLiteral("update T_leave set sendstate='待发送'"));
        // The row was put back to "待发送" directly in the database, so its return to "已发送" shows
        // that a new run started despite the cancelled chooser.
        page->Button275Click();
        QVERIFY(records::WaitForSendThreads(60000));
        QCOMPARE(field(QStringLiteral("sendstate")), QStringLiteral("已发送"));
        database->exec(QStringLiteral("update T_leave set sendstate='待发送'"));
        // The dialog works on the dataset's current row, so the change made directly in the
        // database is read in before the dialog opens.
        DataM->TLeaveQuery.Requery();
        editAndPress([](TfrmLeave *d) { d->Button4->click(); });
        QVERIFY(records::WaitForSendThreads(60000));
        QCOMPARE(field(QStringLiteral("sendstate")), QStringLiteral("已发送"));
        QCOMPARE(choices, 3);
    }

    // Two ways to send, from the page and from the dialog, each with and without an existing
    // identity. An identity that exists has to be kept, since sending on is not a new application.
    void sendToGivesARecordAnIdentityFirst_data()
    {
        QTest::addColumn<bool>("fromPage");
        QTest::addColumn<QString>("msgid");
        QTest::newRow("page, no MsgID") << true << QString();
        QTest::newRow("page, MsgID kept") << true << QStringLiteral("2026-03-0112345");
        QTest::newRow("dialog, no MsgID") << false << QString();
        QTest::newRow("dialog, MsgID kept") << false << QStringLiteral("2026-03-0112345");
    }

    void sendToGivesARecordAnIdentityFirst()
    {
        QFETCH(bool, fromPage);
        QFETCH(QString, msgid);
        addRow({QStringLiteral("Overtime"), MyDepartment, Me, QStringLiteral("2026-03-01"), QStringLiteral("1"),
                QStringLiteral("Signed"), QString(), msgid, QStringLiteral("(销售)李四")});
        page->Image30Click();
        // The chosen name differs from the checker already stored, so the last check can tell
        // whether it was overwritten.
        nextChoice = RecipientChoice{{QStringLiteral("127.0.0.3")}, QStringLiteral("(财务)王五;")};
        if (fromPage)
            page->button(QStringLiteral("Button275"))->click();
        else
            editAndPress([](TfrmLeave *d) { d->Button4->click(); });
        QCOMPARE(choices, 1);
        QVERIFY(records::WaitForSendThreads(60000));
        const QString id = field(QStringLiteral("MsgID"));
        if (msgid.isEmpty())
            QVERIFY(id.startsWith(locale_fmt::DateToStr(QDate::currentDate())));
        else
            QCOMPARE(id, msgid);
        // Sending on changes only the address and the send state. The state stays signed and the
        // checker stays 李四. The row waits as "待发送", whereas a request for approval waits as "待审批".
        QCOMPARE(database->rows(QStringLiteral("select state, checker, sendto, sendstate from T_leave")),
                 QStringList{QStringLiteral("Signed|(销售)李四|127.0.0.3|待发送")});
    }

    void signingSendsTheSignatureBack()
    {
        // A colleague's request that names the local user as checker. The last value is the reply
        // address, which the signature must take as its destination.
        addRow({QStringLiteral("Leave"), QStringLiteral("销售"), QStringLiteral("李四"), QStringLiteral("2026-03-05"),
                QStringLiteral("1"), QStringLiteral("Request approval"), QStringLiteral("新"), QStringLiteral("m9"),
                SignerIdentity, QStringLiteral("127.0.0.9")});
        page->Image30Click();
        editAndPress([](TfrmLeave *d) {
            QVERIFY(d->Button3->isEnabled());
            d->Button3->click();
        });
        QVERIFY(records::WaitForSendThreads(60000));
        // The applicant was not reached: the signature waits for the next run, and the row, no
        // longer an unread arrival, is not marked read.
        QCOMPARE(database->rows(QStringLiteral("select checked, state, sendto, sendstate from T_leave")),
                 QStringList{QStringLiteral("(财务)张三|Signed|127.0.0.9|待通过")});
    }

    void pagePatternRequestsApproval()
    {
        // A page of another approval type, made from the pattern alone. The type outlives the
        // test: its send run's reopen and counter reach the GUI thread after the test returns.
        static records::RecordType trip;
        trip.table = QStringLiteral("T_evection");
        trip.command = QStringLiteral("SendTrip");
        // Covers each waiting state that starts with "待", so the type needs no list of them.
        trip.pendingCondition = QStringLiteral("sendstate like '待%'");
        QVERIFY(database->exec(QStringLiteral("insert into T_evection (department, name, date, days, state, MsgID)"
                                              " values ('财务', '张三', '2026-03-01', 2, '--', 't1')")));
        // Declared before the descriptor because the button's handler refers to the page, which
        // can only be made from the finished descriptor. The handler captures the pointer by
        // reference and reads it at the click, after it has been set.
        records_ui::RecordPage *trips = nullptr;
        records_ui::PageDescriptor descriptor;
        descriptor.panel = QStringLiteral("Panel20");
        descriptor.title = QStringLiteral("Evection");
        descriptor.type = &trip;
        descriptor.query = &DataM->TEvectionQuery;
        descriptor.source = &DataM->TEvectionDS;
        descriptor.grid = QStringLiteral("TripGrid");
        descriptor.columns = {{QStringLiteral("name"), QStringLiteral("Name")},
                              {QStringLiteral("state"), QStringLiteral("State")}};
        descriptor.buttons = {{QStringLiteral("TripApproval"), QStringLiteral("Request approval"),
                               [&trips] { trips->RequestApproval(); }}};
        trips = new records_ui::RecordPage(*frame, descriptor);
        trips->OpenPage();
        QVERIFY(DataM->TEvectionQuery.Active());

        nextChoice = RecipientChoice{{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")},
                                     QStringLiteral("(销售)李四;(财务)王五;")};
        trips->button(QStringLiteral("TripApproval"))->click();
        QVERIFY(records::WaitForSendThreads(60000));
        // This type sets no state text of its own, so the record's state becomes "待审批" like the
        // send state, where the leave dialog writes "Request approval". The existing identity t1
        // is kept.
        QCOMPARE(database->rows(QStringLiteral("select state, checker, sendto, sendstate, MsgID from T_evection")),
                 QStringList{QStringLiteral("待审批|(销售)李四;(财务)王五|127.0.0.1;127.0.0.2|待审批|t1")});
        // The grid shows the new state without the test reading the query again.
        QCOMPARE(gridOf(*trips, 1), QStringList{QStringLiteral("待审批")});
    }

    void reportCountsWhatThePageShows()
    {
        addStandardRows();
        page->Image30Click();
        // Department and March leave two of the six rows: one overtime of 1 day and one leave of
        // 2.5 days. These are the figures expected below.
        control<QCheckBox>("CheckBox9")->click();
        control<QComboBox>("LeaveDepartmentList")->setCurrentText(MyDepartment);
        control<QCheckBox>("LeaveFromCheck")->setChecked(true);
        control<QDateEdit>("LeaveFromDate")->setDate(QDate(2026, 3, 1));
        control<QCheckBox>("LeaveToCheck")->setChecked(true);
        control<QDateEdit>("LeaveToDate")->setDate(QDate(2026, 3, 31));
        page->Button162Click();

        QTemporaryDir dir;
        const QString previewPdf = dir.filePath(QStringLiteral("preview.pdf"));
        bool seen = false;
        // Registered before the button is pressed, because the preview is modal and the press
        // returns only when the handler has closed it.
        onNextModal<QPrintPreviewDialog>(
            [previewPdf](QPrintPreviewDialog *preview) {
                QCOMPARE(preview->windowTitle(), QStringLiteral("打印"));
                // What the preview would print, onto a PDF file instead.
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(previewPdf);
                // The preview draws whenever this signal is emitted, so emitting it with the
                // test's own printer renders the same report into the file.
                emit preview->paintRequested(&printer);
                preview->reject();
            },
            &seen);
        page->button(QStringLiteral("Button55"))->click();
        QVERIFY(seen);
        records_ui::Report *report = records_ui::frmPrints()->findReport(QStringLiteral("RepLeave"));
        QVERIFY(report);
        QCOMPARE(records_ui::frmPrints()->windowTitle(), QStringLiteral("打印"));
        QCOMPARE(report->title(), QStringLiteral("From 2026-03-01 To 2026-03-31 Overtime / leave statistics"));
        // One overtime, 1 day of overtime, one leave and 2.5 days of leave, in the order of the
        // report's summaries.
        QCOMPARE(figures(*report), (QStringList{"1", "1", "1", "2.5"}));
        const QString text = pdfText(previewPdf);
        for (const char *expected : {"From 2026-03-01 To 2026-03-31 Overtime / leave statistics", "Full Name",
                                     "Start Time", "张三", "财务", "Request approval", "Overtime:", "Leave Days:", "2.5"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // The report must follow the page's filter, so nobody from the other department may appear
        // in it.
        QVERIFY(!text.contains(QStringLiteral("李四")));

        // A second filter replaces every figure, zeros included; no range, no range in the title.
        control<QComboBox>("LeaveDepartmentList")->setCurrentText(QStringLiteral("销售"));
        control<QCheckBox>("CheckBox11")->click();
        control<QComboBox>("LeaveStateList")->setCurrentText(QStringLiteral("Signed"));
        control<QCheckBox>("LeaveFromCheck")->setChecked(false);
        control<QCheckBox>("LeaveToCheck")->setChecked(false);
        page->Button162Click();
        // This time the user saves it from the preview as a PDF file.
        const QString saved = dir.filePath(QStringLiteral("saved"));
        // Answers the file dialog in advance. The name has no extension; the file is looked for
        // with ".pdf" added, so saving has to append it.
        ui::setNextFileName(saved);
        onNextModal<QPrintPreviewDialog>(
            [](QPrintPreviewDialog *preview) {
                auto *save = preview->findChild<QAction *>(QStringLiteral("SaveAsPdf"));
                QVERIFY(save);
                save->trigger();
            },
            &seen);
        page->Button55Click();
        QVERIFY(seen);
        // The report is made once and used again, so old figures and the old title have to be
        // replaced.
        QCOMPARE(report, records_ui::frmPrints()->findReport(QStringLiteral("RepLeave")));
        // Without a date range the first part of the title is empty, and the space that separates
        // it remains.
        QCOMPARE(report->title(), QStringLiteral(" Overtime / leave statistics"));
        // One signed overtime of 2 days is left. No leave matches, so its count is 0, while a sum
        // over no rows has no value and stays empty.
        QCOMPARE(figures(*report), (QStringList{"1", "2", "0", ""}));
        const QString second = pdfText(saved + QStringLiteral(".pdf"));
        for (const char *expected : {"Overtime / leave statistics", "李四", "销售", "Signed", "Leave:"})
            QVERIFY2(second.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(!second.contains(QStringLiteral("张三")));
    }

    void summariesOfNoRowsAndOfAFailedStatement()
    {
        using records_ui::ReportSummary;
        records_ui::ReportDescriptor descriptor;
        // A count, a plain sum, and a sum with its own condition and number mask. The condition
        // uses :kind, the same parameter the page's statement has, so both take their value from
        // one binding.
        descriptor.summaries = {
            {QStringLiteral("Count:"), ReportSummary::Kind::Count, {}, {}, {}, {}},
            {QStringLiteral("Sum:"), ReportSummary::Kind::Sum, QStringLiteral("days"), QStringLiteral("s"), {}, {}},
            {QStringLiteral("Money:"), ReportSummary::Kind::Sum, QStringLiteral("days"), QStringLiteral("s"),
             QStringLiteral("kind=:kind"), QStringLiteral("#,##0.00")},
        };
        // This query is never opened here. It only supplies the statement and the bound value that
        // the summaries are computed with.
        db::Query page(database->connection, QStringLiteral("select * from t_leave where kind=:kind"));
        page.bind(QStringLiteral("kind"), QStringLiteral("Overtime"));
        QStringList figures;
        records_ui::ComputeSummaries(descriptor, database->connection, page.SQL(), page, figures);
        // On an empty table the count is 0 and the plain sum is empty, but the masked sum is
        // formatted as zero: "0.00".
        QCOMPARE(figures, (QStringList{"0", "", "0.00"}));

        addStandardRows();
        records_ui::ComputeSummaries(descriptor, database->connection, page.SQL(), page, figures);
        // The three overtime rows have 1, 2 and 0.5 days, together 3.5. The mask turns the same
        // sum into "3.50".
        QCOMPARE(figures, (QStringList{"3", "3.5", "3.50"}));

        // When the statement fails, the list passed in has to keep its earlier figures, not be
        // cleared or partly filled.
        records_ui::ComputeSummaries(descriptor, database->connection, QStringLiteral("select * from no_such_table"),
                                     page, figures);
        QCOMPARE(figures, (QStringList{"3", "3.5", "3.50"}));
    }

    void formatFloat_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // The mask has four places after its comma, yet digits are still grouped in threes; the
        // fraction .4 is rounded away.
        QTest::newRow("thousands, no decimals") << QStringLiteral("#,###0") << 1234567.4 << QStringLiteral("1,234,567");
        QTest::newRow("thousands, two decimals") << QStringLiteral("#,##0.00") << 1234.5 << QStringLiteral("1,234.50");
        QTest::newRow("small amount") << QStringLiteral("#,###0.00") << 12.0 << QStringLiteral("12.00");
        // The sign stays in front of the grouped digits, and the third decimal rounds the amount
        // from .567 to .57.
        QTest::newRow("negative, rounded") << QStringLiteral("#,##0.00") << -1234.567 << QStringLiteral("-1,234.57");
        QTest::newRow("zero") << QStringLiteral("0") << 0.0 << QStringLiteral("0");
        QTest::newRow("zero, decimals") << QStringLiteral("0.00") << 0.0 << QStringLiteral("0.00");
        // A "#" place shows nothing for a missing digit, while the final "0" forces one, so zero
        // is printed as a single digit.
        QTest::newRow("zero, long mask") << QStringLiteral("#,###,##0") << 0.0 << QStringLiteral("0");
        // Decimals marked "#" appear only when needed: 2.5 does not become 2.50.
        QTest::newRow("optional decimals") << QStringLiteral("0.##") << 2.5 << QStringLiteral("2.5");
        // Rounding comes before grouping. 999.5 gains a digit, and the separator has to appear
        // with it.
        QTest::newRow("rounded up") << QStringLiteral("#,##0") << 999.5 << QStringLiteral("1,000");
    }

    void formatFloat()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(records_ui::FormatFloat(mask, value), text);
    }

private:
    // Inserts one application with fixed working hours and with checked, description and sendto
    // empty. So a row is stored without an address, whatever its send state. The dataset is not
    // told: a page that is already open has to read again.
    void addRow(const LeaveRow &r)
    {
        db::Query q(database->connection,
                    QStringLiteral("insert into T_leave (kind, department, name, date, days, startdate, enddate, state,"
                                   " checker, checked, description, MsgID, Replyto, sendto, sendstate) values"
                                   " (:kind, :department, :name, :date, :days, '08:30:00', '17:30:00', :state,"
                                   " :checker, '', '', :msgid, :replyto, '', :sendstate)"));
        q.bind(QStringLiteral("kind"), r.kind);
        q.bind(QStringLiteral("department"), r.department);
        q.bind(QStringLiteral("name"), r.name);
        q.bind(QStringLiteral("date"), r.date);
        q.bind(QStringLiteral("days"), r.days.toDouble());
        q.bind(QStringLiteral("state"), r.state);
        q.bind(QStringLiteral("checker"), r.checker);
        q.bind(QStringLiteral("msgid"), r.msgid);
        q.bind(QStringLiteral("replyto"), r.replyto);
        q.bind(QStringLiteral("sendstate"), r.sendstate);
        // In a helper a failed check returns from the helper only. Qt Test still records the
        // failure, but the calling test goes on.
        QVERIFY2(q.ExecSQL(), qPrintable(q.lastError()));
    }

    // Six applications of three departments over March to May.
    void addStandardRows()
    {
        // The order of these rows fixes their ids and so many expected lists above. 2026-03-10 is
        // placed before 2026-03-05 on purpose for the tests: id order and date order differ, so a
        // sort by date can be told from the default order.
        const LeaveRow rows[] = {
            {QStringLiteral("Overtime"), MyDepartment, Me, QStringLiteral("2026-03-02"), QStringLiteral("1"),
             QStringLiteral("Signed")},
            {QStringLiteral("Leave"), MyDepartment, Me, QStringLiteral("2026-03-10"), QStringLiteral("2.5"),
             QStringLiteral("Request approval")},
            {QStringLiteral("Overtime"), QStringLiteral("销售"), QStringLiteral("李四"), QStringLiteral("2026-03-05"),
             QStringLiteral("2"), QStringLiteral("Signed")},
            {QStringLiteral("Leave"), QStringLiteral("销售"), QStringLiteral("李四"), QStringLiteral("2026-04-01"),
             QStringLiteral("1"), QStringLiteral("Request approval")},
            {QStringLiteral("Overtime"), MyDepartment, QStringLiteral("王五"), QStringLiteral("2026-04-20"),
             QStringLiteral("0.5"), QStringLiteral("--")},
            {QStringLiteral("Leave"), QStringLiteral("O'Brien"), QStringLiteral("Pat"), QStringLiteral("2026-05-01"),
             QStringLiteral("3"), QStringLiteral("Signed")},
        };
        for (const LeaveRow &r : rows)
            addRow(r);
    }

    // The texts of one grid column, top to bottom.
    QStringList gridColumn(int column) const { return gridOf(*page, column); }

    // Sorted like the page's default order, so position n here is grid row n while no other
    // sorting is chosen.
    QStringList sendstates() const
    {
        return database->rows(QStringLiteral("select sendstate from T_leave order by id desc"));
    }

    // Counts what is stored in the table, not what the grid shows, so a filter on the page does
    // not change it.
    int rowCount() const { return int(database->rows(QStringLiteral("select id from T_leave")).size()); }

    // Gives the value of the first row found, without an order, so it is meant for tables with one
    // row. With no rows it gives an empty string.
    QString field(const QString &column) const
    {
        const QStringList rows = database->rows(QStringLiteral("select ") + column + QStringLiteral(" from T_leave"));
        return rows.value(0);
    }

    // Follows the order in which the report declares its summaries. Adding or moving one there
    // changes the lists the tests expect.
    QStringList figures(const records_ui::Report &report) const
    {
        QStringList texts;
        for (const auto &summary : report.descriptor().summaries)
            texts << report.figure(summary.caption);
        return texts;
    }

    // Also makes the row the current one, and that is the row "Edit / View" and the double click
    // open.
    void selectRow(int row) { page->grid()->selectRow(row); }

    // Closes the next dialog with "Close"; dialogSeen tells whether one opened.
    bool closeNextDialog()
    {
        dialogSeen = false;
        onNextModal<TfrmLeave>([](TfrmLeave *d) { d->Button2->click(); }, &dialogSeen);
        // Returns before any dialog has opened, so the result says nothing about one; callers
        // check dialogSeen after pressing the button.
        return true;
    }

    // A new application from one of the page's buttons, answered by `press`.
    void applyAndPress(const QString &button, std::function<void(TfrmLeave *)> press)
    {
        bool seen = false;
        // The address of a local flag is handed over. That works because the click below runs the
        // modal dialog to its end before this function returns.
        onNextModal<TfrmLeave>(std::move(press), &seen);
        page->button(button)->click();
        QVERIFY(seen);
    }

    // The current row opened with "Edit / View", answered by `press`.
    void editAndPress(std::function<void(TfrmLeave *)> press)
    {
        bool seen = false;
        onNextModal<TfrmLeave>(std::move(press), &seen);
        // Needs a current row: without one no dialog opens and the check below fails. Freshly
        // opened pages stand on their first row.
        page->Button274Click();
        QVERIFY(seen);
    }

    // Set by init() from the fixture's page and not deleted here.
    LeavePage *page = nullptr;
};

int main(int argc, char **argv)
{
    // Qt needs the application object before the first widget, and the send threads hand their
    // results to the GUI thread, so both are ready before the tests run.
    VelboApplication app(argc, argv);
    gui_thread::init();
    RecordsUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "records_ui_test.moc"
