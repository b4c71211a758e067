// The office-supplies page with its two tabs, the meeting page, their dialogs and reports on a
// real main window over a real database file. The recipient chooser, file dialogs and the shell
// are answered by the test; send runs go to a port nobody listens on.

#include "RecordsUiFixture.h"

#include "client/core/Globals.h"
#include "client/core/forms/Startup.h"
#include "client/records/forms/AppointPage.h"
#include "client/core/forms/RecordCards.h"
#include "client/records/forms/TfrmAppoint.h"
#include "client/records/forms/TfrmPrints.h"
#include "client/records/forms/TfrmThings.h"
#include "client/records/forms/ThingsPage.h"
#include "platform/locale/Locale.h"
#include "platform/shell/Shell.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/FileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

using namespace records_ui_test;

namespace {

// Exercises the office-supplies page and the meeting page from click to database row, and from
// filter to printed report. Tests queue an answer for a modal dialog, click the page's button,
// which blocks until that answer closes the dialog, then read the table back. Reports are painted
// into a temporary PDF and searched as text. Requests to the shell are recorded in a list instead
// of being carried out, so opening a file or starting a program can be checked by verb and target.
// Today is taken once at program start and shared by all comparisons.
const QString Today = locale_fmt::DateToStr(QDate::currentDate());

// What the report's preview would print, onto a PDF file; its text.
QString previewText(const std::function<void()> &open)
{
    // Deleted with its file on return, so the text has to be extracted before the function ends.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    bool seen = false;
    // Must be queued before open() is called, as that call does not return while the preview is
    // up.
    onNextModal<QPrintPreviewDialog>(
        [pdf](QPrintPreviewDialog *preview) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            // The report paints in answer to this signal; handing it a PDF printer runs the real
            // painting code without a printer or a visible preview.
            emit preview->paintRequested(&printer);
            preview->reject();
        },
        &seen);
    open();
    // An empty text when no preview opened, so a caller that looks for expected words fails
    // instead of reading a file that was never written.
    return seen ? pdfText(pdf) : QString();
}

}  // namespace

// Both pages share one fixture because they need the same setup: a fresh database, a chooser that
// returns nextChoice, and a recording shell.
class OfficeMeetingUiTest : public QObject, public RecordsUiFixture {
    Q_OBJECT
private slots:
    // Runs before each test function; the pages are checked after setUpRecords because that call
    // installs them.
    void init()
    {
        setUpRecords();
        QVERIFY(thingsPage && appointPage);
        // The test object is shared by all test functions, so requests left by an earlier one
        // would spoil the counts.
        requests.clear();
        shell::setHandler([this](shell::Verb verb, const QString &target, const QString &folder) {
            requests << ShellRequest{verb, target, folder};
            // Reports success, so the code under test continues as if the program had started or
            // the file had opened.
            return true;
        });
    }

    // The handler captures this object and writes to its list, so it is removed before the rest is
    // taken down.
    void cleanup()
    {
        shell::setHandler({});
        tearDownRecords();
    }

    // Opening the page activates the queries of both tabs at once, and each tab must hold its own
    // controls.
    void suppliesPageHasItsTwoTabs()
    {
        frame->show();
        thingsPage->Image54Click();
        QVERIFY(frame->page(QStringLiteral("Panel37"))->isVisible());
        // Both have to be active although only one tab is in front; the second tab does not wait
        // for its first showing.
        QVERIFY(DataM->TthingsQuery.Active() && DataM->TuseThingsQuery.Active());
        QCOMPARE(thingsPage->tabs()->tabText(0), QStringLiteral("Use office supplies"));
        QCOMPARE(thingsPage->tabs()->tabText(1), QStringLiteral("Procurement Registration"));
        QCOMPARE(control<QLabel>("Label229")->text(), QStringLiteral("0 received,   0 in the queue"));
        // The counter stands in the page's heading, over both tabs.
        QVERIFY(control<QWidget>("Panel37Header")->isAncestorOf(control<QLabel>("Label229")));
        QVERIFY(thingsPage->tabs()->isAncestorOf(&thingsPage->useThings()));
        QVERIFY(thingsPage->things().isAncestorOf(thingsPage->things().button(QStringLiteral("Button311"))));
    }

    // First the defaults and the saving of an own purchase, then a colleague's purchase, which
    // must open with its fields disabled and without a change to its send state.
    void newPurchaseAndTheRulesOfAnotherOne()
    {
        thingsPage->Image54Click();
        bool seen = false;
        onNextModal<TfrmThings>(
            [](TfrmThings *d) {
                QCOMPARE(d->windowTitle(), TfrmThings::NewCaption());
                QCOMPARE(d->Edit1->text(), Today);
                QCOMPARE(d->dt1->date(), QDate::currentDate());
                QCOMPARE(d->Edit2->text(), MyDepartment);
                QCOMPARE(d->Edit3->text(), Me);
                QCOMPARE(d->Edit4->text(), QStringLiteral("--"));
                // Three number fields, each starting at "0", compared in one go as "000".
                QCOMPARE(d->Edit5->text() + d->Edit6->text() + d->Edit7->text(), QStringLiteral("000"));
                QCOMPARE(d->ComboBox1->currentText(), QStringLiteral("Have stocks"));
                QVERIFY(!d->Edit1->isEnabled() && !d->Edit2->isEnabled() && !d->Edit3->isEnabled());
                d->Edit4->setText(QStringLiteral("订书机"));
                d->Edit5->clear();
                // Typed key by key because setText bypasses a line edit's validator. The field was
                // cleared first, as otherwise the digits would join the default "0"; the "x" is
                // dropped and 12.5 remains.
                QTest::keyClicks(d->Edit5, QStringLiteral("x12.5"));  // letters are refused
                // The picker's day is what gets stored as the date, although Edit1 goes on naming
                // today.
                d->dt1->setDate(QDate(2026, 11, 30));
                d->ComboBox1->setCurrentText(QStringLiteral("Used up"));
                d->Button1->click();
            },
            &seen);
        thingsPage->Button311Click();
        QVERIFY(seen);
        // The count was never touched and keeps its default 0; the last field, sendstate, is empty
        // because the purchase was only saved.
        QCOMPARE(database->rows(QStringLiteral("select date, title, department, name, price, count, state, sendstate "
                                               "from T_things")),
                 QStringList{QStringLiteral("2026-11-30|订书机|财务|张三|12.5|0|Used up|")});

        // A colleague's purchase, as received: nothing of it can be changed, opening it marks nothing.
        QVERIFY(database->exec(
            QStringLiteral("insert into T_things (date, title, department, name, price, count, "
                           "remain, state) values ('2026-12-01', '笔', '销售', '李四', 2, 3, 1, 'Have stocks')")));
        // The row was inserted behind the grid's back. After this click the dialog is expected to
        // open on it, the newest row.
        thingsPage->Button317Click();
        // Reset because the queued work runs only if an event loop does: should no dialog open,
        // the true from the first one would still stand.
        seen = false;
        onNextModal<TfrmThings>(
            [](TfrmThings *d) {
                QCOMPARE(d->Edit4->text(), QStringLiteral("笔"));
                QCOMPARE(d->dt1->date(), QDate(2026, 12, 1));
                for (QWidget *w :
                     std::initializer_list<QWidget *>{d->dt1, d->Edit4, d->Edit5, d->Edit6, d->Edit7, d->ComboBox1})
                    QVERIFY(!w->isEnabled());
                d->Button2->click();
            },
            &seen);
        thingsPage->Button312Click();
        QVERIFY(seen);
        QCOMPARE(database->rows(QStringLiteral("select sendstate from T_things where title='笔'")),
                 QStringList{QString()});
    }

    // Each forward of the same requisition must carry a new msgid. One forward from the dialog and
    // two from the page give three identities, and all of them have to differ.
    void requisitionsGetANewIdentityAtEachForwardFromThePage()
    {
        thingsPage->Image54Click();
        bool seen = false;
        onNextModal<TfrmUseThings>(
            [](TfrmUseThings *d) {
                QCOMPARE(d->windowTitle(), TfrmUseThings::NewCaption());
                QCOMPARE(d->Edit1->text(), Today);
                QCOMPARE(d->Edit4->text(), QStringLiteral("--"));
                QCOMPARE(d->ComboBox1->currentText(), QStringLiteral("Apply"));
                d->Edit4->setText(QStringLiteral("A4纸"));
                d->Button4->click();
            },
            &seen);
        // Set before the click, since the chooser is consulted while the dialog is still open. It
        // is not reset, so the later forwards go to the same colleague.
        nextChoice = RecipientChoice{{QStringLiteral("127.0.0.12")}, QStringLiteral("(销售)李四;")};
        thingsPage->Button192Click();
        QVERIFY(seen);
        const QStringList first = database->rows(
            QStringLiteral("select title, name, state, sendto, msgid from T_use_things"));
        QCOMPARE(first.size(), 1);
        QVERIFY2(first[0].startsWith(QStringLiteral("A4纸|张三|Apply|127.0.0.12|") + Today), qPrintable(first[0]));

        // Field 4, counting from zero, is the msgid; section without an end takes the rest of the
        // line.
        QStringList identities{first[0].section(QLatin1Char('|'), 4)};
        for (int i = 0; i < 2; ++i) {
            // The previous send must have ended before the record is forwarded again, or both runs
            // would work on the same row.
            QVERIFY(records::WaitForSendThreads(60000));
            thingsPage->Button304Click();
            thingsPage->Button306Click();
            const QStringList row = database->rows(QStringLiteral("select sendstate, sendto, msgid from T_use_things"));
            // The requisition is waiting to be sent again, to the same address.
            QCOMPARE(row[0].section(QLatin1Char('|'), 0, 1), QStringLiteral("待发送|127.0.0.12"));
            identities << row[0].section(QLatin1Char('|'), 2);
        }
        // A set drops duplicates, so a size of 3 means that no identity was reused.
        QCOMPARE(QSet<QString>(identities.begin(), identities.end()).size(), 3);
    }

    // The report covers what the page's filter leaves, in its rows as well as in its sums. Three
    // purchases go in, and the title filter keeps the two pens.
    void purchaseReportSumsWhatTheTitleFilterShows()
    {
        QVERIFY(database->exec(
            QStringLiteral("insert into T_things (date, title, department, name, price, count, remain, state) values "
                           "('2026-12-01', '红色笔', '财务', '张三', 2.5, 4, 4, 'Have stocks'),"
                           "('2026-12-02', '蓝色笔', '财务', '张三', 3, 2, 0, 'Used up'),"
                           "('2026-12-03', '订书机', '销售', '李四', 20, 1, 1, 'Have stocks')")));
        thingsPage->Image54Click();
        control<QLineEdit>("ThingsTitleEdit")->setText(QStringLiteral("笔"));
        control<QCheckBox>("ThingsFromCheck")->setChecked(true);
        control<QDateEdit>("ThingsFromDate")->setDate(QDate(2026, 12, 1));
        control<QCheckBox>("ThingsToCheck")->setChecked(true);
        control<QDateEdit>("ThingsToDate")->setDate(QDate(2026, 12, 31));
        thingsPage->Button316Click();
        // The exact text matters: the date bounds come before the title although the title was
        // typed first, the values travel as parameters, and descending ids put the newest purchase
        // on top.
        QCOMPARE(DataM->TthingsQuery.SQL(),
                 QStringLiteral("select * from t_things where title is not null and cdate([date])>= cdate(:fromdate) and "
                                "cdate([date])<= cdate(:todate) and [title] like :c0 order by id desc"));
        QCOMPARE(DataM->TthingsQuery.RecordCount(), 2);
        const QString text = previewText([] { thingsPage->Button315Click(); });
        records_ui::Report *report = records_ui::frmPrints()->findReport(QStringLiteral("RepThing"));
        QVERIFY(report);
        QCOMPARE(report->title(), QStringLiteral("From 2026-12-01 To 2026-12-31 Procurement of office supplies"));
        QCOMPARE(report->figure(QStringLiteral("Procurements:")), QStringLiteral("2"));
        // Price times count, summed over the filtered rows: 2.5 × 4 + 3 × 2 = 16. The stapler, 20
        // × 1, would make it 36 if the filter were ignored.
        QCOMPARE(report->figure(QStringLiteral("Total amount:")), QStringLiteral("16"));
        for (const char *expected : {"Supplies Name", "Purchaser", "红色笔", "蓝色笔", "Total amount:", "16"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(!text.contains(QStringLiteral("订书机")));

        // No row matches: the count is zero, the sum empty.
        control<QLineEdit>("ThingsTitleEdit")->setText(QStringLiteral("纸"));
        thingsPage->Button316Click();
        // Run only for its effect on the figures; the text is not needed. The report found above
        // is the one updated, which is why the same pointer is read again.
        previewText([] { thingsPage->Button315Click(); });
        QCOMPARE(report->figure(QStringLiteral("Procurements:")), QStringLiteral("0"));
        QCOMPARE(report->figure(QStringLiteral("Total amount:")), QString());
    }

    // Fills in a meeting completely, with invitees, participants, an attached file and a
    // conference start, and compares the stored row field by field. A second visit to the same
    // meeting covers the case where the attachment no longer exists.
    void newMeetingWithMembersAndAFile()
    {
        appointPage->Image46Click();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("议程.txt"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("agenda");
        }
        bool seen = false;
        onNextModal<TfrmAppoint>(
            [this, file](TfrmAppoint *d) {
                QCOMPARE(d->windowTitle(), TfrmAppoint::NewCaption());
                QCOMPARE(d->Edit1->text(), Today);
                // The time field depends on the moment of the run, so only its being a readable
                // time is checked.
                QVERIFY(locale_fmt::StrToTime(d->Edit2->text()).has_value());
                QCOMPARE(d->Edit3->text(), QStringLiteral("Company"));
                QCOMPARE(d->Edit5->text(), Me);
                QVERIFY(d->Edit3->isReadOnly() && d->Edit5->isReadOnly() && !d->Edit6->isEnabled());
                d->Edit4->setText(QStringLiteral("年终总结"));
                d->dt1->setDate(QDate(2026, 12, 28));
                d->dt2->setTime(QTime(9, 30));
                d->DBLB1->setCurrentIndex(d->DBLB1->findText(QStringLiteral("销售")));
                // Setting the index from code does not emit activated, which Qt reserves for a
                // choice by the user, so the test emits it to let the dialog react.
                emit d->DBLB1->activated(d->DBLB1->currentIndex());
                nextChoice = RecipientChoice{{QStringLiteral("127.0.0.11"), QStringLiteral("127.0.0.12"),
                                              QStringLiteral("127.0.0.13")},
                                             QStringLiteral("(财务)张三;(销售)李四;(财务)王五;")};
                // Button10 fills the invitees and Button11 the participants; each takes whatever
                // nextChoice holds at the time of the click.
                d->Button10->click();
                nextChoice = RecipientChoice{{QStringLiteral("127.0.0.12")}, QStringLiteral("(销售)李四;")};
                d->Button11->click();
                nextChoice.reset();
                d->Button11->click();  // a cancelled chooser keeps the participants
                // The chooser's text ends every name with ";". The memo shows the names joined by
                // ", " with nothing after the last one.
                QCOMPARE(d->Memo1->toPlainText(), QStringLiteral("(财务)张三, (销售)李四, (财务)王五"));
                d->Memo3->setPlainText(QStringLiteral("一、总结\n二、计划"));
                // Answers the file dialog that Button7 is about to open, so it has to be set
                // first.
                ui::setNextFileName(file);
                d->Button7->click();
                QCOMPARE(d->Edit6->text(), file);
                d->Button9->click();  // "Open Annex"
                d->Button6->click();  // "Video conferencing"
                d->Button1->click();
            },
            &seen);
        appointPage->Button319Click();
        QVERIFY(seen);
        // members holds the three invitees and members2 the one participant, who is still there
        // after the cancelled chooser. The line break in the content survives, and attach is the
        // full path.
        QCOMPARE(database->rows(QStringLiteral(
                     "select todate, totime, department, subject, recorder, members, members2, content, attach, "
                     "sendstate from T_appoint")),
                 QStringList{QStringLiteral("2026-12-28|09:30:00|销售|年终总结|张三|(财务)张三, (销售)李四, (财务)王五|"
                                            "(销售)李四|一、总结\n二、计划|%1|")
                                 .arg(file)});
        // One request for the attachment and one for the conference, in the order of the clicks;
        // saving the meeting adds none.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].verb, shell::Verb::Open);
        QCOMPARE(requests[0].target, file);
        // The conference client of the program folder, in its app/ folder.
        QCOMPARE(requests[1].verb, shell::Verb::Start);
        QCOMPARE(requests[1].target, QDir(AppDir).filePath(QStringLiteral("app/parlex")));
        QCOMPARE(requests[1].folder, QDir(AppDir).filePath(QStringLiteral("app")));

        // A file that is gone is not opened; the page's button starts parlex too.
        QFile::remove(file);
        seen = false;
        onNextModal<TfrmAppoint>(
            [](TfrmAppoint *d) {
                d->Button9->click();
                d->Button2->click();
            },
            &seen);
        appointPage->Button327Click();
        QVERIFY(seen);
        appointPage->Button328Click();
        // Two from the first dialog and one from the page's button. A request for the deleted file
        // would make it four.
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[2].verb, shell::Verb::Start);
    }

    // Department, subject and start day are combined, and each removes something: the first
    // meeting is too early, the third belongs to another department, and only the second remains.
    void meetingQueryAndPrintForm()
    {
        QVERIFY(database->exec(QStringLiteral(
            "insert into T_appoint (todate, totime, department, subject, recorder, members, members2, content) values "
            "('2026-12-05', '09:00:00', '财务', '预算会', '张三', '(财务)王五', '(财务)王五', '预算草案'),"
            "('2026-12-20', '14:00:00', '财务', '预算复核', '王五', '(销售)李四', '(销售)李四', '复核结论'),"
            "('2026-12-21', '10:00:00', '销售', '预算沟通', '李四', '', '', '其他')")));
        appointPage->Image46Click();
        control<QCheckBox>("CheckBox29")->click();
        control<QComboBox>("AppointDepartmentList")->setCurrentText(MyDepartment);
        control<QLineEdit>("AppointSubjectEdit")->setText(QStringLiteral("预算"));
        control<QCheckBox>("AppointFromCheck")->setChecked(true);
        control<QDateEdit>("AppointFromDate")->setDate(QDate(2026, 12, 10));
        appointPage->Button320Click();
        // The To picker is left unticked, so the text has no upper bound; an unused filter adds no
        // condition.
        QCOMPARE(DataM->TAppointQuery.SQL(),
                 QStringLiteral("select * from t_appoint where 1=1 and department=:department and cdate([todate])>= "
                                "cdate(:fromdate) and [subject] like :c0 order by id desc"));
        QCOMPARE(DataM->TAppointQuery.RecordCount(), 1);

        // Lifts the filter: the printed form below must also contain the meeting of 2026-12-05,
        // which the query had just excluded.
        appointPage->Button321Click();
        const QString text = previewText([] { appointPage->Button322Click(); });
        for (const char *expected : {"预算会", "预算复核", "Held sector:", "Recorder:", "Invitee:", "Participants:",
                                     "(销售)李四", "复核结论", "2026-12-20"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }

private:
    // One call of the shell handler, kept as it was received.
    struct ShellRequest {
        shell::Verb verb;
        QString target;
        QString folder;
    };
    QList<ShellRequest> requests;
};

// The same start as in the attendance tests: application, then GUI thread, then tests, with the
// number of failures as exit code.
int main(int argc, char **argv)
{
    VelboApplication app(argc, argv);
    gui_thread::init();
    OfficeMeetingUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "office_meeting_ui_test.moc"
