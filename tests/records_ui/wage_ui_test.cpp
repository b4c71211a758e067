// The finance and salary pages with their dialogs on a real main window over a real database
// file: what a clerk types, the computation shown as it is typed, the fill from the wage base,
// the bulk approval buttons and the reports' figures.

#include "RecordsUiFixture.h"

#include "client/core/forms/Startup.h"
#include "client/records/forms/FinancePage.h"
#include "client/records/forms/SalaryPage.h"
#include "client/records/forms/TfrmFinance.h"
#include "client/records/forms/TfrmPay.h"
#include "client/records/forms/TfrmPayInfo.h"
#include "client/records/forms/TfrmPrints.h"
#include "platform/locale/Locale.h"
#include "platform/thread/GuiThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace records_ui_test;

// Drives the finance voucher, payroll and wage-base pages through their click handlers and checks
// the result in the database, in the pages' queries and in the reports. A test that opens a dialog
// first registers a handler with onNextModal, then calls the page method that opens it; the
// handler fills and closes the dialog, and `seen` proves that it ran. What the fixture should
// answer when a recipient is asked for is put in nextChoice before the click that needs it.
// Sending runs on threads, so tests that send wait for those threads before they read the table.
class WageUiTest : public QObject, public records_ui_test::RecordsUiFixture {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test slot and cleanup() after it. The tests compare complete
    // row lists and counts, so they depend on starting without rows left by another test.
    void init() { setUpRecords(); }
    void cleanup() { tearDownRecords(); }

    void newVoucherStartsAsAnExpenseAndIsSentTo()
    {
        frame->show();
        auto *image = launchEntry<QToolButton>("leftPanel6", "Image55");
        QVERIFY(image);
        image->click();
        QVERIFY(frame->page(QStringLiteral("Panel40"))->isVisible());
        QVERIFY(DataM->TFinanceQuery.Active());
        QCOMPARE(control<QLabel>("Label245")->text(), QStringLiteral("0 received,   0 in the queue"));

        // Has to be set before the dialog's "Sent to" button is clicked. The address ends up in
        // the sendto column checked below.
        nextChoice = RecipientChoice{{QStringLiteral("127.0.0.12")}, QStringLiteral("(销售)李四;")};
        bool seen = false;
        onNextModal<TfrmFinance>(
            [](TfrmFinance *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Add"));
                QCOMPARE(d->kindBox->currentText(), QStringLiteral("out"));
                QCOMPARE(d->moneyEdit->text(), QStringLiteral("0"));
                QCOMPARE(d->statusEdit->text(), QStringLiteral("--"));
                QCOMPARE(d->dateEdit->text(), locale_fmt::DateToStr(QDate::currentDate()));
                QCOMPARE(d->Button5->text(), QStringLiteral("Sent to"));
                d->titleEdit->insert(QStringLiteral("打印纸"));
                // The box starts with "0"; without clearing it, the typed digits would be mixed
                // with that zero and the saved amount would not be 12.5.
                d->moneyEdit->clear();
                QTest::keyClicks(d->moneyEdit, QStringLiteral("12a.5"));  // the letter is not taken
                // This one button both stores the voucher and starts sending it: no separate save
                // is clicked, yet one row is expected afterwards.
                d->Button5->click();
            },
            &seen);
        financePage->Button223Click();
        QVERIFY(seen);
        // The send threads must be finished before the row is read, because sendto and MsgID
        // belong to the sending and could otherwise be read too early.
        QVERIFY(records::WaitForSendThreads(60000));
        const QStringList rows = database->rows(
            QStringLiteral("select title, money, kind, status, sendto, MsgID from T_finance"));
        QCOMPARE(rows.size(), 1);
        // Only the start of the row is compared: MsgID begins with today's date, and what follows
        // the date is left open. The status is still "--", so sending a voucher does not change
        // its approval state.
        QVERIFY2(rows.front().startsWith(QStringLiteral("打印纸|12.5|out|--|127.0.0.12|")
                                         + locale_fmt::DateToStr(QDate::currentDate())),
                 qPrintable(rows.front()));

        // The report without both pickers ticked: " Finance", no income, the expense summed.
        onNextModal<QPrintPreviewDialog>([](QPrintPreviewDialog *p) { p->reject(); }, &seen);
        financePage->Button345Click();
        QVERIFY(seen);
        records_ui::Report *report = records_ui::frmPrints()->findReport(QStringLiteral("RepFinance"));
        QVERIFY(report);
        QCOMPARE(report->title(), QStringLiteral(" Finance"));
        // With no income voucher the figure is empty text, not "0". The payroll report further
        // down behaves differently and gives "0.00" for an empty sum.
        QCOMPARE(report->figure(QStringLiteral("Total in:")), QString());
        QCOMPARE(report->figure(QStringLiteral("Total out:")), QStringLiteral("12.5"));
    }

    void pagesQueryByExactTitleAndStaffNumber()
    {
        // The last three filters each have a row to reject: the first voucher fails only on kind,
        // the third only on title and the fourth only on status. That leaves the one of
        // 2026-03-09. The title 房租押金 contains 房租, so a "like" search would wrongly return two
        // rows.
        QVERIFY(database->exec(QStringLiteral(
            "insert into T_finance (ondate, kind, title, status) values ('2026-03-02', 'in', '房租', 'Signed'),"
            "('2026-03-09', 'out', '房租', 'Signed'), ('2026-03-20', 'out', '房租押金', 'Signed'),"
            "('2026-04-01', 'out', '房租', 'Request approval')")));
        financePage->Image55Click();
        control<QLineEdit>("Edit18")->setText(QStringLiteral("房租"));
        control<QCheckBox>("CheckBox36")->click();  // kind "out"
        control<QCheckBox>("CheckBox35")->click();  // state "Signed"
        // Only the start date is ticked, so the statement gets a :fromdate condition and no upper
        // limit. All four vouchers lie after 2026-03-01, so the date itself removes none of them
        // here.
        control<QCheckBox>("FinanceFromCheck")->setChecked(true);
        control<QDateEdit>("DateTimePicker10")->setDate(QDate(2026, 3, 1));
        financePage->Button332Click();
        // The conditions come in a fixed order, status before kind before title, although kind was
        // clicked before the state. The parameters are numbered in that same order, so a change of
        // order in the page changes this text.
        QCOMPARE(DataM->TFinanceQuery.SQL(),
                 QStringLiteral("select * from t_finance where 1=1 and [status]=:p0 and [kind]=:p1 and [title]=:p2"
                                " and cdate([ondate])>= cdate(:fromdate) order by id desc"));
        QCOMPARE(DataM->TFinanceQuery.RecordCount(), 1);
        QCOMPARE(DataM->TFinanceQuery.asText(QStringLiteral("ondate")), QStringLiteral("2026-03-09"));

        // N12 begins with N1, so finding one row for "N1" shows that the staff number is compared
        // as a whole and not as a prefix.
        QVERIFY(database->exec(QStringLiteral(
            "insert into T_pay (ondate, Name, \"NO\") values ('2026-03-02', '李四', 'N1'), ('2026-03-03', '王五', 'N12')")));
        salaryPage->Image53Click();
        control<QLineEdit>("Edit19")->setText(QStringLiteral("N1"));
        salaryPage->Button348Click();
        QCOMPARE(DataM->TPayQuery.RecordCount(), 1);
        QCOMPARE(DataM->TPayQuery.asText(QStringLiteral("Name")), QStringLiteral("李四"));
        // An empty box adds no condition: the same button then returns both rows instead of
        // searching for an empty number.
        control<QLineEdit>("Edit19")->clear();
        salaryPage->Button348Click();
        QCOMPARE(DataM->TPayQuery.RecordCount(), 2);
    }

    // Follows the chain total, tax, after tax, real wages while the boxes change, including the
    // two ways it can stop: silently at an empty rate, and with a message at text that is no
    // number.
    void wagesAreComputedAsTheyAreTyped()
    {
        salaryPage->Image53Click();
        auto *tabs = control<QTabWidget>("Panel41Tabs");
        QVERIFY(tabs);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Records of wages"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Wage information"));
        QVERIFY(DataM->TPayInfoQuery.Active());

        bool seen = false;
        onNextModal<TfrmPay>(
            [](TfrmPay *d) {
                for (QLineEdit *e : {d->basicEdit, d->rateEdit, d->totalEdit, d->taxEdit, d->afterTaxEdit,
                                     d->realWagesEdit, d->premiumEdit})
                    QCOMPARE(e->text(), QStringLiteral("0"));
                // Selects the old text first so that the keys replace it. Real key events are used
                // because the boxes filter what can be typed and recompute while typing; the
                // letter typed into absentEdit below depends on that filter.
                auto type = [](QLineEdit *edit, const char *text) {
                    edit->selectAll();
                    QTest::keyClicks(edit, QString::fromLatin1(text));
                };
                type(d->basicEdit, "3000");
                type(d->allowanceEdit, "500");
                type(d->overtimeEdit, "200");
                type(d->rateEdit, "10");
                type(d->absentEdit, "50");
                type(d->premiumEdit, "100");
                // Total is basic + allowance + overtime: 3000 + 500 + 200 = 3700.
                QCOMPARE(d->totalEdit->text(), QStringLiteral("3700"));
                // The rate is a percentage of the total: 3700 * 10 / 100 = 370, which leaves 3330
                // after tax.
                QCOMPARE(d->taxEdit->text(), QStringLiteral("370"));
                QCOMPARE(d->afterTaxEdit->text(), QStringLiteral("3330"));
                // Both the absence amount and premiumEdit are subtracted, whatever the latter's
                // name suggests: 3330 - 50 - 100 = 3180.
                QCOMPARE(d->realWagesEdit->text(), QStringLiteral("3180"));
                // An empty rate stops the chain after "Total": the later boxes keep their texts.
                d->rateEdit->clear();
                type(d->basicEdit, "4000");
                // The total does not need the rate, so it still follows the new basic wage: 4000 +
                // 500 + 200 = 4700. Tax and real wages keep the results of the previous 3700.
                QCOMPARE(d->totalEdit->text(), QStringLiteral("4700"));
                QCOMPARE(d->taxEdit->text(), QStringLiteral("370"));
                QCOMPARE(d->realWagesEdit->text(), QStringLiteral("3180"));
                type(d->rateEdit, "10");
                // A rate restarts the chain from the current total: 4700 - 470 = 4230, then 4230 -
                // 50 - 100 = 4080.
                QCOMPARE(d->realWagesEdit->text(), QStringLiteral("4080"));
                // A box that holds no number stops the chain at the step that reads it, with a
                // message; only numbers can be typed.
                type(d->absentEdit, "-");
                // The tax steps do not read the absence box, so they hold 4230; only real wages,
                // which would need a number there, stays at its old 4080.
                QCOMPARE(d->afterTaxEdit->text(), QStringLiteral("4230"));
                QCOMPARE(d->realWagesEdit->text(), QStringLiteral("4080"));
                // The "x" is refused and "50" joins the "-" already in the box. A negative absence
                // is accepted and raises the wage: 4230 + 50 - 100 = 4180.
                QTest::keyClicks(d->absentEdit, QStringLiteral("x50"));
                QCOMPARE(d->absentEdit->text(), QStringLiteral("-50"));
                QCOMPARE(d->realWagesEdit->text(), QStringLiteral("4180"));
                d->Button9->click();
            },
            &seen);
        salaryPage->Button347Click();
        QVERIFY(seen);
        // The revenue column holds the rate, 10, and not the tax amount of 470; money holds the
        // real wages.
        QCOMPARE(database->rows(QStringLiteral("select basic, revenue, money, status from T_pay")),
                 QStringList{QStringLiteral("4000|10|4180|--")});
        // Exactly one message for the whole dialog: the lone "-" caused it, while the emptied rate
        // and the refused "x" reported nothing.
        QCOMPARE(messages, QStringList{QStringLiteral("'-' is not a valid floating point value")});
        // Titles sort only where the page allows it.
        QVERIFY(DataM->TPayDS.isSortable(QStringLiteral("money")));
        QVERIFY(!DataM->TPayDS.isSortable(QStringLiteral("basic")));
    }

    // Checks that the wage base fills the dialog only when the search gives a single row, whether
    // it starts from the staff number or from the name and department boxes.
    void recordIsFilledFromTheWageBase()
    {
        QVERIFY(database->exec(QStringLiteral(
            "insert into T_payInfo (\"NO\", Department, Name, Account, Basic, Allowance, Deduct) values "
            "('E1', '销售', '李四', 'A-1', 3000, 500, 120), ('E2', '财务', '王五', 'A-2', 4000, 600, 130),"
            "('E2', '财务', '张三', 'A-3', 5000, 700, 140)")));
        salaryPage->Image53Click();
        bool seen = false;
        onNextModal<TfrmPay>(
            [](TfrmPay *d) {
                QCOMPARE(d->noEdit->toolTip(), QStringLiteral("回车，自动填写基本信息"));
                // A number two rows share changes nothing.
                QTest::keyClicks(d->noEdit, QStringLiteral("E2"));
                // The lookup runs on Return, not on each typed character. E2 belongs to both 王五
                // and 张三, so the account stays empty and the basic wage stays 0.
                QTest::keyClick(d->noEdit, Qt::Key_Return);
                QCOMPARE(d->accountEdit->text(), QString());
                QCOMPARE(d->basicEdit->text(), QStringLiteral("0"));
                d->noEdit->clear();
                QTest::keyClicks(d->noEdit, QStringLiteral("E1"));
                QTest::keyClick(d->noEdit, Qt::Key_Return);
                QCOMPARE(d->nameBox->currentText(), QStringLiteral("李四"));
                QCOMPARE(d->departmentBox->currentText(), QStringLiteral("销售"));
                QCOMPARE(d->accountEdit->text(), QStringLiteral("A-1"));
                // The base's Deduct value lands in premiumEdit, the box that is subtracted last.
                QCOMPARE(d->premiumEdit->text(), QStringLiteral("120"));
                QCOMPARE(d->totalEdit->text(), QStringLiteral("3500"));
                // The fill also runs the computation: 3000 + 500 = 3500 in total, no tax at rate
                // 0, and 3500 - 120 = 3380 to pay.
                QCOMPARE(d->realWagesEdit->text(), QStringLiteral("3380"));
                // Picking 王五 looks for him in the department shown: none in 销售.
                auto pick = [](QComboBox *box, const char *text) {
                    const int index = box->findText(QString::fromUtf8(text));
                    QVERIFY(index >= 0);
                    // setCurrentIndex alone does not emit activated(), which Qt reserves for a
                    // choice made by the user, so pick() emits it by hand to imitate one.
                    box->setCurrentIndex(index);
                    emit box->activated(index);
                };
                pick(d->nameBox, "王五");
                // Name 王五 together with department 销售 matches no row, so the values of E1 stay in
                // the boxes until the department is changed too.
                QCOMPARE(d->accountEdit->text(), QStringLiteral("A-1"));
                // In 财务 he has his one row.
                pick(d->departmentBox, "财务");
                QCOMPARE(d->accountEdit->text(), QStringLiteral("A-2"));
                const int wang = d->nameBox->findText(QStringLiteral("王五"));
                QVERIFY(wang >= 0);
                // Compares the index as well, so that 王五 has to be the selected entry of the list
                // and not merely text left in the box.
                QCOMPARE(d->nameBox->currentIndex(), wang);
                QCOMPARE(d->noEdit->text(), QStringLiteral("E2"));
                // Computed from the second fill: 4000 + 600 - 130 = 4470. The number E2, ambiguous
                // when typed, is filled in here because name and department together single out
                // one row.
                QCOMPARE(d->realWagesEdit->text(), QStringLiteral("4470"));
                d->Button9->click();
            },
            &seen);
        salaryPage->Button347Click();
        QVERIFY(seen);
        QCOMPARE(database->rows(QStringLiteral("select \"NO\", Name, Department, Account, basic, allowance, deduct2, money "
                                               "from T_pay")),
                 QStringList{QStringLiteral("E2|王五|财务|A-2|4000|600|130|4470")});
    }

    void bulkApprovalSignatureAndPayment()
    {
        // Row "a" is still open and row "b" is already paid (已发放). The bulk buttons below must
        // move "a" on and leave "b" as it is.
        QVERIFY(database->exec(QStringLiteral(
            "insert into T_pay (ondate, Name, \"NO\", money, status, sendstate) values "
            "('2026-11-30', 'a', 'N1', 1234.5, '--', ' '), ('2026-11-30', 'b', 'N2', 10, '已发放', '已发送')")));
        salaryPage->Image53Click();
        QCOMPARE(salaryPage->button(QStringLiteral("Button356"))->toolTip(), QStringLiteral("本月"));
        // The grid shows the amounts with two decimals and grouping.
        QCOMPARE(salaryPage->grid()->model()->index(0, 9).data().toString(), QStringLiteral("10.00"));
        QCOMPARE(salaryPage->grid()->model()->index(1, 9).data().toString(), QStringLiteral("1,234.50"));
        QCOMPARE(salaryPage->grid()->model()->index(1, 6).data().toString(), QString());  // no rate given

        nextChoice = RecipientChoice{{QStringLiteral("127.0.0.13")}, QStringLiteral("(财务)王五;")};
        salaryPage->Button356Click();
        QVERIFY(records::WaitForSendThreads(60000));
        // The checker is stored without the semicolon that ends the recipient text. "b" gets
        // neither a new status nor a checker.
        QCOMPARE(database->rows(QStringLiteral("select status, checker from T_pay order by id")),
                 (QStringList{QStringLiteral("待审批|(财务)王五"), QStringLiteral("已发放|")}));
        // The second step takes "a" from 待审批 to 已审批 and writes the current user, not the chosen
        // recipient, into checked. No new nextChoice is needed for it.
        salaryPage->Button364Click();
        QVERIFY(records::WaitForSendThreads(60000));
        QCOMPARE(database->rows(QStringLiteral("select status, checked from T_pay order by id")),
                 (QStringList{QStringLiteral("已审批|(财务)张三"), QStringLiteral("已发放|")}));

        // "Send to" on the current row marks it paid.
        salaryPage->Button349Click();
        const int row = DataM->TPayQuery.RecordCount() - 1;  // newest first: "a" is last
        salaryPage->grid()->selectRow(row);
        // Guards the row arithmetic above: if the order of the list changed, the test would stop
        // here instead of marking the wrong record paid.
        QCOMPARE(DataM->TPayQuery.asText(QStringLiteral("Name")), QStringLiteral("a"));
        nextChoice = RecipientChoice{{QStringLiteral("127.0.0.12")}, QStringLiteral("(销售)李四;")};
        salaryPage->Button350Click();
        QVERIFY(records::WaitForSendThreads(60000));
        QCOMPARE(database->rows(QStringLiteral("select status, sendto from T_pay where Name='a'")),
                 QStringList{QStringLiteral("已发放|127.0.0.12")});

        // A report over a filter no row matches.
        control<QLineEdit>("Edit19")->setText(QStringLiteral("nobody"));
        salaryPage->Button348Click();
        bool seen = false;
        onNextModal<QPrintPreviewDialog>([](QPrintPreviewDialog *p) { p->reject(); }, &seen);
        salaryPage->Button355Click();
        QVERIFY(seen);
        records_ui::Report *report = records_ui::frmPrints()->findReport(QStringLiteral("RepPay"));
        QVERIFY(report);
        QCOMPARE(report->title(), QStringLiteral("Staff payroll"));
        // With no rows the sum is still formatted with two decimals, while the count is a plain
        // "0".
        QCOMPARE(report->figure(QStringLiteral("Total money:")), QStringLiteral("0.00"));
        QCOMPARE(report->figure(QStringLiteral("Count:")), QStringLiteral("0"));
    }

    void wageBaseKeepsWhatWasTypedWhenClosedByTheTitleBar()
    {
        salaryPage->Image53Click();
        struct Case {
            const char *typed;
            bool closeButton;
            int rows;
        };
        // The table is not emptied between the cases, so the row counts build on each other: E7 is
        // stored on closing, an empty dialog adds nothing, and E8 is dropped because Button2
        // cancels. The count stays at 1 throughout.
        const Case cases[] = {{"E7", false, 1}, {"", false, 1}, {"E8", true, 1}};
        for (const Case &c : cases) {
            bool seen = false;
            // The case is captured by value, so the handler owns its copy and does not depend on
            // the loop variable.
            onNextModal<TfrmPayInfo>(
                [c](TfrmPayInfo *d) {
                    QTest::keyClicks(d->noEdit, QString::fromLatin1(c.typed));
                    if (c.closeButton)
                        d->Button2->click();
                    else
                        d->reject();  // what the title bar's close button does
                },
                &seen);
            wageInfoPage->Button359Click();
            QVERIFY(seen);
            QCOMPARE(database->rows(QStringLiteral("select count(*) from T_payInfo")),
                     QStringList{QString::number(c.rows)});
        }
        // The counts alone would not show which number was kept; this proves that E8 neither
        // replaced E7 nor was added.
        QCOMPARE(database->rows(QStringLiteral("select \"NO\" from T_payInfo")), QStringList{QStringLiteral("E7")});

        // An empty table's report: zeros.
        database->exec(QStringLiteral("delete from T_payInfo"));
        wageInfoPage->Button358Click();
        bool seen = false;
        onNextModal<QPrintPreviewDialog>([](QPrintPreviewDialog *p) { p->reject(); }, &seen);
        wageInfoPage->Button363Click();
        QVERIFY(seen);
        records_ui::Report *report = records_ui::frmPrints()->findReport(QStringLiteral("RepPayInfo"));
        QVERIFY(report);
        // All four figures are a plain "0", without the two decimals of the payroll report.
        QCOMPARE(report->figures(), (QStringList{"0", "0", "0", "0"}));
    }
};

int main(int argc, char **argv)
{
    // The application object has to exist before any widget is created, so it comes ahead of the
    // test object and the run. qExec returns the number of failed tests, which becomes the exit
    // code.
    VelboApplication app(argc, argv);
    gui_thread::init();
    WageUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "wage_ui_test.moc"
