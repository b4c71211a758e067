// The personal settings section and the skins on a real Config.ini and database file.

#include "client/core/Config.h"
#include "client/core/Globals.h"
#include "client/core/TDataM.h"
#include "client/core/forms/SettingsPage.h"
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

class SettingsFormsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TDataM> module_;
    std::unique_ptr<PersonalSettings> page_;
    QStringList messages_;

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
        write(QStringLiteral("app/Config.ini"), "[velbo]\r\nUserName=Wang\r\nDepartment=Sales\r\nStyle=2\r\nHomePage=http://a/\r\n"
              "SavePath=/tmp\r\nCloseAD=0\r\n[Duty]\r\nInTime=08:30:00\r\nOutTime=17:30:00\r\nOffDay=6\r\n");
        write(QStringLiteral("skins/2.skn"), "QWidget { background-color: #102030; }");
        write(QStringLiteral("skins/3.skn"), "QWidget { background-color: #304050; }");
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
        QVERIFY(DataM->departmentT.Requery());
        messages_.clear();
        ui::setMessageHandler([this](const ui::MessageRequest &request) {
            messages_ << request.text;
            return ui::Answer::Ok;
        });
        qApp->setStyleSheet(QString());
        page_ = std::make_unique<PersonalSettings>();
        page_->FillFromGlobals();
        page_->FillDepartments();
    }

    void cleanup()
    {
        page_.reset();
        ui::setMessageHandler({});
        DataM = nullptr;
        module_.reset();
        qApp->setStyleSheet(QString());
    }

    void saveWritesEveryValueAndCancelBringsThemBack()
    {
        QCOMPARE(page_->etUserName->text(), QStringLiteral("Wang"));
        QCOMPARE(page_->listStyle->currentRow(), 2);
        page_->etUserName->setText(QStringLiteral("王小明"));
        page_->etPassword->setText(QStringLiteral("新的pw"));
        page_->DBLookupComboBox3->setCurrentIndex(0);
        page_->DBLookupComboBox3CloseUp();
        QCOMPARE(page_->Edit9->text(), QStringLiteral("研发部"));
        page_->listStyle->setCurrentRow(3);
        page_->listStyleClick();
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { background-color: #304050; }"));
        const QString folder = dir_->filePath(QStringLiteral("downloads"));
        ui::setNextFileName(folder);
        page_->Button164Click();
        QCOMPARE(page_->etSavePath->text(), folder);
        page_->ad->setChecked(true);
        page_->Button117Click();
        QCOMPARE(messages_, QStringList{QStringLiteral("Configuration information saved!")});
        QVERIFY(QDir(folder).exists());

        IniFile ini(dir_->filePath(QStringLiteral("app/Config.ini")));
        QCOMPARE(ini.readString(QStringLiteral("velbo"), QStringLiteral("UserName")), QStringLiteral("王小明"));
        QCOMPARE(ini.readString(QStringLiteral("velbo"), QStringLiteral("Department")), QStringLiteral("研发部"));
        QCOMPARE(ini.readString(QStringLiteral("velbo"), QStringLiteral("Style")), QStringLiteral("3"));
        QCOMPARE(ini.readString(QStringLiteral("velbo"), QStringLiteral("SavePath")), folder);
        QCOMPARE(ini.readString(QStringLiteral("velbo"), QStringLiteral("CloseAD")), QStringLiteral("1"));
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

    void noSkinSelectedStoresMinusOneAndMissingFilesChangeNothing()
    {
        page_->listStyle->setCurrentRow(-1);
        page_->Button117Click();
        QCOMPARE(IniFile(dir_->filePath(QStringLiteral("app/Config.ini"))).readString(QStringLiteral("velbo"), QStringLiteral("Style")),
                 QStringLiteral("-1"));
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
        QCOMPARE(IniFile(dir_->filePath(QStringLiteral("app/Config.ini"))).readString(QStringLiteral("velbo"), QStringLiteral("Style")),
                 QStringLiteral("-1"));
    }

    void adIsTickedUnlessCloseADIsZero()
    {
        struct Case { const char *line; bool ticked; };
        const Case cases[] = {
            {"CloseAD=0\r\n", false}, {"CloseAD=1\r\n", true}, {"CloseAD=2\r\n", true},
            // a missing key loads as 0, as every integer that cannot be read
            {"", false},
        };
        for (const Case &c : cases) {
            write(QStringLiteral("app/Config.ini"), QByteArray("[velbo]\r\nUserName=Wang\r\nStyle=2\r\n") + c.line);
            LoadConfig(dir_->path());
            PersonalSettings page;
            page.FillFromGlobals();
            QVERIFY2(page.ad->isChecked() == c.ticked, c.line);
        }
    }

    void aFailedWriteIsReportedAsFailure()
    {
        // The configuration file's place is taken by a folder: no write can succeed.
        QDir().mkpath(dir_->filePath(QStringLiteral("app/blocked")));
        ConfigIni = std::make_unique<IniFile>(dir_->filePath(QStringLiteral("app/blocked")));
        page_->etUserName->setText(QStringLiteral("someone"));
        page_->Button117Click();
        QCOMPARE(messages_, QStringList{QStringLiteral("Written profile error, your data files destroyed")});
    }
};

QTEST_MAIN(SettingsFormsTest)
#include "settings_forms_test.moc"
