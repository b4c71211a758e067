// The attendance page, its settings and record dialogs and its report on a real main window over
// a real database file. The recipient chooser and the password prompt are answered by the test;
// send runs go to a port nobody listens on.

#include "RecordsUiFixture.h"

#include "client/core/Config.h"
#include "client/core/Globals.h"
#include "client/core/forms/Startup.h"
#include "client/records/Duty.h"
#include "client/records/forms/DutyPage.h"
#include "client/records/forms/TfrmDuty.h"
#include "client/records/forms/TfrmDutySet.h"
#include "client/records/forms/TfrmPrintDuty.h"
#include "platform/locale/Locale.h"
#include "platform/thread/GuiThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

using namespace records_ui_test;

// Drives the attendance page of a real main window through its public click handlers and checks
// what reaches T_duty, the grid, the dialogs and the printed report. Each test starts from init,
// which builds a new window and database and empties the configuration file, so rows and settings
// do not carry over. A dialog is modal and blocks the click that opens it, so its answer is queued
// with onNextModal before that click. Whether ConfigDutyServer equals LocalIP decides if the page
// acts as the attendance server or sends its rows to one.
class DutyUiTest : public QObject, public RecordsUiFixture {
    Q_OBJECT
private slots:
    // Runs before each test function. The fixture resets the start and end times but not the
    // server, the ini file or the page pointer, so these are renewed here.
    void init()
    {
        // Has to come first: it builds the window and installs the record pages, after which
        // dutyPage can be picked up.
        setUpRecords();
        page = dutyPage;
        QVERIFY(page);
        QVERIFY(iniDir.isValid());
        // Opening with WriteOnly truncates the file, so settings saved by an earlier test are gone
        // although the directory is shared by all of them.
        QFile ini(iniDir.filePath(QStringLiteral("Config.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.close();
        ConfigIni = std::make_unique<IniFile>(ini.fileName());
        // An empty server is what makes the first check-in open the settings dialog; a value left
        // by another test would skip it.
        ConfigDutyServer.clear();
    }

    // The fixture waits for the send runs and destroys the window first, so the configuration
    // object outlives whatever might still read it.
    void cleanup()
    {
        tearDownRecords();
        ConfigIni.reset();
    }

    // The launch image must show the page, open its query and reset its filters. launchEntry
    // returns null when the entry is not inside the named category, so the null check also proves
    // that both entries sit in leftPanel6.
    void launchEntryOpensThePage()
    {
        frame->show();
        auto *image = launchEntry<QToolButton>("leftPanel6", "Image35");
        auto *label = launchEntry<QLabel>("leftPanel6", "Label90");
        QVERIFY(image && label);
        QCOMPARE(label->text(), QStringLiteral("Attendance"));
        // The pickers come back to today, their ticks kept.
        control<QCheckBox>("DutyFromCheck")->setChecked(true);
        // A date far from today, so that the comparison after the click can only pass if the click
        // itself set the picker.
        control<QDateEdit>("DutyFromDate")->setDate(QDate(2020, 1, 1));
        image->click();
        QVERIFY(frame->page(QStringLiteral("Panel18"))->isVisible());
        QVERIFY(DataM->TDutyQuery.Active());
        QVERIFY(control<QCheckBox>("DutyFromCheck")->isChecked());
        QCOMPARE(control<QDateEdit>("DutyFromDate")->date(), QDate::currentDate());
        QCOMPARE(control<QComboBox>("DutyStateList")->currentText(), QStringLiteral("Normal"));
        QCOMPARE(control<QLabel>("Label212")->text(), QStringLiteral("0 received,   0 in the queue"));
    }

    // Follows one day at an employee's machine: settings cancelled, settings saved, a second
    // check-in refused, then a check-out. The server address is another machine, so no time is
    // stamped here; the row keeps "--" for both times and waits to be sent.
    void checkInAsksForTheServerFirst()
    {
        // A start time that does not read stops the loading: both pickers keep their designs.
        ConfigDutyInTime = QStringLiteral("nine");
        // A readable value that differs from the 17:30 expected in the dialog. If loading went on
        // after the unreadable start time, the second picker would show 17:45 instead.
        ConfigDutyOutTime = QStringLiteral("17:45:00");
        page->Image35Click();
        // Cancelled settings: nothing happens.
        bool seen = false;
        // Queued before the click because Button154Click does not return until the dialog is
        // closed.
        onNextModal<TfrmDutySet>(
            [](TfrmDutySet *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Attendance set"));
                QCOMPARE(d->DateTimePicker1->time(), QTime(9, 0));
                QCOMPARE(d->DateTimePicker2->time(), QTime(17, 30));
                d->Button2->click();
            },
            &seen);
        page->Button154Click();
        QVERIFY(seen);
        QCOMPARE(dutyRows(), QStringList());

        // Saved settings: the check-in waits for the server.
        onNextModal<TfrmDutySet>(
            [](TfrmDutySet *d) {
                d->DateTimePicker1->setTime(QTime(8, 45));
                d->Edit1->setText(QStringLiteral("127.0.0.50"));
                d->Button1->click();
            },
            &seen);
        page->Button154Click();
        QVERIFY(seen);
        QCOMPARE(ReadConfigValue(QStringLiteral("InTime"), QStringLiteral("Duty")), QStringLiteral("08:45:00"));
        QCOMPARE(ReadConfigValue(QStringLiteral("OutTime"), QStringLiteral("Duty")), QStringLiteral("17:30:00"));
        // The untouched second picker is saved too, so its 17:30 replaces the 17:45 set at the
        // start of the test.
        QCOMPARE(ConfigDutyOutTime, QStringLiteral("17:30:00"));
        QCOMPARE(ReadConfigValue(QStringLiteral("Server"), QStringLiteral("Duty")), QStringLiteral("127.0.0.50"));
        QCOMPARE(ConfigDutyInTime, QStringLiteral("08:45:00"));
        const QString today = locale_fmt::DateToStr(QDate::currentDate());
        // The send runs on a thread of its own. Waiting for it shows that the row is still marked
        // as waiting after the failed attempt, not merely before it.
        QVERIFY(records::WaitForSendThreads(60000));
        QCOMPARE(dutyRows(), QStringList{today + QStringLiteral("|张三|财务|--|--|--|127.0.0.50|待签入")});
        // Polled with a timeout because the status text may arrive only once the event loop has
        // run, after the send thread is done.
        QTRY_COMPARE_WITH_TIMEOUT(frame->statusText(), QStringLiteral("Unable to connect server!"), 30000);
        // The message identity begins with the day, in the same format as the date column.
        QVERIFY(database->rows(QStringLiteral("select MsgID from T_duty")).value(0).startsWith(today));

        // Again the same day: refused at once.
        page->Button154Click();
        // The whole list is compared, so this also proves that no message box appeared in the
        // earlier steps.
        QCOMPARE(messages, QStringList{QStringLiteral("Please do not repeat check in!")});
        QCOMPARE(dutyRows().size(), 1);
        // Check out replaces the waiting check-in.
        page->Button155Click();
        QVERIFY(records::WaitForSendThreads(60000));
        // Still a single row: the check-out reuses the day's row and changes its send state, and
        // the times stay "--" because the server has not answered.
        QCOMPARE(dutyRows(), QStringList{today + QStringLiteral("|张三|财务|--|--|--|127.0.0.50|待签出")});
    }

    // Here this machine is the server, so the check-out is stamped directly in the local row and
    // nothing is queued for sending.
    void checkOutNeedsTodaysRowAndIsStampedOnTheServer()
    {
        // Making the server equal to the own address selects the local path and keeps the settings
        // dialog from opening.
        ConfigDutyServer = LocalIP;
        page->Image35Click();
        page->Button155Click();
        QCOMPARE(messages, QStringList{QStringLiteral("Please check in first!")});
        const QString today = locale_fmt::DateToStr(QDate::currentDate());
        database->exec(QStringLiteral("insert into T_duty (date, name, department, intime, outtime, state, sendstate) "
                                      "values ('%1', '张三', '财务', '08:00:00', '--', 'Check in', '已发送')")
                           .arg(today));
        // The latest second of the day as closing time makes practically any moment of the run
        // count as leaving early. The stored arrival, 08:00:00, lies before the fixture's 08:30:00
        // start, so the expected state carries no lateness.
        ConfigDutyOutTime = QStringLiteral("23:59:59");
        page->Button155Click();
        const QStringList rows = dutyRows();
        QCOMPARE(rows.size(), 1);
        // The empty field between the state and the send state is sendto: nobody was addressed.
        QVERIFY2(rows[0].endsWith(QStringLiteral("|Leave early||已发送")), qPrintable(rows[0]));
        // The leaving time stands right before the state, so a "--" there would mean that the
        // check-out was judged but not stamped.
        QVERIFY(!rows[0].contains(QStringLiteral("|--|Leave")));
        QCOMPARE(gridColumn(5), QStringList{QStringLiteral("Leave early")});
    }

    // One line per combination of whose record it is, whether this machine is the server, and the
    // record's state. A letter missing from "enabled" means that the button must be disabled, so
    // an empty string expects all four off.
    void dialogRules_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("enabled");  // buttons: R(equest) S(ign) U (submit) N(ormal)
        QTest::addColumn<bool>("reasonEditable");
        QTest::newRow("own, late") << true << false << QStringLiteral("Late") << QStringLiteral("R") << true;
        QTest::newRow("own, requested") << true << false << QStringLiteral("Request approval") << QStringLiteral("R")
                                        << true;
        QTest::newRow("own, signed") << true << true << QStringLiteral("Signed") << QStringLiteral("RU") << false;
        QTest::newRow("own, normal") << true << false << QStringLiteral("Normal") << QString() << false;
        QTest::newRow("other's, requested")
            << false << false << QStringLiteral("Request approval") << QStringLiteral("S") << false;
        QTest::newRow("other's, signed, here") << false << false << QStringLiteral("Signed") << QString() << false;
        QTest::newRow("other's, signed, on the server")
            << false << true << QStringLiteral("Signed") << QStringLiteral("N") << false;
        QTest::newRow("other's, absent") << false << false << QStringLiteral("Absent") << QString() << false;
    }

    // Inserts one record, opens it from the grid and compares the buttons with the table's
    // letters. It then clicks "Normal" where that is allowed and otherwise closes the dialog,
    // which must leave the record as it was.
    void dialogRules()
    {
        QFETCH(bool, own);
        QFETCH(bool, onServer);
        QFETCH(QString, state);
        QFETCH(QString, enabled);
        QFETCH(bool, reasonEditable);
        // Any address other than the own one puts this machine on the employee's side.
        ConfigDutyServer = onServer ? LocalIP : QStringLiteral("127.0.0.60");
        database->exec(QStringLiteral("insert into T_duty (date, name, department, intime, outtime, state, reason, "
                                      "Replyto, sendstate) values ('2026-03-05', '%1', '财务', '09:10:00', '--', '%2', "
                                      "'r', '127.0.0.12', '已发送')")
                           .arg(own ? Me : QStringLiteral("李四"), state));
        page->Image35Click();
        bool seen = false;
        // Capturing by reference is sound here: the work runs inside DBGrid17DblClick, while the
        // fetched values are still in scope.
        onNextModal<TfrmDuty>(
            [&](TfrmDuty *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Attendance"));
                QVERIFY(!d->DateTimePicker1->isEnabled());
                QCOMPARE(d->Button1->isEnabled(), enabled.contains(QLatin1Char('R')));
                QCOMPARE(d->Button2->isEnabled(), enabled.contains(QLatin1Char('S')));
                QCOMPARE(d->Button3->isEnabled(), enabled.contains(QLatin1Char('U')));
                QCOMPARE(d->Button4->isEnabled(), enabled.contains(QLatin1Char('N')));
                QVERIFY(d->Button5->isEnabled() && d->Button6->isEnabled());
                QCOMPARE(d->reasonMemo->isReadOnly(), !reasonEditable);
                QCOMPARE(d->intimeEdit->text(), QStringLiteral("09:10:00"));
                if (d->Button4->isEnabled())
                    d->Button4->click();
                else
                    d->Button6->click();
            },
            &seen);
        page->DBGrid17DblClick();
        QVERIFY(seen);
        QVERIFY(records::WaitForSendThreads(60000));
        // "Normal" on the server sends the confirmation back to the employee.
        QCOMPARE(database->rows(QStringLiteral("select state, sendto, sendstate from T_duty")),
                 QStringList{enabled == QStringLiteral("N") ? QStringLiteral("Normal|127.0.0.12|待确认")
                                                            : state + QStringLiteral("||已发送")});
    }

    // A new absence record, unlike an existing one, lets the employee pick the day and has all
    // four action buttons enabled. Submitting it must store the picked day, not today, and address
    // it to the configured server.
    void absentRecordTakesThePickedDayAndIsSubmitted()
    {
        ConfigDutyServer = QStringLiteral("127.0.0.70");
        page->Image35Click();
        bool seen = false;
        onNextModal<TfrmDuty>(
            [](TfrmDuty *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Absent"));
                QVERIFY(d->DateTimePicker1->isEnabled());
                for (QPushButton *b : {d->Button1, d->Button2, d->Button3, d->Button4})
                    QVERIFY(b->isEnabled());
                d->DateTimePicker1->setDate(QDate::currentDate().addDays(-1));
                // 600 characters against a limit of 500: the memo cuts the text as it is set. The
                // character is not ASCII, so the stored length of 500 shows that characters are
                // counted, not bytes.
                d->reasonMemo->setPlainText(QString(600, QChar(0x75c5)));
                QCOMPARE(d->reasonMemo->toPlainText().size(), TfrmDuty::ReasonMaxLength);
                d->Button3->click();
            },
            &seen);
        page->Button199Click();
        QVERIFY(seen);
        QVERIFY(records::WaitForSendThreads(60000));
        const QString yesterday = locale_fmt::DateToStr(QDate::currentDate().addDays(-1));
        QCOMPARE(dutyRows(), QStringList{yesterday + QStringLiteral("|张三|财务|--|--|Absent|127.0.0.70|待提交")});
        QCOMPARE(database->rows(QStringLiteral("select length(reason) from T_duty")), QStringList{QStringLiteral("500")});
    }

    // The report must follow the page's filter and not the whole table. Six rows go in; the March
    // range keeps five, and the April one, also "Late", would raise both the total and the late
    // figure if it leaked in.
    void reportCountsWhatThePageShows()
    {
        const char *rows[][3] = {
            {"2026-03-02", "张三", "Late"},        {"2026-03-03", "张三", "Late"},
            {"2026-03-04", "张三", "Leave early"}, {"2026-03-05", "李四", "Late and leave early"},
            {"2026-03-06", "李四", "Normal"},      {"2026-04-01", "张三", "Late"},
        };
        for (const auto &r : rows)
            database->exec(
                QStringLiteral("insert into T_duty (date, name, department, state) values ('%1', '%2', '财务', '%3')")
                    .arg(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2])));
        page->Image35Click();
        control<QCheckBox>("DutyFromCheck")->setChecked(true);
        control<QDateEdit>("DutyFromDate")->setDate(QDate(2026, 3, 1));
        control<QCheckBox>("DutyToCheck")->setChecked(true);
        control<QDateEdit>("DutyToDate")->setDate(QDate(2026, 3, 31));
        page->Button158Click();
        QCOMPARE(gridColumn(0).size(), 5);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("duty.pdf"));
        bool seen = false;
        onNextModal<QPrintPreviewDialog>(
            [pdf](QPrintPreviewDialog *preview) {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                // Emitting the signal by hand makes the report paint onto the PDF printer through
                // the same connection the preview uses, so the printed text can be read back.
                emit preview->paintRequested(&printer);
                preview->reject();
            },
            &seen);
        page->Button268Click();
        QVERIFY(seen);
        records_ui::Report *report = frmPrintDuty()->findReport(TfrmPrintDuty::Statistics().name);
        QVERIFY(report);
        // The attendance report belongs to its own form; the general print form must not know one
        // of that name.
        QVERIFY(!records_ui::frmPrints()->findReport(TfrmPrintDuty::Statistics().name));
        QCOMPARE(report->title(), QStringLiteral("From 2026-03-01 To 2026-03-31 Attendance statistics"));
        // Five rows, two "Late", one "Leave early" and one with both. The combined state is
        // counted by itself: adding it to "Late" would give 3.
        QCOMPARE(figures(*report), (QStringList{"5", "2", "1", "1"}));
        const QString text = pdfText(pdf);
        for (const char *expected : {"Attendance statistics", "Full Name", "Start Time", "张三", "李四",
                                     "Late and leave early", "Attendance:", "Leave early:"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);

        // Unticked pickers and a state filter: the title alone, every figure replaced.
        control<QCheckBox>("DutyFromCheck")->setChecked(false);
        control<QCheckBox>("CheckBox3")->click();
        control<QComboBox>("DutyStateList")->setCurrentText(QStringLiteral("Normal"));
        page->Button158Click();
        onNextModal<QPrintPreviewDialog>([](QPrintPreviewDialog *preview) { preview->reject(); }, &seen);
        page->Button268Click();
        // The pointer from the first run is used again, so this also checks that a second run
        // updates the same report object.
        QCOMPARE(report->title(), QStringLiteral(" Attendance statistics"));
        QCOMPARE(figures(*report), (QStringList{"1", "0", "0", "0"}));
    }

private:
    // All records in order of insertion, one string per row with the fields joined by "|"; a null
    // or empty field leaves nothing between two bars.
    QStringList dutyRows() const
    {
        return database->rows(QStringLiteral(
            "select date, name, department, intime, outtime, state, sendto, sendstate from T_duty order by id"));
    }

    // What the grid displays, which can differ from the table when the page has not reloaded its
    // query.
    QStringList gridColumn(int column) const
    {
        QStringList texts;
        const QAbstractItemModel *model = page->grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }

    // Figures in the order in which the report's descriptor lists its summaries, so expected lists
    // must follow that order.
    QStringList figures(const records_ui::Report &report) const
    {
        QStringList texts;
        for (const auto &summary : report.descriptor().summaries)
            texts << report.figure(summary.caption);
        return texts;
    }

    // Lives as long as the test object, across all test functions, and removes its files when that
    // is destroyed.
    QTemporaryDir iniDir;
    // Not owned; set again in init because every test builds a new window.
    DutyPage *page = nullptr;
};

// The application object must exist before any widget is made. qExec returns the number of failed
// tests, which becomes the exit code.
int main(int argc, char **argv)
{
    VelboApplication app(argc, argv);
    gui_thread::init();
    DutyUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "duty_ui_test.moc"
