// The personal settings section and the skins on a real Config.ini and database file, and what
// the rest of the program takes of a saved name and department.

#include "client/core/Config.h"
#include "client/core/Globals.h"
#include "client/core/TDataM.h"
#include "client/core/forms/SettingsPage.h"
#include "client/exchange/PeerDirectory.h"
#include "client/exchange/PeerWire.h"
#include "client/records/RecordEngine.h"
#include "platform/ansi/Ansi.h"
#include "platform/db/Schema.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

// Drives the PersonalSettings page against a Config.ini and a database made afresh for each test,
// then checks the file, the globals and the application's style sheet. init writes the file, loads
// it into the globals, opens the TDataM behind DataM and only then fills the page from them;
// cleanup takes the page down before the data module. No message box waits for a user: a handler
// collects the texts in messages_ and answers Ok. The configuration and the skin are process-wide,
// so a test relies on init to set them back.
class SettingsFormsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Owns the object DataM points to. It is declared after dir_ and so destroyed before the
    // folder that holds its database.
    std::unique_ptr<TDataM> module_;
    std::unique_ptr<PersonalSettings> page_;
    QStringList messages_;

    // Makes missing parent folders and replaces an existing file. A QVERIFY that fails here leaves
    // only this helper; the calling test goes on, already marked as failed.
    void write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = dir_->filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        write(QStringLiteral("app/Config.ini"),
              "[velbo]\r\nUserName=Wang\r\nDepartment=Sales\r\nStyle=2\r\nHomePage=http://a/\r\n"
              "SavePath=/tmp\r\nCloseAD=0\r\n[Duty]\r\nInTime=08:30:00\r\nOutTime=17:30:00\r\nOffDay=6\r\n");
        write(QStringLiteral("skins/2.skn"), "QWidget { background-color: #102030; }");
        write(QStringLiteral("skins/3.skn"), "QWidget { background-color: #304050; }");
        // Has to come before FillFromGlobals below, which takes its values from the globals and
        // not from the file.
        QVERIFY(LoadConfig(dir_->path()));
        QDir().mkpath(dir_->filePath(QStringLiteral("Data")));
        const QString db = dir_->filePath(QStringLiteral("Data/tavdb.db"));
        QString error;
        QVERIFY2(db::applySchema(db, QStringLiteral(TAV_SCHEMA_FILE), &error), qPrintable(error));
        module_ = TDataM::Create(db, &error);
        QVERIFY2(module_, qPrintable(error));
        DataM = module_.get();
        DataM->ExecQuery.setSQL(QStringLiteral("insert into T_department (NAME) values ('研发部')"));
        QVERIFY(DataM->ExecQuery.ExecSQL());
        // The row went in by SQL, past departmentT, so the table is read again before
        // FillDepartments offers its names.
        QVERIFY(DataM->departmentT.Requery());
        messages_.clear();
        ui::setMessageHandler([this](const ui::MessageRequest &request) {
            messages_ << request.text;
            return ui::Answer::Ok;
        });
        // Clears the skin an earlier test may have left, so that a sheet found later was set by
        // this test.
        qApp->setStyleSheet(QString());
        page_ = std::make_unique<PersonalSettings>();
        page_->FillFromGlobals();
        page_->FillDepartments();
    }

    void cleanup()
    {
        // The page goes while the data module it was filled from still stands, and DataM is
        // emptied before its object is freed, so it never dangles.
        page_.reset();
        ui::setMessageHandler({});
        DataM = nullptr;
        module_.reset();
        qApp->setStyleSheet(QString());
    }

    void saveWritesEveryValueAndCancelBringsThemBack()
    {
        QCOMPARE(page_->etUserName->text(), QStringLiteral("Wang"));
        // The list row is the skin number itself: Style=2 selects row 2, the skin of skins/2.skn.
        QCOMPARE(page_->listStyle->currentRow(), 2);
        page_->etUserName->setText(QStringLiteral("王小明"));
        page_->etPassword->setText(QStringLiteral("新的pw"));
        page_->DBLookupComboBox3->setCurrentIndex(0);
        // Setting the index from code closes no popup, so the handler is called by hand; after it
        // the chosen name stands in Edit9, the field that is saved.
        page_->DBLookupComboBox3CloseUp();
        QCOMPARE(page_->Edit9->text(), QStringLiteral("研发部"));
        page_->listStyle->setCurrentRow(3);
        page_->listStyleClick();
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { background-color: #304050; }"));
        const QString folder = dir_->filePath(QStringLiteral("downloads"));
        // Answers the file dialog that Button164Click asks for, so it must be set first. The
        // folder does not exist yet; after the save it must.
        ui::setNextFileName(folder);
        page_->Button164Click();
        QCOMPARE(page_->etSavePath->text(), folder);
        page_->ad->setChecked(true);
        page_->Button117Click();
        QCOMPARE(messages_, QStringList{QStringLiteral("Configuration information saved!")});
        QVERIFY(QDir(folder).exists());

        // A new IniFile reads the saved file, so these checks don't rest on what the page or the
        // globals hold.
        IniFile ini(dir_->filePath(QStringLiteral("app/Config.ini")));
        QCOMPARE(ini.readString(QStringLiteral("velbo"), QStringLiteral("UserName")), QStringLiteral("王小明"));
        QCOMPARE(ini.readString(QStringLiteral("velbo"), QStringLiteral("Department")), QStringLiteral("研发部"));
        QCOMPARE(ini.readString(QStringLiteral("velbo"), QStringLiteral("Style")), QStringLiteral("3"));
        QCOMPARE(ini.readString(QStringLiteral("velbo"), QStringLiteral("SavePath")), folder);
        QCOMPARE(ini.readString(QStringLiteral("velbo"), QStringLiteral("CloseAD")), QStringLiteral("1"));
        // The raw value must not show the password's UTF-8 bytes, yet PasswordFromStoredValue has
        // to give the same text back.
        const QByteArray stored = ini.readRaw(QStringLiteral("velbo"), QStringLiteral("Password"));
        QVERIFY(!stored.contains(QStringLiteral("新的pw").toUtf8()));
        QCOMPARE(PasswordFromStoredValue(stored), QStringLiteral("新的pw"));
        QCOMPARE(CurrentPassword, QStringLiteral("新的pw"));

        // Cancel puts the saved values back, the department keeps what was typed.
        page_->etUserName->setText(QStringLiteral("x"));
        page_->etPassword->setText(QStringLiteral("y"));
        page_->listStyle->setCurrentRow(5);
        page_->Edit9->setText(QStringLiteral("typed"));
        page_->Button118Click();
        QCOMPARE(page_->etUserName->text(), QStringLiteral("王小明"));
        QCOMPARE(page_->etPassword->text(), QStringLiteral("新的pw"));
        QCOMPARE(page_->listStyle->currentRow(), 3);
        QCOMPARE(page_->Edit9->text(), QStringLiteral("typed"));
    }

    void theSavedNameAndDepartmentAreTheLocalUserAtOnce()
    {
        // A new installation: the first "Save" of a name and a department, no restart after it.
        const QString before = QStringLiteral("(Sales)Wang");
        // The identity has the form "(department)name": Department=Sales and UserName=Wang from
        // init's file give "(Sales)Wang".
        QCOMPARE(SignerIdentity, before);
        const QString folder = dir_->filePath(QStringLiteral("received"));
        page_->etUserName->setText(QStringLiteral("王小明"));
        page_->Edit9->setText(QStringLiteral("研发部"));
        page_->etSavePath->setText(folder);
        page_->Button117Click();
        QCOMPARE(messages_, QStringList{QStringLiteral("Configuration information saved!")});
        const QString saved = QStringLiteral("(研发部)王小明");

        // The identity a signature appends to `checked`, and the one other threads read.
        QCOMPARE(SignerIdentity, saved);
        // Taken after the save: the test asks for the identity anew and does not reuse one fetched
        // earlier.
        const auto identity = CurrentIdentity();
        QCOMPARE(identity->signerIdentity, saved);
        QCOMPARE(identity->label(), saved);
        QCOMPARE(identity->userName, QStringLiteral("王小明"));
        QCOMPARE(identity->department, QStringLiteral("研发部"));
        QCOMPARE(identity->savePath, folder);

        // The peer label of chat, transfers, searches and downloads, and the record context as a
        // connection thread builds it: the sender field of every record command, the refusal rules
        // about the local user, the folder of received attachments.
        QString label;
        records::RecordContext context;
        // The join comes before label and context are read, so the two threads never touch them at
        // once and no lock is needed.
        std::thread([&] {
            label = PeerLabel();
            context = records::ProgramContext();
        }).join();
        QCOMPARE(label, saved);
        QCOMPARE(context.identity, saved);
        QCOMPARE(context.userName, QStringLiteral("王小明"));
        QCOMPARE(context.department, QStringLiteral("研发部"));
        QCOMPARE(context.savePath, folder);

        // The sender check: a record command from this machine is the local user's when it names
        // the saved identity; the name of before is nobody's now.
        PeerCheck check(nullptr, [](const QString &ip) { return ip == QLatin1String("127.0.0.1"); });
        // Only the second field, the sender, differs between the two calls; the rest of the
        // command is the same, so the sender alone decides the outcome.
        const auto line = [](const QString &sender) {
            return ansi::encode(QStringLiteral("SendLeave;") + sender + QStringLiteral(";审批;李四;2026-01-0512345"));
        };
        QVERIFY(check.accepts(QStringLiteral("127.0.0.1"), true, line(saved)));
        QVERIFY(!check.accepts(QStringLiteral("127.0.0.1"), true, line(before)));
        // Asked after the refusal: the refused line has not replaced the local user, whose label
        // comes back split into name and department.
        QCOMPARE(check.senderAt(QStringLiteral("127.0.0.1")),
                 std::optional<StaffMember>(
                     StaffMember{QStringLiteral("王小明"), QStringLiteral("研发部"), QStringLiteral("127.0.0.1")}));
    }

    void everyChangeOfTheListsRowShowsThatSkinAndSaveStoresIt()
    {
        // Each sheet carries its own number in six digits, row 8 giving #000008, so the sheet in
        // force tells which skin was applied.
        for (int n = 0; n <= 14; ++n)
            write(QStringLiteral("skins/%1.skn").arg(n),
                  QStringLiteral("QWidget { background-color: #%1; }").arg(n, 6, 10, QLatin1Char('0')).toUtf8());
        page_->show();
        // The clicks and keys below need a window that is on screen and laid out; before that the
        // item rectangles can't be relied on.
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        QListWidget *list = page_->listStyle;
        const auto shown = [list] {
            return qApp->styleSheet()
                   == QStringLiteral("QWidget { background-color: #%1; }").arg(list->currentRow(), 6, 10, QLatin1Char('0'));
        };
        // A click, then the keys.
        list->scrollToItem(list->item(8));
        // An item view takes mouse events on its viewport, and visualItemRect is in the viewport's
        // coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(8)).center());
        QCOMPARE(list->currentRow(), 8);
        QVERIFY(shown());
        struct Step {
            Qt::Key key;
            int row;
        };
        // Rows follow from row 8 clicked above: Up gives 7, 6, 5, End the last row 14, Home 0. A
        // row of -1 marks a key checked only for moving down, as the reach of PageDown depends on
        // the height of the list.
        const Step steps[] = {{Qt::Key_Up, 7},   {Qt::Key_Up, 6},        {Qt::Key_Up, 5},   {Qt::Key_End, 14},
                              {Qt::Key_Home, 0}, {Qt::Key_PageDown, -1}, {Qt::Key_Down, -1}};
        for (const Step &step : steps) {
            const int was = list->currentRow();
            QTest::keyClick(list, step.key);
            if (step.row >= 0)
                QCOMPARE(list->currentRow(), step.row);
            else
                QVERIFY(list->currentRow() > was);
            QVERIFY2(shown(), qPrintable(QStringLiteral("row %1").arg(list->currentRow())));
        }
        // The start row is read once, so the number of presses is fixed: from row 9 four presses
        // of Up lead to row 5.
        for (int n = list->currentRow(); n > 5; --n)
            QTest::keyClick(list, Qt::Key_Up);
        QVERIFY(shown());
        page_->Button117Click();
        QCOMPARE(IniFile(dir_->filePath(QStringLiteral("app/Config.ini")))
                     .readString(QStringLiteral("velbo"), QStringLiteral("Style")),
                 QStringLiteral("5"));
        QCOMPARE(CurrentSkin(), 5);

        // "Cancel" puts the stored row back without changing the skin shown.
        QTest::keyClick(list, Qt::Key_Down);
        // The key applied skin 6 at once but stored nothing, so the saved row that Cancel returns
        // to is still 5.
        QCOMPARE(CurrentSkin(), 6);
        page_->Button118Click();
        QCOMPARE(list->currentRow(), 5);
        QCOMPARE(CurrentSkin(), 6);
    }

    void noSkinSelectedStoresMinusOneAndMissingFilesChangeNothing()
    {
        // Row -1 is Qt's "no current row", and it is stored as it stands.
        page_->listStyle->setCurrentRow(-1);
        page_->Button117Click();
        QCOMPARE(IniFile(dir_->filePath(QStringLiteral("app/Config.ini")))
                     .readString(QStringLiteral("velbo"), QStringLiteral("Style")),
                 QStringLiteral("-1"));
        // Gives a known sheet to compare with. Only 2.skn and 3.skn exist here, so -1 and 9 both
        // return false and the sheet of skin 2 stays.
        QVERIFY(ApplySkin(2));
        const QString sheet = qApp->styleSheet();
        QVERIFY(!ApplySkin(-1));
        QVERIFY(!ApplySkin(9));
        QCOMPARE(qApp->styleSheet(), sheet);
        // The skin menu applies without storing; "Default" brings back the stored skin.
        ConfigStyle = 3;
        StyleMenuClick(2);
        QCOMPARE(CurrentSkin(), 2);
        N11Click();
        QCOMPARE(CurrentSkin(), 3);
        // The file still holds the -1 of the save above: neither menu call wrote to it, and
        // ConfigStyle was changed in memory only.
        QCOMPARE(IniFile(dir_->filePath(QStringLiteral("app/Config.ini")))
                     .readString(QStringLiteral("velbo"), QStringLiteral("Style")),
                 QStringLiteral("-1"));
    }

    void adIsTickedUnlessCloseADIsZero()
    {
        struct Case {
            const char *line;
            bool ticked;
        };
        const Case cases[] = {
            {"CloseAD=0\r\n", false},
            {"CloseAD=1\r\n", true},
            {"CloseAD=2\r\n", true},
            // a missing key loads as 0, as every integer that cannot be read
            {"", false},
        };
        // Any value but 0 ticks the box, so 2 counts like 1. A failing case is named by its
        // CloseAD line.
        for (const Case &c : cases) {
            write(QStringLiteral("app/Config.ini"), QByteArray("[velbo]\r\nUserName=Wang\r\nStyle=2\r\n") + c.line);
            LoadConfig(dir_->path());
            // A page of its own, because page_ was filled from init's file before this one was
            // loaded.
            PersonalSettings page;
            page.FillFromGlobals();
            QVERIFY2(page.ad->isChecked() == c.ticked, c.line);
        }
    }

    void aFailedWriteIsReportedAsFailure()
    {
        // The configuration file's place is taken by a folder: no write can succeed.
        QDir().mkpath(dir_->filePath(QStringLiteral("app/blocked")));
        // The save writes through the global ConfigIni, so replacing that object is enough to turn
        // its writes to the folder.
        ConfigIni = std::make_unique<IniFile>(dir_->filePath(QStringLiteral("app/blocked")));
        page_->etUserName->setText(QStringLiteral("someone"));
        page_->Button117Click();
        // The list holds exactly one text, so the success message must not appear beside the
        // failure.
        QCOMPARE(messages_, QStringList{QStringLiteral("Written profile error, your data files destroyed")});
    }
};

// Makes the QApplication that the widgets and qApp need, then runs each test slot between init and
// cleanup.
QTEST_MAIN(SettingsFormsTest)
#include "settings_forms_test.moc"
