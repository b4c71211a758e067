// The staff directory page, the add-contact dialog, the recipient chooser, the password prompt
// and the main window's publishing of "linkmans", on a real database file and real shared memory.

#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/Linkmans.h"
#include "client/core/StaffDirectory.h"
#include "client/core/TDataM.h"
#include "client/core/forms/StaffDirectoryPage.h"
#include "client/core/forms/Startup.h"
#include "client/core/forms/TaddFriendFrm.h"
#include "client/core/forms/TfrmFriend.h"
#include "client/core/forms/TfrmValidate.h"
#include "client/core/forms/TmainFrm.h"
#include "platform/ansi/Ansi.h"
#include "tests/core/StaffFixtures.h"
#include "tests/db/TestDatabase.h"
#include "platform/db/Schema.h"
#include "platform/shm/SharedMemory.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// Works the staff widgets as a user would, with clicks, key presses and input-method text, then
// compares messages, dataset states and grids with rows read from the database by separate SQL.
// Each test gets a fresh schema, a TDataM behind the global DataM and a message handler that
// records every text and returns answer_. The page and the add-contact dialog share the datasets
// userT and departmentT, so a row left in insert state by one step is the row the next step types
// into. The last part reads the shared memory block back by its name, as another process would.
const QString BadTextMessage = QStringLiteral("Name and Department can not hold \";\", \"|\" or a line break!");

}  // namespace

// init builds the surroundings of one test and cleanup takes them down, also after a failed check,
// so no test sees the rows, messages or published block of another.
class StaffFormsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Owns the object DataM points to; widgets built in a test reach their data through that
    // global.
    std::unique_ptr<TDataM> module_;
    QStringList messages_;
    // Holds only boxes with buttons other than a lone Ok, so an empty list proves that nothing was
    // asked.
    QList<ui::Buttons> questions_;
    // The answer to every box, read at the moment it opens; a test sets it before the click that
    // asks.
    ui::Answer answer_ = ui::Answer::Ok;

    // Reads the tables and not the datasets, so a row still pending in userT does not show up. The
    // columns of a row come joined by "|".
    static QStringList rows(const QString &sql) { return selectRows(DataM->ADOConnection1, sql); }

    // Adds a t_user row only. The department is plain text in it and no t_department row is made,
    // which is why the malformed import test can expect 0 departments.
    static void addColleague(const QString &name, const QString &department, const QString &ip)
    {
        QString error;
        QVERIFY2(insertColleague(DataM->ADOConnection1, name, department, ip, &error), qPrintable(error));
    }

    // The open datasets keep the rows they have read; without this the grids would not show what
    // addColleague put in by SQL.
    void reopenTables()
    {
        QVERIFY(DataM->userT.Requery());
        QVERIFY(DataM->departmentT.Requery());
    }

    // Returns an empty path when the file can't be opened or is written short. As a dialog answer
    // that means "cancelled", so the test then fails on the message it misses.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir_->filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // The marker keeps an unreadable file from passing for an empty one in a comparison.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    // Types into a data-aware edit as the user does: the old text is selected and deleted, the
    // new one comes as an input method's commit (the way Chinese text is typed).
    static void type(QLineEdit *edit, const QString &text)
    {
        // The text is removed by a key press because setText would not count as an edit by the
        // user: QLineEdit emits textEdited only for those.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QInputMethodEvent commit;
        // With an empty text the commit adds nothing and the field stays cleared, which the "no
        // name" and "no address" rows rely on.
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
    }

    static QStringList gridRows(const QTableView *grid)
    {
        QStringList out;
        const QAbstractItemModel *m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->data(m->index(r, c)).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        QDir(dir_->path()).mkpath(QStringLiteral("Data"));
        const QString path = dir_->filePath(QStringLiteral("Data/tavdb.db"));
        QString error;
        QVERIFY2(db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), &error), qPrintable(error));
        module_ = TDataM::Create(path, &error);
        QVERIFY2(module_, qPrintable(error));
        // Has to be set before a test builds a widget, as the widgets find their datasets through
        // DataM.
        DataM = module_.get();
        messages_.clear();
        questions_.clear();
        answer_ = ui::Answer::Ok;
        ui::setMessageHandler([this](const ui::MessageRequest &request) {
            messages_ << request.text;
            // An Ok-only box informs and asks nothing, so its text is kept but it does not count
            // as a question.
            if (request.buttons != ui::Buttons::Ok)
                questions_ << request.buttons;
            return answer_;
        });
        // The process id in the name keeps runs side by side apart, and keeps the test off the
        // block of a running program.
        SetLinkmansBlockName(QStringLiteral("/tav-staff-forms-%1").arg(::getpid()));
    }

    void cleanup()
    {
        // The mapping is closed first, then the name is unlinked, so a block left by a test that
        // stopped halfway does not reach the next one.
        CloseLinkmansMap();
        SharedMemoryBlock::unlink(LinkmansBlockName());
        lifecycle::reset();
        ui::setMessageHandler({});
        // The order matters: the global is cleared before its object is freed, and the folder goes
        // last because the database file lies in it.
        DataM = nullptr;
        module_.reset();
        dir_.reset();
    }

    // --- The staff directory page ----------------------------------------------------------

    void directoryTypedInExportsTheFileAndImportsItBack()
    {
        StaffDirectoryPage page;
        page.show();
        QCOMPARE(page.title(), QStringLiteral("velbo address book"));
        for (const QString &department : {QStringLiteral("销售部"), QStringLiteral("技术部")}) {
            // Button217 opens a new department row and Button116 saves it. Between the two clicks
            // the typed name belongs to that pending row.
            page.Button217->click();
            type(page.DBEdit4, department);
            page.Button116->click();
        }
        QCOMPARE(gridRows(page.DBGrid26), (QStringList{QStringLiteral("销售部"), QStringLiteral("技术部")}));
        // The staff part's department list follows the saved departments without the test filling
        // it again.
        QCOMPARE(page.DBLookupComboBox2->count(), 2);
        const struct {
            QString name, department, ip;
        } staff[] = {{QStringLiteral("王小明"), QStringLiteral("销售部"), QStringLiteral("192.168.0.5")},
                     {QStringLiteral("李四"), QStringLiteral("技术部"), QStringLiteral("192.168.0.6")}};
        for (const auto &s : staff) {
            page.Button187->click();
            type(page.DBEdit1, s.name);
            type(page.DBEdit2, s.ip);
            // QComboBox emits activated only when the user picks an entry, so the test emits it;
            // setCurrentIndex alone would not tell the page of a choice.
            page.DBLookupComboBox2->activated(page.DBLookupComboBox2->findText(s.department));
            page.Button194->click();
        }
        QCOMPARE(messages_, QStringList());
        QCOMPARE(gridRows(page.DBGrid27),
                 (QStringList{QStringLiteral("王小明|销售部|192.168.0.5"), QStringLiteral("李四|技术部|192.168.0.6")}));

        const QString exported = dir_->filePath(QStringLiteral("book.txt"));
        // Must be set before the click, since the page asks for the file name while the click is
        // being handled.
        ui::setNextFileName(exported);
        page.Button184->click();
        QCOMPARE(messages_, QStringList{QStringLiteral("Export success!")});
        // A comparison of bytes: line ends, encoding and the order of the rows all have to match
        // the fixture.
        QCOMPARE(readFile(exported), TwoDepartmentsFile);

        // "Empty Address Book" asks nothing; the import of the file brings the same rows back.
        messages_.clear();
        page.Button195->click();
        QCOMPARE(messages_, QStringList());
        QCOMPARE(page.DBGrid26->model()->rowCount(), 0);
        QCOMPARE(page.DBGrid27->model()->rowCount(), 0);
        ui::setNextFileName(exported);
        page.Button183->click();
        QCOMPARE(messages_, QStringList{QStringLiteral("Import success!")});
        QCOMPARE(gridRows(page.DBGrid26), (QStringList{QStringLiteral("销售部"), QStringLiteral("技术部")}));
        QCOMPARE(gridRows(page.DBGrid27),
                 (QStringList{QStringLiteral("王小明|销售部|192.168.0.5"), QStringLiteral("李四|技术部|192.168.0.6")}));
        // The grid shows what the dataset holds; this query shows that the imported rows are in
        // the table as well.
        QCOMPARE(rows(QStringLiteral("select NAME, DEPARTMENT, IP from t_user")),
                 (QStringList{QStringLiteral("王小明|销售部|192.168.0.5"), QStringLiteral("李四|技术部|192.168.0.6")}));

        // Cancelled dialogs do nothing.
        messages_.clear();
        // An empty name stands for a cancelled dialog. It is set again before the second click
        // because each answer is meant for one dialog.
        ui::setNextFileName(QString());
        page.Button183->click();
        ui::setNextFileName(QString());
        page.Button184->click();
        QCOMPARE(messages_, QStringList());
        QCOMPARE(page.DBGrid27->model()->rowCount(), 2);
    }

    void malformedImportShowsTheFormatMessageAndChangesNothing_data()
    {
        // The file starts with the number of departments, then has one line for each of them, then
        // three lines for each person: name, department, address. Each row below breaks one of
        // these parts, or puts a forbidden character in a name.
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("first line not a number") << QByteArray("Sales\r\nLi\r\n");
        // The count promises three departments, but the file ends after two.
        QTest::newRow("departments cut short") << QByteArray("3\r\nSales\r\nTech\r\n");
        // 300 is beyond the 255 that one part of an IPv4 address can hold. The department line
        // before it is good, so this row also shows that nothing read before the error is kept.
        QTest::newRow("an address that is not dotted IPv4") << QByteArray("1\r\nSales\r\nLi\r\nSales\r\n10.0.0.300\r\n");
        QTest::newRow("a name with ;") << QByteArray("1\r\nSales\r\nLi;Wang\r\nSales\r\n10.0.0.3\r\n");
        QTest::newRow("a department with |") << QByteArray("1\r\nSa|les\r\nLi\r\nSales\r\n10.0.0.3\r\n");
    }

    void malformedImportShowsTheFormatMessageAndChangesNothing()
    {
        QFETCH(QByteArray, file);
        // A row from before the import: it must still be there afterwards, so the import may not
        // empty the tables until the whole file has proved good.
        addColleague(QStringLiteral("Old"), QStringLiteral("Sales"), QStringLiteral("10.0.0.9"));
        reopenTables();
        StaffDirectoryPage page;
        ui::setNextFileName(writeFile(QStringLiteral("bad.txt"), file));
        page.Button183->click();
        QCOMPARE(messages_, QStringList{QStringLiteral("Import file format is not right!")});
        // Stays 0 even for the files whose department lines are good: the import takes the whole
        // file or nothing.
        QCOMPARE(rows(QStringLiteral("select count(*) from t_department")), QStringList{QStringLiteral("0")});
        QCOMPARE(rows(QStringLiteral("select NAME from t_user")), QStringList{QStringLiteral("Old")});
        QCOMPARE(gridRows(page.DBGrid27), QStringList{QStringLiteral("Old|Sales|10.0.0.9")});
    }

    void staffSaveKeepsTheDirectoryRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("ip");
        // An empty message marks the row that must be saved; the test body branches on it.
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << QString() << QStringLiteral("Sales") << QStringLiteral("10.0.0.1")
                                 << QStringLiteral("Name can not be empty!");
        QTest::newRow("no address") << QStringLiteral("Li") << QStringLiteral("Sales") << QString()
                                    << QStringLiteral("IP addresses can not be empty!");
        QTest::newRow("; in the name") << QStringLiteral("Li;Wang") << QStringLiteral("Sales")
                                       << QStringLiteral("10.0.0.1") << BadTextMessage;
        QTest::newRow("| in the department")
            << QStringLiteral("Li") << QStringLiteral("Sa|les") << QStringLiteral("10.0.0.1") << BadTextMessage;
        QTest::newRow("a host name") << QStringLiteral("Li") << QStringLiteral("Sales") << QStringLiteral("pc-li")
                                     << QStringLiteral("IP address is not right!");
        QTest::newRow("an address with a leading zero")
            << QStringLiteral("Li") << QStringLiteral("Sales") << QStringLiteral("10.0.0.01")
            << QStringLiteral("IP address is not right!");
        QTest::newRow("a good row") << QStringLiteral("李四") << QStringLiteral("Sales") << QStringLiteral("10.0.0.1")
                                    << QString();
    }

    void staffSaveKeepsTheDirectoryRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, department);
        QFETCH(QString, ip);
        QFETCH(QString, message);
        StaffDirectoryPage page;
        page.Button187->click();
        // The new row is open from here on; the value set below and the two typed fields go into
        // it.
        QCOMPARE(DataM->userT.State(), db::DataSetState::Insert);
        // The department as an older row may hold it: straight into the dataset.
        DataM->userT.setValue(QStringLiteral("DEPARTMENT"), department);
        // Typed after the department was set, so the row is complete when Button194 checks it. The
        // expected message then depends only on the field the data row spoils.
        type(page.DBEdit1, name);
        type(page.DBEdit2, ip);
        page.Button194->click();
        if (message.isEmpty()) {
            QCOMPARE(messages_, QStringList());
            QCOMPARE(DataM->userT.State(), db::DataSetState::Browse);
            QCOMPARE(rows(QStringLiteral("select NAME, DEPARTMENT, IP from t_user")),
                     QStringList{name + QLatin1Char('|') + department + QLatin1Char('|') + ip});
            // A click on a cell puts the row into edit state again.
            const QRect cell = page.DBGrid27->visualRect(page.DBGrid27->model()->index(0, 0));
            page.show();
            // Needs the page shown, and goes to the viewport because that is where a table view
            // takes its mouse events.
            QTest::mouseClick(page.DBGrid27->viewport(), Qt::LeftButton, {}, cell.center());
            QCOMPARE(DataM->userT.State(), db::DataSetState::Edit);
        } else {
            QCOMPARE(messages_, QStringList{message});
            // A refused save leaves the row open with what was typed, so the user can correct it
            // and save again; only the table stays untouched.
            QCOMPARE(DataM->userT.State(), db::DataSetState::Insert);
            QCOMPARE(rows(QStringLiteral("select count(*) from t_user")), QStringList{QStringLiteral("0")});
        }
    }

    void departmentSaveKeepsTheDirectoryRules()
    {
        StaffDirectoryPage page;
        page.Button217->click();
        // Saves the new row with nothing typed, the first of the two refusals.
        page.Button116->click();
        QCOMPARE(messages_, QStringList{QStringLiteral("Name and Department can not be empty!")});
        // No new click on Button217: the refusal above left the row in place, and the typing goes
        // on in it.
        type(page.DBEdit4, QStringLiteral("Sales;Tech"));
        page.Button116->click();
        QCOMPARE(messages_.last(), BadTextMessage);
        QCOMPARE(rows(QStringLiteral("select count(*) from t_department")), QStringList{QStringLiteral("0")});
        type(page.DBEdit4, QStringLiteral("Sales"));
        page.Button116->click();
        // Still the two refusals from before, so the good save showed no message.
        QCOMPARE(messages_.size(), 2);
        QCOMPARE(rows(QStringLiteral("select NAME from t_department")), QStringList{QStringLiteral("Sales")});
    }

    void deleteAsksFirstAndSaysWhenThereIsNothing()
    {
        StaffDirectoryPage page;
        // Button191 deletes staff and Button182 departments; both tables are empty here, so each
        // has to say so without asking for a confirmation.
        for (QPushButton *remove : {page.Button191, page.Button182}) {
            messages_.clear();
            remove->click();
            QCOMPARE(messages_, QStringList{QStringLiteral("No Records delete!")});
            QVERIFY(questions_.isEmpty());
        }
        addColleague(QStringLiteral("Li"), QStringLiteral("Sales"), QStringLiteral("10.0.0.1"));
        addColleague(QStringLiteral("Wang"), QStringLiteral("Sales"), QStringLiteral("10.0.0.2"));
        reopenTables();
        // The delete takes the current row of userT. With the cursor on the last row that is Wang,
        // and Li has to remain.
        DataM->userT.Last();
        messages_.clear();
        answer_ = ui::Answer::No;
        page.Button191->click();
        QCOMPARE(messages_, QStringList{QStringLiteral("Are you sure you want to delete it?")});
        QCOMPARE(questions_, QList<ui::Buttons>{ui::Buttons::YesNo});
        // The answer No leaves both rows in place.
        QCOMPARE(rows(QStringLiteral("select count(*) from t_user")), QStringList{QStringLiteral("2")});
        answer_ = ui::Answer::Yes;
        page.Button191->click();
        QCOMPARE(rows(QStringLiteral("select NAME from t_user")), QStringList{QStringLiteral("Li")});
    }

    // --- The add-contact dialog ------------------------------------------------------------

    void addContactStoresOnlyAWholeValidRow()
    {
        // Added through the dataset and not by SQL, so departmentT has the row without a Requery
        // when the dialog fills its list.
        DataM->departmentT.Append();
        DataM->departmentT.setValue(QStringLiteral("NAME"), QStringLiteral("技术部"));
        QVERIFY(DataM->departmentT.Post());
        TaddFriendFrm dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("添加联系人"));
        QCOMPARE(dialog.DBLookupComboBox1->count(), 1);

        // The dialog opens no row of its own: the caller appends one, and the dialog then posts or
        // cancels it.
        QVERIFY(DataM->userT.Append());
        dialog.Button1->click();
        QCOMPARE(messages_, QStringList{QStringLiteral("填写项不能为空!")});
        // Rejected is also the value a dialog starts with, so this only shows that the click did
        // not accept.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        type(dialog.DBEdit1, QStringLiteral("王小明"));
        // The last part is over 255, so the row is now filled but its address is wrong, and the
        // second message has to come.
        type(dialog.DBEdit2, QStringLiteral("192.168.0.300"));
        dialog.Button1->click();
        QCOMPARE(messages_.last(), QStringLiteral("IP地址不正确!"));
        // Both refusals left the row pending in userT; nothing has reached the table.
        QCOMPARE(rows(QStringLiteral("select count(*) from t_user")), QStringList{QStringLiteral("0")});
        type(dialog.DBEdit2, QStringLiteral("192.168.0.30"));
        // Emitted by hand because activated reports only a choice by the user; index 0 is the one
        // department there is.
        dialog.DBLookupComboBox1->activated(0);
        dialog.Button1->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(rows(QStringLiteral("select NAME, DEPARTMENT, IP from t_user")),
                 QStringList{QStringLiteral("王小明|技术部|192.168.0.30")});

        // "取消" drops the new row.
        QVERIFY(DataM->userT.Append());
        type(dialog.DBEdit1, QStringLiteral("李四"));
        dialog.Button2->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Cancel has to undo the Append and not just close the dialog: the dataset is back in
        // browse state, and both it and the table are left with the one row saved before.
        QCOMPARE(DataM->userT.State(), db::DataSetState::Browse);
        QCOMPARE(DataM->userT.RecordCount(), 1);
        QCOMPARE(rows(QStringLiteral("select count(*) from t_user")), QStringList{QStringLiteral("1")});
    }

    // --- The recipient chooser -------------------------------------------------------------

    void chooserReturnsTheTickedColleaguesInListOrder()
    {
        addColleague(QStringLiteral("Li"), QStringLiteral("Sales"), QStringLiteral("192.168.0.5"));
        // Seven characters, longer than the part of a name that a recipient entry keeps; see the
        // comparison below.
        addColleague(QStringLiteral("张三丰的徒弟们"), QStringLiteral("技术部"), QStringLiteral("192.168.0.6"));
        addColleague(QStringLiteral("Wang"), QStringLiteral("Sales"), QStringLiteral("192.168.0.7"));
        addColleague(QStringLiteral("Zhao"), QStringLiteral("Tech"), QStringLiteral("192.168.0.8"));
        TfrmFriend chooser;
        QCOMPARE(chooser.windowTitle(), QStringLiteral("velbo address book"));
        QCOMPARE(chooser.ListCheckBox1->count(), 4);
        QCOMPARE(chooser.ListCheckBox1->currentRow(), 0);
        QCOMPARE(chooser.ListCheckBox1->item(1)->text(), QStringLiteral("张三丰的徒弟们"));

        // Nothing ticked: the chooser says so and stays.
        chooser.Button1->click();
        QCOMPARE(messages_, QStringList{QStringLiteral("Please select the contact, and then determine!")});
        QCOMPARE(chooser.result(), int(QDialog::Rejected));

        // Entry 2, Wang, is left out, so the third recipient is list entry 3: the chosen ones
        // close up and keep no gap for the others.
        for (int i : {0, 1, 3})
            chooser.ListCheckBox1->item(i)->setCheckState(Qt::Checked);
        chooser.Button1->click();
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(chooser.SelectedCount, 3);
        // The recipient entry keeps five of the seven characters of the long name, while the list
        // entry above and CheckerText below have all seven.
        QCOMPARE(recipientTexts(3),
                 (QStringList{QStringLiteral("Li|192.168.0.5|Sales"), QStringLiteral("张三丰的徒|192.168.0.6|技术部"),
                              QStringLiteral("Zhao|192.168.0.8|Tech")}));
        // Each person is written as "(department)name" and closed by a semicolon, the last one
        // too.
        QCOMPARE(chooser.CheckerText, QStringLiteral("(Sales)Li;(技术部)张三丰的徒弟们;(Tech)Zhao;"));
    }

    void chooserEntriesKeepTheirOwnAddressInAnyOrder()
    {
        addColleague(QStringLiteral("Li"), QStringLiteral("Sales"), QStringLiteral("192.168.0.5"));
        addColleague(QStringLiteral("Wang"), QStringLiteral("Tech"), QStringLiteral("192.168.0.7"));
        addColleague(QStringLiteral("Chen"), QStringLiteral("Office"), QStringLiteral("192.168.0.9"));
        TfrmFriend chooser;
        chooser.ListCheckBox1->sortItems(Qt::DescendingOrder);
        chooser.ListCheckBox1->item(0)->setCheckState(Qt::Checked);  // Wang
        chooser.ListCheckBox1->item(2)->setCheckState(Qt::Checked);  // Chen
        chooser.Button1->click();
        QCOMPARE(chooser.SelectedCount, 2);
        QCOMPARE(recipientTexts(2),
                 (QStringList{QStringLiteral("Wang|192.168.0.7|Tech"), QStringLiteral("Chen|192.168.0.9|Office")}));
        QCOMPARE(chooser.CheckerText, QStringLiteral("(Tech)Wang;(Office)Chen;"));
    }

    void chooserSelectAllDeselectAndDoubleClick()
    {
        // 150 is more than one block of 100 recipients, so the array has to grow. The addresses
        // stay valid through the division: number 149 gets 10.0.0.149.
        for (int i = 0; i < 150; ++i)
            addColleague(QStringLiteral("同事%1").arg(i), QStringLiteral("部门"),
                         QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256));
        TfrmFriend chooser;
        chooser.show();
        chooser.Button7->click();
        chooser.Button1->click();
        QCOMPARE(chooser.SelectedCount, 150);
        // The array is longer than the selection: 200 places for 150 people, and 100 for the
        // single one at the end. SelectedCount, not size(), tells how many entries are in use.
        QCOMPARE(Recipients.size(), std::size_t(200));
        QCOMPARE(Recipients[149].IP, QStringLiteral("10.0.0.149"));

        // Takes all ticks away again; the count of 1 at the end depends on it.
        chooser.Button8->click();
        for (int i = 0; i < chooser.ListCheckBox1->count(); ++i)
            QCOMPARE(chooser.ListCheckBox1->item(i)->checkState(), Qt::Unchecked);
        // A double click ticks the highlighted entry and never unticks it.
        chooser.ListCheckBox1->setCurrentRow(7);
        QListWidgetItem *item = chooser.ListCheckBox1->item(7);
        chooser.ListCheckBox1->scrollToItem(item);
        // The middle of the row lies on the text, clear of the check box, where a click would
        // switch the tick by itself.
        const QPoint textPoint = chooser.ListCheckBox1->visualItemRect(item).center();
        // The first round starts unticked and the second ticked; both have to end ticked, which a
        // plain switch would fail in the second.
        for (int twice = 0; twice < 2; ++twice) {
            // A double click as the window system delivers it: a click, then the double click.
            QTest::mouseClick(chooser.ListCheckBox1->viewport(), Qt::LeftButton, {}, textPoint);
            QTest::mouseDClick(chooser.ListCheckBox1->viewport(), Qt::LeftButton, {}, textPoint);
            QCOMPARE(item->checkState(), Qt::Checked);
        }
        chooser.Button1->click();
        QCOMPARE(chooser.SelectedCount, 1);
        QCOMPARE(Recipients[0].Name, QStringLiteral("同事7"));
        // A smaller choice also shrinks the array from 200 places, so nothing of the larger one
        // remains beyond the first 100.
        QCOMPARE(Recipients.size(), std::size_t(100));
    }

    // --- The password prompt ---------------------------------------------------------------

    void passwordPromptAcceptsOnlyTheCurrentPassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QString>("accepted");
        // The comparison is exact: a different case, a trailing space or an empty entry is
        // refused.
        QTest::newRow("a password") << QStringLiteral("secret")
                                    << QStringList{QStringLiteral("Secret"), QStringLiteral("secret "), QString()}
                                    << QStringLiteral("secret");
        QTest::newRow("a Chinese password")
            << QStringLiteral("密码1") << QStringList{QStringLiteral("密码")} << QStringLiteral("密码1");
        // With no password set the empty entry is the right one, and a single space is still
        // wrong.
        QTest::newRow("no password") << QString() << QStringList{QStringLiteral(" ")} << QString();
    }

    void passwordPromptAcceptsOnlyTheCurrentPassword()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, refused);
        QFETCH(QString, accepted);
        CurrentPassword = stored;
        TfrmValidate prompt;
        QCOMPARE(prompt.windowTitle(), QStringLiteral("Authentication"));
        QCOMPARE(prompt.Edit1->echoMode(), QLineEdit::Password);
        // Text put in before the prompt is shown; show has to clear it, so an earlier entry is not
        // offered again.
        prompt.Edit1->setText(QStringLiteral("left over"));
        prompt.show();
        QCOMPARE(prompt.Edit1->text(), QString());
        for (const QString &attempt : refused) {
            messages_.clear();
            prompt.Edit1->setText(attempt);
            prompt.Button1->click();
            QCOMPARE(messages_, QStringList{QStringLiteral("Password error, please re-enter!")});
            // A wrong password leaves the prompt open for another try.
            QVERIFY(prompt.isVisible());
            QCOMPARE(prompt.result(), int(QDialog::Rejected));
        }
        prompt.Edit1->setText(accepted);
        prompt.Button1->click();
        QCOMPARE(prompt.result(), int(QDialog::Accepted));
    }

    void passwordPromptFollowsAChangedPasswordAndIsMadeOnce()
    {
        TmainFrm frame;
        CurrentPassword = QStringLiteral("old");
        // The frame is made first because the prompt takes the main window as its parent. By Qt's
        // rule the parent also deletes it, so the pointer holds only as long as frame lives.
        TfrmValidate *prompt = TfrmValidate::instance();
        QCOMPARE(prompt->parentWidget(), &frame);
        QCOMPARE(TfrmValidate::instance(), prompt);
        // The configuration page saved a new password during the run.
        CurrentPassword = QStringLiteral("new");
        prompt->show();
        // The prompt was made while "old" was in force. That it now refuses it shows that the
        // click compares with CurrentPassword as it is then, not with a copy from its creation.
        prompt->Edit1->setText(QStringLiteral("old"));
        prompt->Button1->click();
        QCOMPARE(messages_, QStringList{QStringLiteral("Password error, please re-enter!")});
        prompt->Edit1->setText(QStringLiteral("new"));
        prompt->Button1->click();
        QCOMPARE(prompt->result(), int(QDialog::Accepted));
        // Shown again, it starts empty; "Cancel" ends it.
        prompt->show();
        QCOMPARE(prompt->Edit1->text(), QString());
        prompt->Button2->click();
        QCOMPARE(prompt->result(), int(QDialog::Rejected));
    }

    // --- The main window publishes the directory --------------------------------------------

    void mainWindowCreationPublishesLinkmansAndClosingRemovesIt()
    {
        // Each entry takes more than 20 bytes, so 3000 of them pass 60,000 and can't fit in the
        // 32768 bytes of the block; the writer has to stop early.
        for (int i = 0; i < 3000; ++i)
            addColleague(QStringLiteral("同事%1").arg(i), QStringLiteral("技术部"),
                         QStringLiteral("10.1.%1.%2").arg(i / 256).arg(i % 256));
        // Set before FormCreate, since the identity is the first item written to the block.
        SignerIdentity = QStringLiteral("(技术部)王小明");
        TmainFrm frame;
        // Comes before makePage, so that Panel14 is built with the staff directory group in it.
        InstallStaffDirectory(frame);
        QWidget *panel = frame.makePage(QStringLiteral("Panel14"));
        auto *group = panel->findChild<QGroupBox *>(QStringLiteral("StaffDirectoryGroup"));
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("velbo address book"));
        // Building the window and its page publishes nothing yet; FormCreate does.
        QVERIFY(!LinkmansMapped());
        frame.FormCreate();
        QVERIFY(LinkmansMapped());

        // Opened by name and read-only, as another process would, so the check does not lean on
        // the writer's own mapping.
        SharedMemoryBlock reader;
        QVERIFY(reader.openReadOnly(LinkmansBlockName()));
        QCOMPARE(reader.size(), std::size_t(32768));
        // strnlen stops at the end of the block even if no zero byte is there; a length below the
        // size then proves that the text is terminated inside it.
        const std::size_t length = strnlen(reader.data(), reader.size());
        QVERIFY(length < reader.size());
        const QList<QByteArray> items = QByteArray(reader.data(), qsizetype(length)).split(';');
        QCOMPARE(ansi::decode(items.first()), SignerIdentity);
        // After the identity come department, name and address for each colleague, so two
        // colleagues make 1 + 6 = 7 items. A remainder of 0 shows that the last entry was not cut
        // in the middle and that no semicolon follows it.
        QCOMPARE((items.size() - 1) % 3, 0);
        const int written = int(items.size() - 1) / 3;
        // The upper bound shows that the list was cut, the lower one that the block was well used
        // before that.
        QVERIFY(written > 1000 && written < 3000);
        for (int i = 0; i < written; ++i) {
            // Colleague 0 has items 1 to 3, colleague 1 items 4 to 6. The numbers in the names
            // show that the cut only dropped the end of the list and left no gap before it.
            QCOMPARE(ansi::decode(items[1 + 3 * i]), QStringLiteral("技术部"));
            QCOMPARE(ansi::decode(items[2 + 3 * i]), QStringLiteral("同事%1").arg(i));
            QCOMPARE(ansi::decode(items[3 + 3 * i]), QStringLiteral("10.1.%1.%2").arg(i / 256).arg(i % 256));
        }

        // The close phase (also run when the login is cancelled) removes the block.
        lifecycle::runClose(lifecycle::ClosePhase::CloseSharedMemory);
        QVERIFY(!LinkmansMapped());
        // A new reader, because the first one still holds its open mapping and would not notice
        // that the name is gone.
        SharedMemoryBlock gone;
        QVERIFY(!gone.openReadOnly(LinkmansBlockName()));
    }
};

int main(int argc, char **argv)
{
    // Written out because QTEST_MAIN would make a plain QApplication, and this test runs on
    // VelboApplication. The application has to exist before any widget does.
    VelboApplication app(argc, argv);
    // Called on the thread that runs the tests, before the first of them starts.
    gui_thread::init();
    StaffFormsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "staff_forms_test.moc"
