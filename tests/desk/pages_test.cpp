// The personal pages on a real main window over a real database file: the dialogs and their
// checks, title-click sorting, multi-row delete, the filters, the reminder and appointment
// editing groups, the print forms, and the reminder timer's popup under a fixed clock.

#include "DeskFixture.h"

#include "client/desk/forms/BmpClock.h"
#include "client/desk/forms/OBCalendar.h"
#include "client/desk/forms/PersonalDialogs.h"
#include "client/desk/forms/PersonalReports.h"
#include "client/desk/forms/ReminderTimer.h"
#include "client/desk/forms/Tfrmawoke.h"
#include "platform/db/Query.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>

using namespace desk_test;

namespace {

// Monday, 2026-12-21, 09:30.
const QDateTime Monday = QDateTime(QDate(2026, 12, 21), QTime(9, 30));

// Finds the button by object name at any depth below the root, so passing the main window reaches
// the buttons of whichever pages are already made. A failed QVERIFY2 returns from this helper
// only: the calling test carries on, with the failure recorded under the button's name.
void press(QWidget *root, const char *name)
{
    auto *button = root->findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    button->click();
}

// Takes row positions as the grid shows them at the moment, not database rowids, so the meaning of
// a number depends on the current sorting and filter.
void selectRows(QTableView *grid, const QList<int> &rows)
{
    // The Select flag below adds to what is selected, so the old selection has to go first. The
    // Rows flag widens each column 0 index to its full row.
    grid->clearSelection();
    for (int row : rows)
        grid->selectionModel()->select(grid->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace

// Qt Test runs the private slots in order, with init and cleanup around each test function and
// each data row. The expected dates, day counts and due items follow from the Monday handed to the
// fixture, so changing that constant changes many expected values below.
class DeskPagesTest : public QObject, public DeskFixture {
    Q_OBJECT
private slots:
    void init() { setUpDesk(Monday); }
    void cleanup() { tearDownDesk(); }

    // The pages other than the plan (shown at the start) make their widgets when first opened:
    // once, bound to their page's rows.
    void aPageIsMadeAtItsFirstOpeningOverItsRows()
    {
        // The grid name doubles as the failure text, so a failing case tells which page it was.
        struct Case {
            const char *panel, *grid, *insert;
        };
        const Case cases[] = {
            {"Panel2", "DBGrid2", "insert into workMemo (TITLE, CONTENT, [DATE]) values ('t', 'c', '2026-12-20')"},
            {"Panel3", "DBGrid3", "insert into diary ([DATE], CONTENT) values ('2026-12-20', 'c')"},
            {"Panel4", "DBGrid4", "insert into linkman (NAME) values ('王伟')"},
            {"Panel5", "DBGrid5",
             "insert into awake ([DATE],[TIME],KIND,CONTENT,ENABLE) values "
             "('2026-12-24', '18:00:00', 'Once', 'c', 0)"},
            {"Panel7", "DBGrid7",
             "insert into appointment (LINKMAN, ADATE, [TIME], CONTENT, ENABLE) values "
             "('王伟', '2026-12-24', '14:00:00', 'c', 0)"},
            {"Panel8", "DBGrid8", "insert into links (NAME, LINK, KIND) values ('n', 'http://localhost/', 'Other')"},
        };
        // The rows go in before the main window starts, so that each page finds exactly one row
        // when it opens.
        for (const Case &c : cases)
            exec(QLatin1String(c.insert));
        startFrame();
        for (const Case &c : cases) {
            const QString grid = QLatin1String(c.grid);
            // This check runs inside the loop, after earlier cases have opened their pages, so it
            // also proves that opening one page does not make the widgets of a later one.
            QVERIFY2(frame->findChildren<QTableView *>(grid).isEmpty(), c.grid);
            // The second opening must find the grid of the first one; a page that built its
            // widgets again would give two grids of the same name.
            for (int opening = 0; opening < 2; ++opening) {
                frame->OpenPage(QLatin1String(c.panel));
                const auto grids = frame->findChildren<QTableView *>(grid);
                QCOMPARE(grids.size(), 1);
                // The main window is not shown in this test, so isVisible() would be false for
                // every child. isVisibleTo() asks whether the grid would show if the window did.
                QVERIFY(grids[0]->isVisibleTo(frame.get()));
                QCOMPARE(grids[0]->model()->rowCount(), 1);
            }
        }
        QVERIFY(messages.isEmpty());
    }

    // The plan page is the start page: the creation makes it current and opens its rows, but
    // its widgets wait for the main window's first showing, and are there whole when it shows.
    void theStartPageIsMadeAtTheFirstShowing()
    {
        exec(QStringLiteral("insert into plan (NAME, CONTENT, FROMDATE, TODATE) values "
                            "('p', 'c', '2026-12-20', '2026-12-24')"));
        startFrame();
        QCOMPARE(frame->currentPage(), frame->page(QStringLiteral("Panel1")));
        // The query is already open while the grid is still missing: data and widgets of the start
        // page come at different moments, and code that runs before the first showing may use the
        // query but not the widgets.
        QVERIFY(DataM->planQuery.Active());
        QVERIFY(frame->findChildren<QTableView *>(QStringLiteral("DBGrid1")).isEmpty());
        QVERIFY(!frame->findChild<QWidget *>(QStringLiteral("Button16")));
        frame->show();
        // Waits for the window system to expose the window before the visibility checks.
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        QCOMPARE(frame->currentPage(), frame->page(QStringLiteral("Panel1")));
        const auto grids = frame->findChildren<QTableView *>(QStringLiteral("DBGrid1"));
        QCOMPARE(grids.size(), 1);
        QVERIFY(grids[0]->isVisible());
        QCOMPARE(grids[0]->model()->rowCount(), 1);
        for (const char *name : {"PlanName", "dt1", "Button14", "Button16", "Button19", "printBt", "Button53"}) {
            const QWidget *w = frame->findChild<QWidget *>(QLatin1String(name));
            // The null test comes first, so a missing widget fails with its name instead of
            // crashing the run.
            QVERIFY2(w && w->isVisible(), name);
        }
        QVERIFY(messages.isEmpty());
    }

    // The top panel's calendar and clocks are made at the main window's first showing, once.
    void theCalendarAndTheClocksComeWithTheFirstShowing()
    {
        startFrame();
        QVERIFY(!frame->findChild<TOBCalendar *>());
        QVERIFY(frame->findChildren<TBmpClock *>().isEmpty());
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        const auto calendars = frame->findChildren<TOBCalendar *>();
        QCOMPARE(calendars.size(), 1);
        QVERIFY(calendars[0]->isVisible());
        QCOMPARE(calendars[0]->size(), QSize(251, 161));
        for (const char *name : {"BmpClock1", "BmpClock2"}) {
            const auto clocks = frame->findChildren<TBmpClock *>(QLatin1String(name));
            QCOMPARE(clocks.size(), 1);
            QVERIFY2(clocks[0]->isVisible(), name);
        }
        // A second showing sends the show event again; the calendar must still be the single one
        // made at the first.
        frame->hide();
        frame->show();
        QCOMPARE(frame->findChildren<TOBCalendar *>().size(), 1);
    }

    void planDialogChecksInOrderAndStoresTheLocalAuthor()
    {
        exec(QStringLiteral("insert into plan (NAME, FROMDATE, TODATE, AUTHOR, CONTENT) values "
                            "('old', '2026-12-01', '2026-12-31', '别人', 'x')"));
        startFrame();
        // Makes the page's widgets without showing the main window. Without this call there would
        // be no Button16 or Button17 to press, because the start page otherwise waits for the
        // first showing.
        frame->makePage(QStringLiteral("Panel1"));
        QVERIFY(frame->page(QStringLiteral("Panel1")) && DataM->planQuery.Active());
        // The two calendar dates lie ten days apart, yet 9 is expected. From 09:30 on the 21st to
        // the start of the 31st there are nine whole days and 14.5 hours.
        QCOMPARE(frame->Label148->text(), QStringLiteral("Distance of your Plan's Realize have 9 days"));

        // "Add": today's dates and the local author; the checks stop at the first empty field.
        bool seen = false;
        // The handler has to be registered before the button is pressed: the press opens a modal
        // dialog and comes back only once that has closed, so the steps inside run while the press
        // is still in progress.
        onNextModal<desk_ui::TplanFrm>(
            [this](desk_ui::TplanFrm *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Add Plan"));
                QCOMPARE(d->DBEdit2->text(), QStringLiteral("2026-12-21"));
                QCOMPARE(d->DBEdit3->text(), QStringLiteral("2026-12-21"));
                QCOMPARE(d->DBEdit4->text(), Me);
                QVERIFY(!d->DBEdit4->isEnabled());
                d->DBEdit1->setText(QString());
                // A refused save must leave the dialog open with its row pending, since the
                // following steps go on typing into the same one. Of the three presses, the first
                // fails on the name, the second on the content and the third stores.
                press(d, "Button68");
                d->DBEdit1->setText(QStringLiteral(" "));  // a blank is text
                press(d, "Button68");
                d->DBMemo1->setPlainText(QStringLiteral("计划内容"));
                // Only the end date is moved, so the stored row keeps 2026-12-21 as FROMDATE and
                // gets 2027-01-05 as TODATE.
                d->dt2->setDate(QDate(2027, 1, 5));
                press(d, "Button68");
            },
            &seen);
        press(frame.get(), "Button16");
        // Guards against a dialog that never opened, in which case the checks inside the handler
        // would not have run at all.
        QVERIFY(seen);
        QCOMPARE(messages, (QStringList{QStringLiteral("Plan Name can not be empty!"),
                                        QStringLiteral("Content can not be empty!")}));
        // The new plan is rowid 2 because one row was inserted beforehand. Its name is stored as
        // the single blank that was typed, not trimmed.
        QCOMPARE(rows(QStringLiteral("select NAME, FROMDATE, TODATE, AUTHOR, CONTENT from plan where rowid=2")),
                 QStringList{QStringLiteral(" |2026-12-21|2027-01-05|张三|计划内容")});

        // "Edit" of another author's plan stores the local user as author.
        DataM->planQuery.First();
        onNextModal<desk_ui::TplanFrm>([](desk_ui::TplanFrm *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Edit Plan"));
            QCOMPARE(d->DBEdit1->text(), QStringLiteral("old"));
            press(d, "Button68");
        });
        press(frame.get(), "Button17");
        // Nothing was typed in this edit; saving alone replaces the other author's name.
        QCOMPARE(rows(QStringLiteral("select AUTHOR from plan where rowid=1")), QStringList{Me});

        // Closing by the title bar after typing drops the new plan.
        onNextModal<desk_ui::TplanFrm>([](desk_ui::TplanFrm *d) {
            d->DBEdit1->setText(QStringLiteral("typed"));
            d->DBMemo1->setPlainText(QStringLiteral("typed"));
            d->close();
        });
        press(frame.get(), "Button16");
        // The two rows are the inserted one and the one named with a blank. The Browse state
        // checked next shows that the unfinished insert was cancelled too, not merely left
        // unposted.
        QCOMPARE(rows(QStringLiteral("select count(*) from plan")), QStringList{QStringLiteral("2")});
        QCOMPARE(DataM->planQuery.State(), db::DataSetState::Browse);
    }

    // These dialogs differ from the plan dialog in what closing means: there it drops a new row,
    // here it posts one that was changed. Only the cancel button discards typed text.
    void memoAndDiaryDialogsStoreAChangedRowWhenClosed()
    {
        exec(QStringLiteral(
            "insert into diary ([DATE], WEATHER, HEART, CONTENT) values ('2026-12-20', 'Rain', 'General ', 'gestern')"));
        startFrame();
        pages.memo->Image4Click();
        // Closed untouched: nothing stored; closed after typing: stored without the checks.
        onNextModal<desk_ui::TmemoFrm>([](desk_ui::TmemoFrm *d) { d->close(); });
        press(frame.get(), "Button22");
        onNextModal<desk_ui::TmemoFrm>([](desk_ui::TmemoFrm *d) {
            d->DBMemo1->setPlainText(QStringLiteral("只有内容"));
            d->close();
        });
        press(frame.get(), "Button22");
        // ifnull tells a title that was never set from an empty one: the untouched field is stored
        // as null. The expected date is the machine's current date, not the fixture's Monday that
        // the diary rows below carry.
        QCOMPARE(rows(QStringLiteral("select ifnull(TITLE,'<none>'), CONTENT, [DATE] from workMemo")),
                 QStringList{QStringLiteral("<none>|只有内容|") + QDate::currentDate().toString(Qt::ISODate)});
        // "Cancel" drops what was typed.
        onNextModal<desk_ui::TmemoFrm>([](desk_ui::TmemoFrm *d) {
            d->DBEdit1->setText(QStringLiteral("t"));
            press(d, "Button69");
        });
        press(frame.get(), "Button22");
        QCOMPARE(rows(QStringLiteral("select count(*) from workMemo")), QStringList{QStringLiteral("1")});

        // A diary entry of yesterday, edited and saved, is dated today; a new one starts sunny.
        pages.diary->Image5Click();
        // The entry is saved without any typing, yet its date moves from 2026-12-20 to 2026-12-21,
        // so saving itself sets the date.
        onNextModal<desk_ui::TdiaryFrm>([](desk_ui::TdiaryFrm *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Edit Diary"));
            QCOMPARE(d->DBComboBox1->currentText(), QStringLiteral("Rain"));
            press(d, "Button68");
        });
        press(frame.get(), "Button30");
        onNextModal<desk_ui::TdiaryFrm>([](desk_ui::TdiaryFrm *d) {
            QCOMPARE(d->DBComboBox1->currentText(), QStringLiteral("Sunny"));
            QCOMPARE(d->DBComboBox2->currentText(), QStringLiteral("Very good"));
            // The first press is refused for the empty content and leaves the dialog open; the
            // second stores the entry with the preset weather and mood.
            press(d, "Button68");
            d->DBMemo1->setPlainText(QStringLiteral("今天"));
            press(d, "Button68");
        });
        press(frame.get(), "Button29");
        QCOMPARE(messages, QStringList{QStringLiteral("Content can not be empty!")});
        // The trailing blank of 'General ' must survive the edit: the dialog writes back the
        // stored text as it is.
        QCOMPARE(rows(QStringLiteral("select [DATE], WEATHER, HEART, CONTENT from diary order by rowid")),
                 (QStringList{QStringLiteral("2026-12-21|Rain|General |gestern"),
                              QStringLiteral("2026-12-21|Sunny|Very good|今天")}));
    }

    void titleClicksAlternateOverTheWholeTableAndDeleteTakesTheSelectedRows()
    {
        exec(QStringLiteral("insert into plan (NAME, FROMDATE) values ('b', '2026-12-02'), ('c', '2026-12-20'), "
                            "('a', '2026-12-12'), ('d', '2026-11-02')"));
        startFrame();
        frame->makePage(QStringLiteral("Panel1"));
        auto *grid = control<QTableView>("DBGrid1");
        // The make-date picker ticked on the 2nd also finds no 20th: the dates carry leading zeros.
        pages.plan->dt1.picker->setDate(QDate(2026, 12, 2));
        // The query narrows the grid to one row before the sorting starts, which lets the next
        // check show that a title click drops the filter.
        press(frame.get(), "Button19");
        QCOMPARE(column(grid, 0), QStringList{QStringLiteral("b")});
        // Calls the header's signal directly, which stands for a user's click on the first column
        // title. All four names come back in ascending order although only 'b' was listed before.
        grid->horizontalHeader()->sectionClicked(0);
        QCOMPARE(column(grid, 0),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
        grid->horizontalHeader()->sectionClicked(0);
        QCOMPARE(column(grid, 0),
                 (QStringList{QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));

        // No row selected: Yes deletes nothing; No keeps the selection; Yes deletes it.
        grid->clearSelection();
        // The question is asked even with nothing selected, and the confirmed deletion then takes
        // no row, not even the current one.
        press(frame.get(), "Button18");
        QCOMPARE(DataM->planQuery.RecordCount(), 4);
        // The grid is in descending order here (d, c, b, a), so positions 0 and 2 are 'd' and 'b',
        // leaving 'a' and 'c'. Deleting by position one after the other would go wrong: once 'd'
        // is gone, position 2 holds 'a'.
        selectRows(grid, {0, 2});
        answer = ui::Answer::No;
        press(frame.get(), "Button18");
        QCOMPARE(DataM->planQuery.RecordCount(), 4);
        answer = ui::Answer::Yes;
        press(frame.get(), "Button18");
        QCOMPARE(rows(QStringLiteral("select NAME from plan order by NAME")),
                 (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
        // One question for each press: without a selection, answered No, and answered Yes.
        QCOMPARE(messages.count(QStringLiteral("Are you sure you want to delete it?")), 3);

        // Empty pages say so, each in its own words.
        exec(QStringLiteral("delete from plan"));
        // The rows were deleted by SQL behind the page's back, so this button is pressed before
        // the page is expected to report that it is empty.
        press(frame.get(), "Button97");
        // Drops the three questions so that the final comparison holds nothing but the texts of
        // the empty pages.
        messages.clear();
        press(frame.get(), "Button18");
        pages.appointment->Image8Click();
        // Opening the appointment page starts a new row at once. It is cancelled so that the
        // delete button meets a page without even a pending row.
        DataM->appointQuery.Cancel();
        press(frame.get(), "Button59");
        QCOMPARE(messages,
                 (QStringList{QStringLiteral("No records delete!"), QStringLiteral("There is no record to delete!")}));
    }

    void diaryQueryNeedsBothDates()
    {
        exec(QStringLiteral(
            "insert into diary ([DATE], CONTENT) values ('2026-12-01', 'a'), ('2026-12-10', 'b'), ('2026-12-21', 'c')"));
        startFrame();
        pages.diary->Image5Click();
        pages.diary->dt31.picker->setDate(QDate(2026, 12, 10));
        press(frame.get(), "Button33");
        // The range includes both of its ends: 'b' lies on the first day, the 10th, and 'c' on the
        // 21st, while 'a' of the 1st is left out. The second picker keeps its initial value.
        QCOMPARE(column(control<QTableView>("DBGrid3"), 4), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
        pages.diary->dt32.check->setChecked(false);
        press(frame.get(), "Button33");
        QCOMPARE(messages, QStringList{QStringLiteral("Please select the date range!")});
        // The refused query leaves the previous result in place, still the two rows found before.
        QCOMPARE(DataM->diaryQuery.RecordCount(), 2);
    }

    // Each row below gives the name, address and kind to enter, and the names expected in the
    // order the rows were inserted. The test function runs once per row, each time with a fresh
    // set-up.
    void addressBookQuery_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("found");
        const QStringList all{QStringLiteral("王伟"), QStringLiteral("Ann"), QStringLiteral("小王"),
                              QStringLiteral("Bob")};
        QTest::newRow("nothing typed, All") << QString() << QString() << QStringLiteral("All") << all;
        // The kinds in the list carry a trailing blank while the stored kinds do not, so "All "
        // must work like "All", and "Friend " must find rows stored as 'Friend'.
        QTest::newRow("All from the list") << QString() << QString() << QStringLiteral("All ") << all;
        QTest::newRow("Friend from the list") << QString() << QString() << QStringLiteral("Friend ")
                                              << QStringList{QStringLiteral("王伟"), QStringLiteral("小王")};
        // Bob's stored kind is the word "All" itself. That must not make him match other kinds, so
        // asking for Guest finds Ann alone.
        QTest::newRow("kind All stored") << QString() << QString() << QStringLiteral("Guest")
                                         << QStringList{QStringLiteral("Ann")};
        QTest::newRow("name anywhere") << QStringLiteral("王") << QString() << QStringLiteral("All")
                                       << QStringList{QStringLiteral("王伟"), QStringLiteral("小王")};
        // Lower case "main st" finds '1 Main St' from the middle of the text. Ann's null address
        // and the empty one of 小王 do not match, though both rows are listed when no address is
        // typed.
        QTest::newRow("address, any case")
            << QString() << QStringLiteral("main st") << QStringLiteral("All") << QStringList{QStringLiteral("Bob")};
    }

    void addressBookQuery()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, kind);
        QFETCH(QStringList, found);
        exec(QStringLiteral("insert into linkman (NAME, KIND, ADDR, COMPANY) values "
                            "('王伟', 'Friend', '北京', 'ACME'), ('Ann', 'Guest', NULL, NULL), "
                            "('小王', 'Friend', '', NULL), ('Bob', 'All', '1 Main St', 'X')"));
        startFrame();
        pages.addressBook->Image6Click();
        pages.addressBook->Edit41->setText(name);
        pages.addressBook->Edit42->setText(address);
        // Sets the text rather than picking a list entry, so kinds with and without the trailing
        // blank can both be entered.
        pages.addressBook->ComboBox4->setEditText(kind);
        press(frame.get(), "Button40");
        QCOMPARE(column(control<QTableView>("DBGrid4"), 0), found);
    }

    void contactDialogChecksAndEditOnAnEmptyBookAdds()
    {
        startFrame();
        pages.addressBook->Image6Click();
        // The book has no rows, so there is nothing to edit: the dialog keeps its "Edit" title,
        // but saving inserts a contact.
        onNextModal<desk_ui::TlinkmanFrm>([](desk_ui::TlinkmanFrm *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Edit"));
            press(d, "Button68");
            d->DBEdit1->setText(QStringLiteral("李雷"));
            // The kind is emptied on purpose, so that the second press reaches the kind check
            // after the name has passed.
            d->DBCombo1->setEditText(QString());
            press(d, "Button68");
            d->DBCombo1->setEditText(QStringLiteral("Friend"));
            d->findChild<QLineEdit *>(QStringLiteral("DBEdit4"))->setText(QStringLiteral("lilei@example.com"));
            press(d, "Button68");
        });
        press(frame.get(), "Button37");
        QCOMPARE(messages,
                 (QStringList{QStringLiteral("Name can not be empty!"), QStringLiteral("Kind can not be empty!")}));
        QCOMPARE(rows(QStringLiteral("select NAME, KIND, EMAIL from linkman")),
                 QStringList{QStringLiteral("李雷|Friend|lilei@example.com")});
    }

    void reminderEditKeepsItsDateAndTimeAndSaveChecksTheContent()
    {
        exec(QStringLiteral("insert into awake ([DATE],[TIME],KIND,CONTENT,ENABLE) values "
                            "('2026-12-24','18:00:00','Only a reminder','平安夜',1)"));
        startFrame();
        pages.remind->Image7Click();
        // Merely opening the page leaves the picker on the fixture's day, although the listed
        // reminder is for the 24th. The stored date is loaded only when editing starts.
        QCOMPARE(pages.remind->dt51->date(), Monday.date());
        QCOMPARE(DataM->awakeQuery.State(), db::DataSetState::Browse);
        press(frame.get(), "Button44");
        QCOMPARE(pages.remind->dt51->date(), QDate(2026, 12, 24));
        pages.remind->DBMemo51->setPlainText(QStringLiteral("平安夜晚餐"));
        press(frame.get(), "Button42");
        // The pickers were not touched during the edit, so the stored date and time must come back
        // unchanged along with the new text.
        QCOMPARE(rows(QStringLiteral("select [DATE],[TIME],CONTENT from awake")),
                 QStringList{QStringLiteral("2026-12-24|18:00:00|平安夜晚餐")});

        // A new reminder: the pickers' values, the kind picked and enabled; an empty content is refused.
        press(frame.get(), "Button43");
        // Only the time is set. The date expected below is 2026-12-21, so starting a new reminder
        // must also have moved the date picker back from the 24th of the edit before.
        pages.remind->dt52->setTime(QTime(8, 0));
        press(frame.get(), "Button42");
        QCOMPARE(messages, QStringList{QStringLiteral("Remind Content can not be empty!")});
        pages.remind->DBMemo51->setPlainText(QStringLiteral("早会"));
        // Buttons count from 0, and the one at position 2 stores the kind 'Mon-Fri'.
        pages.remind->DBRadioGroup1->buttons().at(2)->click();
        pages.remind->DBCheckBox2->setChecked(true);
        press(frame.get(), "Button42");
        // The refused save kept the row pending: the second press stores that same reminder as
        // rowid 2, with no extra row from the first try.
        QCOMPARE(rows(QStringLiteral("select [DATE],[TIME],KIND,CONTENT,ENABLE from awake where rowid=2")),
                 QStringList{QStringLiteral("2026-12-21|08:00:00|Mon-Fri|早会|1")});
        QCOMPARE(frame->Label150->text(), QStringLiteral("You have been setup to remind"));
    }

    void appointmentPageStartsANewDisabledAppointmentAndQueriesByBeginning()
    {
        exec(QStringLiteral("insert into linkman (NAME) values ('王伟'), ('小王')"));
        startFrame();
        pages.appointment->Image8Click();
        // Opening the page is enough to begin an insert; no "add" button has been pressed yet.
        QCOMPARE(DataM->appointQuery.State(), db::DataSetState::Insert);
        QVERIFY(!pages.appointment->DBCheckBox1->isChecked());
        QCOMPARE(pages.appointment->DBLookupComboBox1->count(), 2);
        press(frame.get(), "Button60");
        QCOMPARE(messages, QStringList{QStringLiteral("Object can not be empty!")});
        // Emits the combo box's signal for position 1, the second contact, which copies the name
        // into the edit field. The lookup only fills that field, and a name can also be typed
        // there, as done further down.
        pages.appointment->DBLookupComboBox1->activated(1);
        QCOMPARE(pages.appointment->DBEdit71->text(), QStringLiteral("小王"));
        pages.appointment->dt72->setTime(QTime(14, 0));
        pages.appointment->DBCheckBox1->setChecked(true);
        press(frame.get(), "Button60");
        // Starts a second appointment. Its expected values, 09:30:00 and disabled, show that the
        // time and the check box do not carry over from the first one.
        press(frame.get(), "Button57");
        pages.appointment->DBEdit71->setText(QStringLiteral("王伟"));
        press(frame.get(), "Button60");
        QCOMPARE(rows(QStringLiteral("select LINKMAN, ADATE, [TIME], ENABLE from appointment order by rowid")),
                 (QStringList{QStringLiteral("小王|2026-12-21|14:00:00|1"),
                              QStringLiteral("王伟|2026-12-21|09:30:00|0")}));
        // Both appointments count for today, the disabled one included.
        QCOMPARE(frame->Label149->text(), QStringLiteral("Today you have 2 appointments"));
        pages.appointment->Edit71->setText(QStringLiteral("王"));
        press(frame.get(), "Button61");
        // The text must stand at the beginning of the name: 王 finds 王伟 but not 小王, unlike the
        // address book, where it finds both.
        QCOMPARE(column(control<QTableView>("DBGrid7"), 0), QStringList{QStringLiteral("王伟")});
    }

    void printFormsHoldTheRowsOfThePage()
    {
        exec(QStringLiteral("insert into plan (NAME, FROMDATE, TODATE, AUTHOR, CONTENT) values "
                            "('年度计划', '2026-01-01', '2026-12-31', '张三', '第一段'), ('other', '', '', '', 'x')"));
        exec(QStringLiteral("insert into linkman (NAME, NAME2, KIND, EMAIL, MEMO) values "
                            "('伟', '王', 'Friend', 'w@example.com', '老同学')"));
        startFrame();
        frame->makePage(QStringLiteral("Panel1"));
        pages.plan->PlanName->setText(QStringLiteral("年度"));
        // The plan begins on 2026-01-01, so with the date condition ticked for another day the
        // query would not list it. With it off, only the name decides.
        pages.plan->dt1.check->setChecked(false);
        press(frame.get(), "Button19");
        QTemporaryDir dir;
        const QString planPdf = dir.filePath(QStringLiteral("plan.pdf"));
        QVERIFY(planPrintFrm()->writePdf(planPdf));
        const QString plan = pdfText(planPdf);
        // The absence of "other" proves that the report prints the page's filtered rows rather
        // than the whole table.
        QVERIFY2(plan.contains(QStringLiteral("Print Plan")) && plan.contains(QStringLiteral("年度计划"))
                     && plan.contains(QStringLiteral("第一段")) && !plan.contains(QStringLiteral("other")),
                 qPrintable(plan));
        const QString bookPdf = dir.filePath(QStringLiteral("book.pdf"));
        // The address book page has not been opened in this test, so the form has to get its rows
        // without it.
        QVERIFY(linkmanPrintFrm()->writePdf(bookPdf));
        const QString book = pdfText(bookPdf);
        for (const char *text : {"打印联系人", "First Name:", "w@example.com", "老同学", "Hobby:"})
            QVERIFY2(book.contains(QString::fromUtf8(text)), text);
        // A file the disk cannot take is no report.
        QVERIFY(!planPrintFrm()->writePdf(QStringLiteral("/dev/full")));
        QVERIFY(!planPrintFrm()->writePdf(dir.filePath(QStringLiteral("none/plan.pdf"))));
    }

    void statusLinesAndTheirClicks()
    {
        exec(QStringLiteral("insert into plan (NAME, TODATE) values ('first', '2026-12-01'), ('last', '2027-01-01')"));
        exec(QStringLiteral("insert into message (state) values ('New'), ('New')"));
        startFrame();
        QCOMPARE(frame->Label150->text(), QStringLiteral("You do not setup any remind"));
        QCOMPARE(frame->Label149->text(), QStringLiteral("Today you have 0 appointments"));
        QCOMPARE(frame->Label153->text(), QStringLiteral("You have 2 new Short Message"));
        QCOMPARE(frame->Label153->palette().color(QPalette::WindowText), QColor(Qt::red));
        // The plan line opens the last plan in its dialog; the reminder line shows its page.
        QString edited;
        // Captures the name into a variable outside the handler, so that the comparison runs in
        // the test itself after the dialog is gone.
        onNextModal<desk_ui::TplanFrm>([&edited](desk_ui::TplanFrm *d) { edited = d->DBEdit1->text(); });
        QTest::mouseClick(frame->Label148, Qt::LeftButton);
        QCOMPARE(edited, QStringLiteral("last"));
        // The page check below uses isVisible(), which needs a shown main window.
        frame->show();
        QTest::mouseClick(frame->Label150, Qt::LeftButton);
        QVERIFY(frame->page(QStringLiteral("Panel5"))->isVisible());
    }

    // Covers the whole tick: nothing is announced before login; afterwards, due items are gathered
    // into one popup and their rows are updated, while an edit in progress on the reminder page
    // stays intact.
    void timerAnnouncesDueItemsOnlyAfterTheLogin()
    {
        exec(QStringLiteral("insert into awake ([DATE],[TIME],KIND,CONTENT,ENABLE) values "
                            "('2026-12-20','23:00:00','Only a reminder','<b>昨晚</b>',1), "
                            "('2026-12-21','09:00:00','Mon-Fri','周一',1)"));
        exec(QStringLiteral("insert into appointment (LINKMAN, ADATE, [TIME], CONTENT, ENABLE) values "
                            "('王', '2026-12-21', '08:59:00', '见王经理', 1)"));
        startFrame();
        QCOMPARE(frame->Timer1->interval(), 60000);
        LoggedIn = false;
        desk_ui::Timer1Timer();
        // Before login the tick leaves the popup hidden, and the one-time reminder, though overdue
        // since the 20th, stays in the table to be announced later.
        QVERIFY(desk_ui::frmawoke() && !desk_ui::frmawoke()->isVisible());
        QCOMPARE(rows(QStringLiteral("select count(*) from awake")), QStringList{QStringLiteral("2")});

        // The reminder page is editing the daily one: the tick's re-query leaves it pending.
        LoggedIn = true;
        pages.remind->Image7Click();
        DataM->awakeQuery.Last();
        press(frame.get(), "Button44");
        pages.remind->DBMemo51->setPlainText(QStringLiteral("周一例会"));
        // Half a minute past the 09:00 reminder. With the one of the evening before and the 08:59
        // appointment, three items are due in a single tick.
        clockNow = QDateTime(Monday.date(), QTime(9, 0, 30));
        QString shown;
        // The text is read before the nested tick and before the closing button, because the
        // popup's text is empty again once it has closed.
        onNextModal<Tfrmawoke>([&shown](Tfrmawoke *popup) {
            shown = popup->strMsg->text();
            QCOMPARE(popup->windowTitle(), QStringLiteral("To remind"));
            QVERIFY(popup->Timer1->isActive());
            // A tick while the popup is open only adds to it.
            desk_ui::Timer1Timer();
            press(popup, "Button75");
        });
        desk_ui::Timer1Timer();
        // The appointment comes first, then the reminders in table order, each ending with a line
        // break.
        QCOMPARE(shown, QStringLiteral("见王经理\n<b>昨晚</b>\n周一\n"));
        QCOMPARE(desk_ui::frmawoke()->text(), QString());
        QCOMPARE(DataM->awakeQuery.State(), db::DataSetState::Edit);
        QCOMPARE(pages.remind->DBMemo51->toPlainText(), QStringLiteral("周一例会"));
        // The one-time reminder is deleted once announced, while the weekday one stays for its
        // next day. Its content is still the old text, because the edit on the page has not been
        // posted.
        QCOMPARE(rows(QStringLiteral("select CONTENT from awake")), QStringList{QStringLiteral("周一")});
        // An announced appointment is kept but disabled, so a later tick does not announce it
        // again.
        QCOMPARE(rows(QStringLiteral("select ENABLE from appointment")), QStringList{QStringLiteral("0")});
        // Plain text keeps the tags of '<b>昨晚</b>' visible as typed; with automatic format
        // detection the label could render them as markup.
        QCOMPARE(desk_ui::frmawoke()->strMsg->textFormat(), Qt::PlainText);
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file rather than in a header.
QTEST_MAIN(DeskPagesTest)
#include "pages_test.moc"
