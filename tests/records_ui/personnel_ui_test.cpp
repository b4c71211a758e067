// The personnel page with its two tabs, the staff-file and evaluation dialogs and their reports
// on a real main window over a real database file. The recipient chooser, the password prompt,
// file dialogs and the shell are answered by the test; send runs go to a port nobody listens on.

#include "RecordsUiFixture.h"

#include "client/core/forms/Startup.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/Counters.h"
#include "client/records/forms/PersonnelPage.h"
#include "client/core/forms/RecordCards.h"
#include "client/records/forms/TfrmEmployee.h"
#include "client/records/forms/TfrmExamine.h"
#include "client/records/forms/TfrmPrints.h"
#include "platform/locale/Locale.h"
#include "platform/shell/Shell.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/FileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using records_ui::RecipientChoice;
using namespace records_ui_test;

// The tests open both tabs through one launch handler, put rows into T_employee and T_Examine by
// SQL, and judge the result by the grids, the table contents, the messages and the text of printed
// PDFs. One object serves all tests, so init() empties `opened`, the list that the shell handler
// fills with each path it is given. Modal dialogs and previews are answered by callbacks that must
// be registered before the click that opens them. Checks inside a callback count only if it ran,
// which is why many tests also verify a `seen` flag.
class PersonnelUiTest : public QObject, public records_ui_test::RecordsUiFixture {
    Q_OBJECT
private slots:
    void init()
    {
        setUpRecords();
        // When a check in init() fails, Qt Test skips the test function, so none of the tests goes
        // on to use a null page pointer.
        QVERIFY(employeePage && examinePage);
        opened.clear();
        // The handler refers to this object and answers true as if the path had been opened. It is
        // replaced at each init() and removed in cleanup(), before the records are taken down.
        shell::setHandler([this](shell::Verb, const QString &path, const QString &) {
            opened << path;
            return true;
        });
    }

    void cleanup()
    {
        shell::setHandler(nullptr);
        tearDownRecords();
    }

    void launchEntryOpensBothTabs()
    {
        // The page's isVisible() can only be true when the window around it is shown.
        frame->show();
        auto *image = launchEntry<QToolButton>("leftPanel6", "Image52");
        auto *label = launchEntry<QLabel>("leftPanel6", "Label213");
        QVERIFY(image && label);
        QCOMPARE(label->text(), QStringLiteral("Employees"));
        // The tick and the old date are set on purpose before the page is opened. The checks after
        // the click then show that opening resets both, to no tick and to today.
        control<QCheckBox>("EmployeeFromCheck")->setChecked(true);
        control<QDateEdit>("DateTimePicker13")->setDate(QDate(2020, 1, 1));
        image->click();
        QVERIFY(frame->page(QStringLiteral("Panel42"))->isVisible());
        // One launch entry has to open the queries of both tabs, although only the first tab is in
        // front.
        QVERIFY(DataM->TEmployeeQuery.Active() && DataM->TExamineQuery.Active());
        QVERIFY(!control<QCheckBox>("EmployeeFromCheck")->isChecked());
        QCOMPARE(control<QDateEdit>("DateTimePicker13")->date(), QDate::currentDate());
        QCOMPARE(control<QLabel>("Panel42Title")->text(), QStringLiteral("Personnel Management"));
        QCOMPARE(control<QLabel>("Label258")->text(), QStringLiteral("0 received,   0 in the queue"));
        QCOMPARE(control<QComboBox>("ComboBox14")->currentText(), QStringLiteral("On-the-job"));
        auto *tabs = control<QTabWidget>("Panel42Tabs");
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Staff information"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Assessment records"));
        QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("TabSheet13"));
        QCOMPARE(employeePage->button(QStringLiteral("Button367"))->toolTip(), QStringLiteral("本月"));
        QCOMPARE(employeePage->button(QStringLiteral("Button373"))->toolTip(), QStringLiteral("本月"));
        QCOMPARE(headers(*examinePage),
                 (QStringList{"Date", "No. staff", "Department", "Name", "Evaluation theme", "Score", "Sate"}));
        QVERIFY(messages.isEmpty());

        // Another page is brought up first; otherwise Panel42 would still be visible from the
        // click and the check on OpenPage() would prove nothing.
        frame->ShowPage(frame->page(QStringLiteral("Panel1")));
        frame->OpenPage(QStringLiteral("Panel42"));
        QVERIFY(frame->page(QStringLiteral("Panel42"))->isVisible());
    }

    void newStaffFileStartsTodayAndPreviewsItsPhoto()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("照片.png"));
        // A picture of a single colour makes the preview easy to check: whatever size it is drawn
        // at, a pixel inside it must still be blue.
        QImage image(40, 50, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(png));
        const QString today = locale_fmt::DateToStr(QDate::currentDate());
        employeePage->Image52Click();
        bool seen = false;
        onNextModal<TfrmEmployee>(
            [&](TfrmEmployee *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Register"));
                QCOMPARE(d->indateEdit->text(), today);
                QCOMPARE(d->birthdayEdit->text(), today);
                QCOMPARE(d->dt1->date(), QDate::currentDate());
                QCOMPARE(d->dt2->date(), QDate::currentDate());
                QCOMPARE(d->statusBox->currentText(), QStringLiteral("Entry registration"));
                // Only the birthday's picker is moved. In the stored row birthday must read
                // 1990-07-08 while indate keeps today's date, so each picker writes to its own
                // field.
                d->dt2->setDate(QDate(1990, 7, 8));
                d->nameEdit->setText(QStringLiteral("赵六"));
                QTest::keyClicks(d->tel2Edit, QStringLiteral("0571-2222"));
                pick(d->departmentBox, QStringLiteral("销售"));
                // Answers the file dialog in advance; the click on Button3 takes this name instead
                // of waiting for a user.
                ui::setNextFileName(png);
                d->Button3->click();
                // Comparing a pixel proves that the chosen file is shown; a check for a non-null
                // pixmap would also accept some other picture.
                QVERIFY(d->photoPreview->pixmap().toImage().pixelColor(1, 1) == QColor(Qt::blue));
                QCOMPARE(d->photoEdit->text(), png);
                d->Button9->click();
            },
            &seen);
        employeePage->button(QStringLiteral("Button370"))->click();
        QVERIFY(seen);
        const QStringList rows = database->rows(
            QStringLiteral("select indate, birthday, name, department, tel2, status, photo, sendstate from T_employee"));
        // The text after the last '|' is sendstate, which is empty because the file was saved and
        // not sent.
        QCOMPARE(rows,
                 QStringList{QStringLiteral("%1|1990-07-08|赵六|销售|0571-2222|Entry registration|%2|").arg(today, png)});
        const QString msgid = database->rows(QStringLiteral("select MsgID from T_employee")).value(0);
        // The identity is today's date followed by at least one digit and nothing else. The value
        // itself is printed on failure, since the digits are not known beforehand.
        QVERIFY2(QRegularExpression(QStringLiteral("^") + today + QStringLiteral("\\d+$")).match(msgid).hasMatch(),
                 qPrintable(msgid));
        // Column 3 of the grid holds the name. The new file must appear on the page without a new
        // query from the test.
        QCOMPARE(gridOf(*employeePage, 3), QStringList{QStringLiteral("赵六")});

        // Opened again, the preview loads the file's photo; a photo that is no picture is
        // reported and leaves the dialog usable; an arrival without a photo reports nothing.
        onNextModal<TfrmEmployee>([](TfrmEmployee *d) {
            QVERIFY(!d->photoPreview->pixmap().isNull());
            d->Button2->click();
        });
        employeePage->Button381Click();
        // A photo that loads must leave no message; this also sets the starting point of zero for
        // the two counts below.
        QVERIFY(messages.isEmpty());
        // The path lies in the temporary directory, where no such file was made. Writing it by SQL
        // goes past the page, so the page has to load its rows again before the dialog can see it.
        database->exec(QStringLiteral("update T_employee set photo='%1'").arg(dir.filePath(QStringLiteral("none.png"))));
        employeePage->Button365Click();
        onNextModal<TfrmEmployee>([](TfrmEmployee *d) {
            QVERIFY(d->photoPreview->pixmap().isNull());
            d->Button2->click();
        });
        employeePage->Button381Click();
        QCOMPARE(messages.size(), 1);
        database->exec(QStringLiteral("update T_employee set photo=''"));
        employeePage->Button365Click();
        onNextModal<TfrmEmployee>([](TfrmEmployee *d) { d->Button2->click(); });
        employeePage->Button381Click();
        // Still 1, the message from the missing picture: opening a file without a photo has added
        // none.
        QCOMPARE(messages.size(), 1);
    }

    void staffFileButtons_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("row");  // status|checker|checked|sendto|sendstate afterwards
        // Here the page writes the Chinese text into both status and sendstate and replaces the
        // checker with the chosen people. The list of those who have already checked stays as it
        // was.
        QTest::newRow("page: submitted for approval")
            << "Button367"
            << "待审批|(销售)李四;(财务)王五|(人事)孙七|127.0.0.12;127.0.0.13|待审批";
        // Sending on is not a request: status, checker and checked keep their values, and only
        // sendto and sendstate change.
        QTest::newRow("page: send to") << "Button373"
                                       << "On-the-job|(人事)孙七|(人事)孙七|127.0.0.12;127.0.0.13|待发送";
        // Differs from the page's own request in one column: the dialog stores the English
        // "Request approval" as status, while sendstate is the same.
        QTest::newRow("dialog: request approval")
            << "Button1"
            << "Request approval|(销售)李四;(财务)王五|(人事)孙七|127.0.0.12;127.0.0.13|待审批";
        // Signing adds the user to the end of checked, after a semicolon, and keeps the earlier
        // entry. The answer goes to the row's replyto address, so the recipients prepared for the
        // chooser do not appear.
        QTest::newRow("dialog: sign") << "Button4"
                                      << "Signed|(人事)孙七|(人事)孙七;(财务)张三|10.0.0.9|待通过";
        QTest::newRow("dialog: send to") << "Button5"
                                         << "On-the-job|(人事)孙七|(人事)孙七|127.0.0.12;127.0.0.13|待发送";
    }

    void staffFileButtons()
    {
        QFETCH(QString, press);
        QFETCH(QString, row);
        // Each tested column starts with a value of its own, so a button that wrongly overwrites
        // or clears one is noticed.
        QVERIFY(database->exec(QStringLiteral(
            "insert into T_employee (name, department, status, checker, checked, MsgID, replyto, sendstate) values "
            "('赵六', '销售', 'On-the-job', '(人事)孙七', '(人事)孙七', 'E1', '10.0.0.9', '新')")));
        employeePage->Image52Click();
        nextChoice = RecipientChoice{{QStringLiteral("127.0.0.12"), QStringLiteral("127.0.0.13")},
                                     QStringLiteral("(销售)李四;(财务)王五;")};
        // The name decides where the button is looked up: Button367 and Button373 are on the page,
        // Button1, Button4 and Button5 in the dialog. A dialog button whose name began with
        // "Button3" would be sought on the page, so it could not be added to the data without
        // changing this test.
        if (press.startsWith(QStringLiteral("Button3"))) {
            employeePage->button(press)->click();
        } else {
            bool seen = false;
            // The name is captured by value, and the button is found by its object name, because
            // the data row knows it only as text.
            onNextModal<TfrmEmployee>([press](TfrmEmployee *d) { d->findChild<QPushButton *>(press)->click(); }, &seen);
            employeePage->Button381Click();
            QVERIFY(seen);
        }
        QVERIFY(records::WaitForSendThreads(60000));
        // The identity E1 is added to each expected row here: no button may change it, since it
        // ties the copies of a record together.
        QCOMPARE(database->rows(
                     QStringLiteral("select status, checker, checked, sendto, sendstate, MsgID from T_employee")),
                 QStringList{row + QStringLiteral("|E1")});
    }

    void openingAnArrival()
    {
        // A staff file is read once opened and counted; an evaluation stays as it arrived.
        QVERIFY(database->exec(QStringLiteral("insert into T_employee (name, sendstate) values ('赵六', '新')")));
        QVERIFY(database->exec(QStringLiteral("insert into T_Examine (name, sendstate) values ('赵六', '新')")));
        employeePage->Image52Click();
        // The row was inserted by SQL, which no page notices, so the count is asked for
        // explicitly.
        UpdateEmployeeCounter();
        // The label is filled in later, not within the call. The macro keeps the event loop
        // running and checks again until the text matches or 30 seconds have passed.
        QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>("Label258")->text(), QStringLiteral("1 received,   0 in the queue"),
                                  30000);
        onNextModal<TfrmEmployee>([](TfrmEmployee *d) { d->Button2->click(); });
        employeePage->DBGridEh9DblClick();
        // A record that has been read gets a single space as sendstate, which is not the same as
        // an empty text, so the comparison is exact.
        QCOMPARE(database->rows(QStringLiteral("select sendstate from T_employee")), QStringList{QStringLiteral(" ")});
        // The test does not ask for a new count this time; opening the file has to bring the
        // number back to 0 by itself.
        QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>("Label258")->text(), QStringLiteral("0 received,   0 in the queue"),
                                  30000);
        bool seen = false;
        onNextModal<TfrmExamine>([](TfrmExamine *d) { d->Button2->click(); }, &seen);
        examinePage->DBGridEh10DblClick();
        // The unchanged sendstate checked next would also result if no dialog had opened at all,
        // so the test first makes sure that it did.
        QVERIFY(seen);
        QCOMPARE(database->rows(QStringLiteral("select sendstate from T_Examine")), QStringList{QStringLiteral("新")});
    }

    void staffFileQuery_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("state");  // "" unticked
        QTest::addColumn<QString>("name");   // "" unticked
        QTest::addColumn<QDate>("from");     // null unticked
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("names");  // the grid's names, newest first
        // The rows are inserted in the order N1, N10, N2, and the grid shows the last one inserted
        // first. The expected lists below follow the same order.
        QTest::newRow("nothing ticked") << ""
                                        << ""
                                        << "" << QDate() << QDate() << QStringList{"王五", "李四", "张三"};
        // N10 also contains "N1", so a search by part of the number would return two rows instead
        // of one.
        QTest::newRow("number equals, not contains") << "N1"
                                                     << ""
                                                     << "" << QDate() << QDate() << QStringList{"张三"};
        QTest::newRow("state") << ""
                               << "Left"
                               << "" << QDate() << QDate() << QStringList{"李四"};
        QTest::newRow("name") << ""
                              << ""
                              << "王五" << QDate() << QDate() << QStringList{"王五"};
        // Entry dates are 2026-01-10, 2026-03-05 and 2026-04-20; only the second lies between
        // February 1 and March 31.
        QTest::newRow("entry range") << ""
                                     << ""
                                     << "" << QDate(2026, 2, 1) << QDate(2026, 3, 31) << QStringList{"李四"};
        // An open end: with no upper limit the rows of March 5 and April 20 both remain, and only
        // that of January 10 drops out.
        QTest::newRow("from alone") << ""
                                    << ""
                                    << "" << QDate(2026, 2, 1) << QDate() << QStringList{"王五", "李四"};
    }

    void staffFileQuery()
    {
        QFETCH(QString, number);
        QFETCH(QString, state);
        QFETCH(QString, name);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, names);
        QVERIFY(database->exec(QStringLiteral(
            "insert into T_employee (NO, name, status, indate) values ('N1', '张三', 'On-the-job', '2026-01-10'),"
            " ('N10', '李四', 'Left', '2026-03-05'), ('N2', '王五', 'On-the-job', '2026-04-20')")));
        employeePage->Image52Click();
        // The number has no tick box of its own, so the field is always set; left empty, it must
        // not restrict the query.
        control<QLineEdit>("Edit22")->setText(number);
        if (!state.isEmpty()) {
            control<QCheckBox>("CheckBox38")->click();
            control<QComboBox>("ComboBox14")->setCurrentText(state);
        }
        if (!name.isEmpty()) {
            control<QCheckBox>("CheckBox39")->click();
            control<QComboBox>("DBLookupComboBox28")->setCurrentText(name);
        }
        // A null date in the data is not valid, so the same value decides both whether the box is
        // ticked and whether a date is entered.
        control<QCheckBox>("EmployeeFromCheck")->setChecked(from.isValid());
        if (from.isValid())
            control<QDateEdit>("DateTimePicker13")->setDate(from);
        control<QCheckBox>("EmployeeToCheck")->setChecked(to.isValid());
        if (to.isValid())
            control<QDateEdit>("DateTimePicker14")->setDate(to);
        employeePage->Button354Click();
        QCOMPARE(gridOf(*employeePage, 3), names);
    }

    void titlesSortByEntryDateAndNameOnly()
    {
        // The values are chosen so that the two orders differ: by name the rows run a, b, c, and
        // by entry date from the latest c, a, b. A sort on the wrong column would be seen at once.
        QVERIFY(database->exec(QStringLiteral(
            "insert into T_employee (name, sex, indate) values ('b', 'M', '2026-01-10'), ('c', 'F', '2026-03-05'),"
            " ('a', 'M', '2026-02-20')")));
        employeePage->Image52Click();
        QAbstractItemModel *model = employeePage->grid()->model();
        // Called on the model directly, which is the call a sortable view makes when a column
        // title is clicked.
        model->sort(3, Qt::AscendingOrder);  // "Name"
        QCOMPARE(gridOf(*employeePage, 3), (QStringList{"a", "b", "c"}));
        model->sort(0, Qt::AscendingOrder);  // "Entry Date": descending after an ascending order
        QCOMPARE(gridOf(*employeePage, 3), (QStringList{"c", "a", "b"}));
        model->sort(4, Qt::AscendingOrder);  // "Sex" does not sort
        QCOMPARE(gridOf(*employeePage, 3), (QStringList{"c", "a", "b"}));
    }

    void evaluationQueryAndNewEvaluation()
    {
        QVERIFY(database->exec(
            QStringLiteral("insert into T_Examine (no, name, title, score) values ('N1', '张三', '年终考核', '80'),"
                           " ('N10', '李四', '季度考核', '90'), ('N1', '王五', '年终', '70')")));
        employeePage->Image52Click();
        // The title is searched by part of its text: two of the three rows contain it, one of them
        // with more characters after it. The later row comes first.
        control<QLineEdit>("Edit24")->setText(QStringLiteral("年终"));
        examinePage->Button374Click();
        QCOMPARE(gridOf(*examinePage, 3), (QStringList{"王五", "张三"}));
        // The title condition is still in place, and all conditions must hold together. Title and
        // number alone would leave two rows, as N1 occurs twice; the name narrows them to one.
        control<QLineEdit>("Edit23")->setText(QStringLiteral("N1"));
        control<QCheckBox>("CheckBox40")->click();
        control<QComboBox>("DBLookupComboBox29")->setCurrentText(QStringLiteral("张三"));
        examinePage->Button374Click();
        QCOMPARE(gridOf(*examinePage, 3), QStringList{QStringLiteral("张三")});
        // Button375 lists all three evaluations although the search fields are still filled in, so
        // it must ignore them.
        examinePage->Button375Click();
        QCOMPARE(gridOf(*examinePage, 3).size(), 3);

        // A new evaluation: today, "--", its identity; attached, opened, then sent.
        const QString today = locale_fmt::DateToStr(QDate::currentDate());
        nextChoice = RecipientChoice{{QStringLiteral("127.0.0.12")}, QStringLiteral("(销售)李四;")};
        // The attached file is a real one: only an existing file is handed to the desktop.
        QTemporaryDir files;
        const QString annex = files.filePath(QStringLiteral("考核表.xls"));
        {
            // The inner block ends the life of the file object, which closes it, so the content is
            // on disk before the dialog hands the file over.
            QFile f(annex);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("xls");
        }
        bool seen = false;
        onNextModal<TfrmExamine>(
            [&](TfrmExamine *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Evaluation"));
                QCOMPARE(d->ondateEdit->text(), today);
                QCOMPARE(d->dt1->date(), QDate::currentDate());
                QCOMPARE(d->statusBox->currentText(), QStringLiteral("--"));
                // The path cannot be typed; it gets into this field only through the file dialog
                // opened by Button3.
                QVERIFY(!d->attachEdit->isEnabled());
                d->Button7->click();  // nothing attached: nothing opened
                ui::setNextFileName(annex);
                d->Button3->click();
                d->Button7->click();
                d->dt1->setDate(QDate(2020, 1, 1));  // the picker changes nothing
                pick(d->departmentBox, QStringLiteral("销售"));
                d->nameEdit->setText(QStringLiteral("李四"));
                QTest::keyClicks(d->scoreEdit, QStringLiteral("95"));
                d->statusBox->setCurrentText(QStringLiteral("Has been completed"));
                d->descMemo->setPlainText(QStringLiteral("表现优秀"));
                d->Button5->click();
            },
            &seen);
        examinePage->button(QStringLiteral("Button376"))->click();
        QVERIFY(seen);
        // One entry for two presses of Button7: the first, with nothing attached, must have opened
        // nothing.
        QCOMPARE(opened, QStringList{annex});
        QVERIFY(records::WaitForSendThreads(60000));
        // The condition on the score is needed because the same person already has an evaluation
        // with 90 from the start of the test. ondate must be today, although the picker was moved
        // to 2020-01-01.
        QCOMPARE(database->rows(QStringLiteral("select ondate, department, name, score, status, desc, attach, sendto,"
                                               " sendstate from T_Examine where name='李四' and score='95'")),
                 QStringList{
                     QStringLiteral("%1|销售|李四|95|Has been completed|表现优秀|%2|127.0.0.12|待发送").arg(today, annex)});
        // The length check makes sure that something follows the date; the date alone would not
        // tell two records of one day apart.
        const QString msgid = database->rows(QStringLiteral("select MsgID from T_Examine where score='95'")).value(0);
        QVERIFY(msgid.startsWith(today) && msgid.size() > today.size());
    }

    void reports()
    {
        // Two evaluations with different numbers: the report must show only the one the page's
        // query leaves, and the other must be missing from the print.
        QVERIFY(database->exec(
            QStringLiteral("insert into T_Examine (ondate, no, department, name, title, score, status) values "
                           "('2026-11-30', 'N7', '销售', '李四', '年终考核', '1234', 'Has been completed'),"
                           "('2026-11-30', 'N8', '财务', '王五', '季度', '88', 'In progress ')")));
        QVERIFY(database->exec(QStringLiteral(
            "insert into T_employee (NO, indate, name, department, position, high, weight, tel, tel2, school) values "
            "('N7', '2026-01-05', '李四', '销售', '经理', '168', '120', '0571-1111', '0571-2222', '浙江大学')")));
        employeePage->Image52Click();
        // The report takes the rows the page is showing, so the query has to run before the print
        // button is pressed.
        control<QLineEdit>("Edit23")->setText(QStringLiteral("N7"));
        examinePage->Button374Click();

        QTemporaryDir dir;
        const QString examinePdf = dir.filePath(QStringLiteral("examine.pdf"));
        // The path is captured by value, and the callback is in place before the click, which
        // returns only once the preview is closed.
        onNextModal<QPrintPreviewDialog>([examinePdf](QPrintPreviewDialog *preview) { printTo(preview, examinePdf); });
        examinePage->button(QStringLiteral("Button380"))->click();
        records_ui::Report *report = records_ui::frmPrints()->findReport(QStringLiteral("RepExamine"));
        QVERIFY(report);
        QCOMPARE(report->title(), QStringLiteral("Staff Assessment"));
        QCOMPARE(report->figure(QStringLiteral("Count:")), QStringLiteral("1"));
        const QString text = pdfText(examinePdf);
        // The score is stored as the text 1234 and must be printed with a thousands separator, as
        // 1,234.
        for (const char *expected : {"Staff Assessment", "Evaluation theme", "年终考核", "1,234", "Count:"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // The second evaluation is in the table but not among the page's rows; if its name
        // appeared, the report would be reading the whole table.
        QVERIFY(!text.contains(QStringLiteral("王五")));

        const QString employeePdf = dir.filePath(QStringLiteral("employee.pdf"));
        onNextModal<QPrintPreviewDialog>([employeePdf](QPrintPreviewDialog *preview) { printTo(preview, employeePdf); });
        employeePage->button(QStringLiteral("Button368"))->click();
        // Text taken from a PDF can have extra spaces and line breaks. simplified() turns each run
        // of them into one space, so the phrases below can be found as plain text.
        const QString cards = pdfText(employeePdf).simplified();
        for (const char *expected :
             {"Staff information", "168cm", "120lbs", "Promotion process", "浙江大学", "----> Current position 经理"})
            QVERIFY2(cards.contains(QString::fromUtf8(expected)), expected);
        // The family phone is the file's tel2, beside its own phone.
        QVERIFY2(cards.contains(QStringLiteral("Family Phone 0571-2222")), qPrintable(cards));
        // The family line also contains the word "Phone", but with the other number, so this text
        // can only come from the person's own phone.
        QVERIFY(cards.contains(QStringLiteral("Phone 0571-1111")));
    }

private:
    // A user's choice in a look-up box.
    static void pick(QComboBox *box, const QString &text)
    {
        // An entry that is missing gives -1 and stops here, before the box could be set to no
        // choice at all.
        const int index = box->findText(text);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        // Setting the index from code does not emit activated(), which Qt sends only for a user's
        // choice, so it is emitted by hand for the dialog to react.
        emit box->activated(index);
    }

    // Prints without a printer: the preview asks for its pages through paintRequested, so emitting
    // that signal with a PDF printer makes the report draw itself into the file. The dialog must
    // then be rejected, or the click that opened it would never return.
    static void printTo(QPrintPreviewDialog *preview, const QString &pdf)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        emit preview->paintRequested(&printer);
        preview->reject();
    }

    // Collects the column titles from left to right, so a caller's comparison covers their order
    // and number as well as their texts.
    static QStringList headers(const records_ui::RecordPage &on)
    {
        QStringList texts;
        const QAbstractItemModel *model = on.grid()->model();
        for (int c = 0; c < model->columnCount(); ++c)
            texts << model->headerData(c, Qt::Horizontal).toString();
        return texts;
    }

    // Paths handed to the shell handler since the last init(), in the order of the calls.
    QStringList opened;
};

int main(int argc, char **argv)
{
    // The application object has to exist before any widget, and the pages are built only in
    // init(), which qExec() calls. The return value is 0 when all tests have passed.
    VelboApplication app(argc, argv);
    gui_thread::init();
    PersonnelUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "personnel_ui_test.moc"
