// The work-plan and work-log pages and dialogs on a real main window over a real database file.

#include "RecordsUiFixture.h"

#include "client/core/forms/Startup.h"
#include "client/core/forms/RecordCards.h"
#include "client/records/forms/RecordPage.h"
#include "client/records/forms/TfrmWorkDiary.h"
#include "client/records/forms/TfrmWorkPlan.h"
#include "client/records/forms/WorkDiaryPage.h"
#include "client/records/forms/WorkPlanPage.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/thread/GuiThread.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTableView>
#include <QToolButton>

using namespace records_ui_test;

// Exercises the plan and log pages from the launch buttons through editing, filtering, sending,
// reading aloud, deleting and printing. Most tests put rows straight into the database or type
// them in a dialog, call a page's click handler, and then compare the query's SQL, the stored rows
// or the captured messages. Speech is replaced by two callbacks that fill `read` and count
// `stops`, so no sound output is needed. Plan dialogs for existing rows go through openPlan(),
// which reloads the page's query first. One object serves all tests, so init() resets its own
// fields before each of them.
class WorkPlanUiTest : public QObject, public RecordsUiFixture {
    Q_OBJECT
private slots:
    void init()
    {
        setUpRecords();
        // These pointers come from the fixture and are taken again after setUpRecords() for every
        // test, so none is carried over from a window already torn down.
        plans = workPlanPage;
        logs = workDiaryPage;
        QVERIFY(plans && logs);
        // Members outlive a single test function; without this reset, texts and stops from an
        // earlier test would be counted again.
        read.clear();
        stops = 0;
        records_ui::SetReadAloud({[this](const QString &text) { read << text; }, [this] { ++stops; }});
    }

    void cleanup()
    {
        // The callbacks capture this object, so they are removed before the window and its pages
        // are torn down.
        records_ui::SetReadAloud({});
        tearDownRecords();
    }

    void launchEntriesOpenThePages()
    {
        frame->show();
        // Each entry ties a launch image to its label, the expected caption and the panel that the
        // click has to bring up.
        const struct {
            const char *image, *label, *caption, *panel;
        } entries[] = {{"Image36", "Label111", "Work Plan", "Panel24"}, {"Image37", "Label112", "Work Log", "Panel25"}};
        for (const auto &e : entries) {
            auto *image = launchEntry<QToolButton>("leftPanel6", e.image);
            auto *label = launchEntry<QLabel>("leftPanel6", e.label);
            QVERIFY(image && label);
            QCOMPARE(label->text(), QLatin1String(e.caption));
            image->click();
            QVERIFY(frame->page(QLatin1String(e.panel))->isVisible());
        }
        // Clicking the images is what opens the two queries; nothing else in this test does.
        QVERIFY(DataM->TPlanQuery.Active() && DataM->TDiaryQuery.Active());
        QCOMPARE(control<QLabel>("TPlanMsg")->text(), QStringLiteral("0 received,   0 in the queue"));
    }

    void planDialogOpensOtherAuthorsReadOnly_data()
    {
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("editable");
        // Each of the two read-only rows differs from the own plan in one field, so department and
        // author are both shown to be necessary. The same name in another department is not the
        // owner.
        QTest::newRow("own plan") << MyDepartment << Me << true;
        QTest::newRow("another department") << QStringLiteral("销售") << Me << false;
        QTest::newRow("another author") << MyDepartment << QStringLiteral("王五") << false;
    }

    void planDialogOpensOtherAuthorsReadOnly()
    {
        QFETCH(QString, department);
        QFETCH(QString, name);
        QFETCH(bool, editable);
        addPlan(QStringLiteral("p"), department, name, QStringLiteral("2026-11-30"));
        // The lambda captures by reference; that works because openPlan() runs the dialog to its
        // end before it returns, while the fetched values are still alive.
        openPlan([&](TfrmWorkPlan *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Work Plan"));
            QCOMPARE(d->Memo1->isReadOnly(), !editable);
            QCOMPARE(d->Memo2->isReadOnly(), !editable);
            QCOMPARE(d->Edit1->isReadOnly(), !editable);
            QCOMPARE(d->DateTimePicker1->isEnabled(), editable);
            // These four boxes are read-only even for the plan's own author; only the name, the
            // two memos and the date picker depend on ownership.
            QVERIFY(d->Edit2->isReadOnly() && d->Edit3->isReadOnly() && d->Edit4->isReadOnly() && d->Edit5->isReadOnly());
            QCOMPARE(d->DateTimePicker1->date(), QDate(2026, 11, 30));
            d->Button6->click();
        });
    }

    // A plan is refused only when name and content are both empty. Content without a name is
    // accepted, although the refusal message speaks of the plan name alone.
    void planSaveNeedsANameOrContent_data()
    {
        QTest::addColumn<QString>("planName");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("saved");
        QTest::newRow("neither") << QString() << QString() << false;
        QTest::newRow("content only") << QString() << QStringLiteral("写报告") << true;
        QTest::newRow("name only") << QStringLiteral("计划") << QString() << true;
    }

    void planSaveNeedsANameOrContent()
    {
        QFETCH(QString, planName);
        QFETCH(QString, content);
        QFETCH(bool, saved);
        plans->Image36Click();
        bool stayed = false;
        onNextModal<TfrmWorkPlan>([&](TfrmWorkPlan *d) {
            QCOMPARE(d->windowTitle(), TfrmWorkPlan::NewCaption());
            QCOMPARE(d->Edit2->text(), locale_fmt::DateToStr(QDate::currentDate()));
            QCOMPARE(d->Edit4->text(), MyDepartment);
            QCOMPARE(d->Edit5->text(), Me);
            // As typed: the edits' own input path (key clicks know no Chinese).
            d->Edit1->insert(planName);
            d->Memo1->insertPlainText(content);
            d->DateTimePicker1->setDate(QDate(2027, 1, 15));
            d->Button1->click();
            // Whether the dialog is still visible right after the save click tells a refused save
            // from an accepted one, which closes it.
            stayed = d->isVisible();
        });
        plans->Button170Click();
        QCOMPARE(stayed, !saved);
        QCOMPARE(messages, saved ? QStringList() : QStringList{QStringLiteral("Plan Name can not be empty!")});
        // In the "content only" case the row reads "|写报告|2027-01-15|财务|张三": the empty name is
        // stored as it is. Department and author come from the current user, not from anything
        // typed.
        QCOMPARE(database->rows(QStringLiteral("select planname, content, todate, department, name from T_Plan")),
                 saved ? QStringList{planName + QLatin1Char('|') + content + QStringLiteral("|2027-01-15|财务|张三")}
                       : QStringList());
    }

    void realizeDateThatIsNoDateStaysUnlessPicked()
    {
        addPlan(QStringLiteral("p"), MyDepartment, Me, QStringLiteral("12/31/2026"));
        openPlan([](TfrmWorkPlan *d) {
            // The stored text cannot be read as a date, so the picker falls back to today. Edit3
            // still shows the original text, and that is what gets saved.
            QCOMPARE(d->DateTimePicker1->date(), QDate::currentDate());
            QCOMPARE(d->Edit3->text(), QStringLiteral("12/31/2026"));
            d->Memo1->insertPlainText(QStringLiteral(" more"));
            d->Button1->click();
        });
        // The content was changed and saved, yet the date text is untouched. Taking the picker's
        // value on every save would have replaced it with today's date.
        QCOMPARE(database->rows(QStringLiteral("select todate from T_Plan")), QStringList{QStringLiteral("12/31/2026")});
        openPlan([](TfrmWorkPlan *d) {
            // Picking a date is what overwrites the text: Edit3 changes at once to the program's
            // own format, and the next save stores it.
            d->DateTimePicker1->setDate(QDate(2026, 12, 31));
            QCOMPARE(d->Edit3->text(), QStringLiteral("2026-12-31"));
            d->Button1->click();
        });
        QCOMPARE(database->rows(QStringLiteral("select todate from T_Plan")), QStringList{QStringLiteral("2026-12-31")});
    }

    void planSubmitMarksTheRowAndStartsARun()
    {
        addPlan(QStringLiteral("p"), MyDepartment, Me, QStringLiteral("2026-11-30"));
        // Two addresses in one choice; they are stored in a single sendto field, joined by a
        // semicolon.
        nextChoice = RecipientChoice{{QStringLiteral("127.0.0.12"), QStringLiteral("127.0.0.13")}, {}};
        openPlan([](TfrmWorkPlan *d) { d->Button5->click(); });
        // One submit asks for recipients once, however many addresses are then chosen.
        QCOMPARE(choices, 1);
        QVERIFY(records::WaitForSendThreads(60000));
        // Nobody listens: both addresses stay queued, and the run gave the plan its identity
        // only if it reached someone.
        QCOMPARE(database->rows(QStringLiteral("select sendto, sendstate, MsgID from T_Plan")),
                 QStringList{QStringLiteral("127.0.0.12;127.0.0.13|待发送|")});
    }

    void planPageQueriesAsTheUserTypes()
    {
        // The three plans overlap on purpose: two share the word 计划, two the make date 2026-11-02
        // and two the realize date 2026-12-31, so that each combination of filters below leaves a
        // different set.
        addPlan(QStringLiteral("年度计划"), MyDepartment, Me, QStringLiteral("2026-12-31"), QStringLiteral("2026-12-01"));
        addPlan(QStringLiteral("季度计划"), QStringLiteral("销售"), QStringLiteral("李四"),
                QStringLiteral("2026-12-31"), QStringLiteral("2026-11-02"));
        addPlan(QStringLiteral("周报"), MyDepartment, Me, QStringLiteral("2026-11-30"), QStringLiteral("2026-11-02"));
        plans->Image36Click();
        // Inserting text is enough to run the query; no button is clicked before the SQL is
        // checked.
        control<QLineEdit>("Edit5")->insert(QStringLiteral("计划"));
        QCOMPARE(DataM->TPlanQuery.SQL(), QStringLiteral("select * from t_Plan where 1=1 and [planname] like :c0"));
        QCOMPARE(planNames(), (QStringList{QStringLiteral("年度计划"), QStringLiteral("季度计划")}));

        control<QCheckBox>("PlanMakeCheck")->setChecked(true);
        control<QDateEdit>("PlanMakeDate")->setDate(QDate(2026, 11, 2));
        plans->Button174Click();
        QCOMPARE(DataM->TPlanQuery.SQL(),
                 QStringLiteral("select * from t_Plan where 1=1 and [planname] like :c0 and [fromdate] like :c1"));
        // 周报 has the same make date but no 计划 in its name, and 年度计划 was made on 2026-12-01, so one
        // plan is left.
        QCOMPARE(planNames(), QStringList{QStringLiteral("季度计划")});

        control<QLineEdit>("Edit5")->clear();
        control<QCheckBox>("PlanRealizeCheck")->setChecked(true);
        control<QDateEdit>("PlanRealizeDate")->setDate(QDate(2026, 11, 30));
        plans->Button174Click();
        // The make date is still ticked here. It keeps 季度计划 and 周报, and the realize date
        // 2026-11-30 then leaves only 周报.
        QCOMPARE(planNames(), QStringList{QStringLiteral("周报")});

        plans->Button176Click();
        // Both date boxes are still ticked, yet the statement has no conditions: this button
        // ignores the filters instead of clearing them.
        QCOMPARE(DataM->TPlanQuery.SQL(), QStringLiteral("select * from t_plan"));
        QCOMPARE(planNames().size(), 3);

        // A title click sorts the whole table; the filters are dropped.
        control<QCheckBox>("PlanMakeCheck")->setChecked(false);
        // The boxes have to be unticked first, or the dates left in them would join the name
        // filter and the search for 年度 would find nothing.
        control<QCheckBox>("PlanRealizeCheck")->setChecked(false);
        control<QLineEdit>("Edit5")->setText(QStringLiteral("年度"));
        QCOMPARE(planNames().size(), 1);
        emit plans->grid()->horizontalHeader()->sectionClicked(1);  // "Make Date"
        // Edit5 still holds 年度, but the sort statement has no where clause. Ascending puts 年度计划,
        // made on 2026-12-01, after the two plans of 2026-11-02.
        QCOMPARE(DataM->TPlanQuery.SQL(), QStringLiteral("select * from t_plan order by [fromdate] asc"));
        QCOMPARE(planNames().last(), QStringLiteral("年度计划"));
        // A second click on the same title turns the order round, so the latest make date comes
        // first.
        emit plans->grid()->horizontalHeader()->sectionClicked(1);
        QCOMPARE(DataM->TPlanQuery.SQL(), QStringLiteral("select * from t_plan order by [fromdate] desc"));
        QCOMPARE(planNames().first(), QStringLiteral("年度计划"));
    }

    void deleteAsksInsteadOfThePassword()
    {
        addPlan(QStringLiteral("p"), MyDepartment, Me, QStringLiteral("2026-11-30"));
        plans->Image36Click();
        QStringList asked;
        // The handler reads this variable by reference, so changing it between the two clicks
        // changes the reply without installing another handler.
        ui::Answer answer = ui::Answer::No;
        ui::setMessageHandler([&](const ui::MessageRequest &r) {
            // The suffix records that the message offered Yes and No, which the text alone would
            // not show.
            asked << r.text + (r.buttons == ui::Buttons::YesNo ? QStringLiteral(" (Yes/No)") : QString());
            return answer;
        });
        plans->grid()->selectRow(0);
        plans->Button250Click();
        QCOMPARE(database->rows(QStringLiteral("select count(*) from T_Plan")), QStringList{QStringLiteral("1")});
        answer = ui::Answer::Yes;
        plans->Button250Click();
        QCOMPARE(database->rows(QStringLiteral("select count(*) from T_Plan")), QStringList{QStringLiteral("0")});
        // Both clicks asked the same question; only the answer decided whether the row was
        // deleted.
        QCOMPARE(asked, QStringList(2, QStringLiteral("Are you sure you want to delete it? (Yes/No)")));
        // The password was not asked for, unlike clearing the log page, which counts its prompts
        // in logPageQuerySubmitAndClear().
        QCOMPARE(prompts, 0);
    }

    void readingTakesTheContent()
    {
        addPlan(QStringLiteral("p"), MyDepartment, Me, QStringLiteral("2026-11-30"));
        QVERIFY(database->exec(QStringLiteral("insert into T_diary (date, department, name, content) values "
                                              "('2026-12-16', '财务', '张三', '今天的日志')")));
        plans->Button252Click();  // the page query is not open yet: nothing is read
        plans->Image36Click();
        plans->Button252Click();
        logs->Image37Click();
        logs->Button260Click();
        // Stops the reading from the log page. Together with Button3 in the plan dialog it makes
        // the two stops expected at the end.
        logs->findChild<QPushButton *>(QStringLiteral("Button261"))->click();
        openPlan([](TfrmWorkPlan *d) {
            // The text is changed but not saved, so hearing it back proves that the dialog reads
            // its memo and not the stored record.
            d->Memo1->setPlainText(QStringLiteral("改过的内容"));
            d->Button2->click();
            d->Button3->click();
            d->Button6->click();
        });
        // Three texts in the order of the clicks. The very first click, made before the page was
        // opened, left no entry.
        QCOMPARE(read,
                 (QStringList{QStringLiteral("计划内容"), QStringLiteral("今天的日志"), QStringLiteral("改过的内容")}));
        QCOMPARE(stops, 2);
    }

    void logDialogRules()
    {
        logs->Image37Click();
        bool stayed = false;
        onNextModal<TfrmWorkDiary>([&](TfrmWorkDiary *d) {
            QCOMPARE(d->Edit1->text(), locale_fmt::DateToStr(QDate::currentDate()));
            QCOMPARE(d->Edit3->text(), Me);
            // The first save is made with an empty memo and must leave the dialog open; the
            // second, after text was inserted, goes through. One dialog thus covers both outcomes.
            d->Button1->click();
            stayed = d->isVisible();
            d->Memo1->insertPlainText(QStringLiteral("写了报告"));
            d->Button1->click();
        });
        logs->Button185Click();
        QVERIFY(stayed);
        QCOMPARE(messages, QStringList{QStringLiteral("Content can not be empty!")});
        QCOMPARE(database->rows(QStringLiteral("select content, department, name from T_diary")),
                 QStringList{QStringLiteral("写了报告|财务|张三")});

        // A received log of another author: read-only, and read once opened.
        QVERIFY(database->exec(QStringLiteral("insert into T_diary (date, department, name, content, sendstate) values "
                                              "('2026-12-15', '销售', '李四', '别人的', '新')")));
        // Shows the whole list again, newest first, so the row just inserted directly into the
        // database is at the top for the next click.
        logs->Button198Click();
        bool readOnly = false;
        onNextModal<TfrmWorkDiary>([&](TfrmWorkDiary *d) {
            readOnly = d->Memo1->isReadOnly();
            d->Button2->click();
        });
        logs->Button257Click();
        QVERIFY(readOnly);
        // Opening the log is enough to clear the mark 新. The new value is a single space, not an
        // empty string, so a comparison with '' would fail.
        QCOMPARE(database->rows(QStringLiteral("select sendstate from T_diary where name='李四'")),
                 QStringList{QStringLiteral(" ")});
    }

    void logPageQuerySubmitAndClear()
    {
        const QDate day(2026, 12, 10);
        // The offsets give logs of 2026-12-07, 12-10 and 12-13, each with its offset as content.
        // They are inserted in that order, so ids rise with the dates and "id desc" means newest
        // first.
        for (int i : {-3, 0, 3}) {
            db::Query q(database->connection, QStringLiteral("insert into T_diary (date, department, name, content) "
                                                             "values (:d, '财务', '张三', :c)"));
            q.bind(QStringLiteral("d"), locale_fmt::DateToStr(day.addDays(i)));
            q.bind(QStringLiteral("c"), QString::number(i));
            QVERIFY2(q.ExecSQL(), qPrintable(q.lastError()));
        }
        logs->Image37Click();
        // Collects the content column row by row in the query's own order, so the comparisons
        // check sorting as well as selection.
        auto contents = [] {
            QStringList out;
            db::Query &q = DataM->TDiaryQuery;
            for (int row = 0; row < q.RecordCount(); ++row)
                out << q.valueAt(row, q.fieldIndex(QStringLiteral("content"))).toString();
            return out;
        };
        QCOMPARE(contents(), (QStringList{QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("-3")}));

        // Both pickers ticked: the day range, newest first.
        control<QCheckBox>("DiaryFromCheck")->setChecked(true);
        // The range runs from 2026-12-09 to 2026-12-13. The last day is included, so "3" stays and
        // only "-3" of 12-07 drops out.
        control<QDateEdit>("DiaryFromDate")->setDate(day.addDays(-1));
        control<QCheckBox>("DiaryToCheck")->setChecked(true);
        control<QDateEdit>("DiaryToDate")->setDate(day.addDays(3));
        logs->Button186Click();
        // A filtered list is limited to 100 rows, while the full list that Button198Click loads
        // below takes up to 500.
        QCOMPARE(DataM->TDiaryQuery.SQL(),
                 QStringLiteral("select top 100 * from t_diary where 1=1 and cdate([date])>= cdate(:fromdate)"
                                " and cdate([date])<= cdate(:todate) order by id desc"));
        QCOMPARE(contents(), (QStringList{QStringLiteral("3"), QStringLiteral("0")}));

        // "Submit" on the page marks the current row only and opens no dialog.
        logs->Button198Click();
        QCOMPARE(DataM->TDiaryQuery.SQL(), QStringLiteral("select top 500 * from t_diary order by id desc"));
        // In the order 3, 0, -3, row 1 is the middle log, so a submit that touched the first row
        // or all rows would show up in the check below.
        logs->grid()->selectRow(1);
        nextChoice = RecipientChoice{{QStringLiteral("127.0.0.12")}, {}};
        logs->Button263Click();
        QCOMPARE(choices, 1);
        QVERIFY(records::WaitForSendThreads(60000));
        // Sorted by id this time, so the order is -3, 0, 3. Only "0" has an address and a state;
        // its neighbours keep both fields empty.
        QCOMPARE(database->rows(QStringLiteral("select content, sendto, sendstate from T_diary order by id")),
                 (QStringList{QStringLiteral("-3||"), QStringLiteral("0|127.0.0.12|待发送"), QStringLiteral("3||")}));

        // "Clear" empties the table only behind the password.
        logs->Button259Click();
        QCOMPARE(database->rows(QStringLiteral("select count(*) from T_diary")), QStringList{QStringLiteral("3")});
        // The first click met a wrong password and left all three rows in place; from here on the
        // fixture accepts the password.
        passwordRight = true;
        logs->Button259Click();
        QCOMPARE(prompts, 2);
        QCOMPARE(database->rows(QStringLiteral("select count(*) from T_diary")), QStringList{QStringLiteral("0")});
        // The page's own query is empty as well, so clearing also reloads the list and not just
        // the table.
        QCOMPARE(DataM->TDiaryQuery.RecordCount(), 0);
    }

    void printFormsPrintEveryRowOfThePage()
    {
        addPlan(QStringLiteral("年度计划"), MyDepartment, Me, QStringLiteral("2026-12-31"));
        // This second plan has its own author and date. Finding 李四 and 2026-11-30 in the output
        // shows that printing goes beyond the first row.
        addPlan(QStringLiteral("周报"), QStringLiteral("销售"), QStringLiteral("李四"), QStringLiteral("2026-11-30"));
        QVERIFY(database->exec(QStringLiteral("insert into T_diary (date, department, name, content) values "
                                              "('2026-12-16', '财务', '张三', '<b>不是标记</b>')")));
        // A log of several paragraphs: each one printed, each line once, in its place.
        QVERIFY(database->exec(QStringLiteral("insert into T_diary (date, department, name, content) values "
                                              "('2026-12-17', '财务', '张三', '第一段\n第二段\n第三段\n第四段')")));
        // Both pages are opened after the inserts and before printing, because the forms print the
        // rows of the pages' queries.
        plans->Image36Click();
        logs->Image37Click();
        QTemporaryDir dir;
        const QString planPdf = dir.filePath(QStringLiteral("plan.pdf"));
        const QString logPdf = dir.filePath(QStringLiteral("log.pdf"));
        QVERIFY(workplanPrintFrm()->writePdf(planPdf));
        QVERIFY(frmWorkDiaryPrint()->writePdf(logPdf));
        // Repeated calls return the same form object, so callers share one instance.
        QCOMPARE(workplanPrintFrm(), workplanPrintFrm());
        const QString plan = pdfText(planPdf);
        for (const char *text :
             {"Print Work Plan", "年度计划", "周报", "Make Date:", "2026-11-30", "Author", "李四", "计划内容"})
            QVERIFY2(plan.contains(QString::fromUtf8(text)), text);
        const QString log = pdfText(logPdf);
        // The log's text is printed as written, never taken for markup.
        for (const char *text : {"Print Work Log", "Date:", "Department:", "Name:", "<b>不是标记</b>"})
            QVERIFY2(log.contains(QString::fromUtf8(text)), text);
        const QString paragraphs = QStringLiteral("第一段\n第二段\n第三段\n第四段");
        // Searching for the four paragraphs as one joined string checks their order and that
        // nothing is repeated or inserted between them; separate searches would not. On failure
        // the whole extracted text is shown.
        QVERIFY2(log.contains(paragraphs), qPrintable(log));
    }

private:
    // Inserts a plan directly, without the dialog's checks, which lets a test store a date text
    // that is no date. The content is the fixed 计划内容 that the reading and printing tests look for.
    // The make date matters only to the filter test, so it has a default.
    void addPlan(const QString &planName, const QString &department, const QString &name, const QString &todate,
                 const QString &fromdate = QStringLiteral("2026-11-01"))
    {
        db::Query q(database->connection,
                    QStringLiteral("insert into T_Plan (planname, fromdate, todate, department, name, content, summarize)"
                                   " values (:p, :f, :t, :d, :n, '计划内容', '')"));
        q.bind(QStringLiteral("p"), planName);
        q.bind(QStringLiteral("f"), fromdate);
        q.bind(QStringLiteral("t"), todate);
        q.bind(QStringLiteral("d"), department);
        q.bind(QStringLiteral("n"), name);
        QVERIFY2(q.ExecSQL(), qPrintable(q.lastError()));
    }

    // The page's current plan in the dialog, answered by `work`.
    void openPlan(std::function<void(TfrmWorkPlan *)> work)
    {
        plans->Image36Click();
        // Rows may have been added directly or saved by an earlier dialog since the query last
        // ran; reloading makes the page see them before it opens the current one.
        if (!DataM->TPlanQuery.Requery())
            QFAIL("the plan query does not open");
        bool seen = false;
        // Registered before the click, because the dialog is handled while Button249Click() is
        // still running. `seen` then fails the test if no plan dialog appeared.
        onNextModal<TfrmWorkPlan>(std::move(work), &seen);
        plans->Button249Click();
        QVERIFY(seen);
    }

    // Returns the names in the order of the current result, so that callers can check sorting and
    // filtering with one comparison. It does not run the query again.
    QStringList planNames() const
    {
        QStringList names;
        db::Query &q = DataM->TPlanQuery;
        for (int row = 0; row < q.RecordCount(); ++row)
            names << q.valueAt(row, q.fieldIndex(QStringLiteral("planname"))).toString();
        return names;
    }

    WorkPlanPage *plans = nullptr;
    WorkDiaryPage *logs = nullptr;
    // Texts handed over for reading aloud, in the order in which they arrived.
    QStringList read;
    int stops = 0;
};

int main(int argc, char **argv)
{
    // Created first, since the windows built during the tests need a running application object;
    // the GUI thread helper is set up next, before any test can start a send.
    VelboApplication app(argc, argv);
    gui_thread::init();
    WorkPlanUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "work_plan_ui_test.moc"
