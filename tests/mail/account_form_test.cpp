/*
 * Drives the e-mail account dialog through its widgets and checks the globals and the account file
 * it leaves behind. init() runs before each test function and each data row: it points AppDir at a
 * temporary folder, removes the account file, sets known account globals and routes message boxes
 * into a list. A form takes its starting texts from those globals, so they must be set before it
 * is constructed. The tests then type, tab or click, and compare fields, recorded messages,
 * globals and file.
 */
#include "MailSamples.h"

#include "client/core/Config.h"
#include "client/core/Globals.h"
#include "client/mail/forms/TsetAccountFrm.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class AccountFormTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        // One temporary folder serves the whole class and the last test removes Data from it, so
        // it is made anew each time.
        QDir(dir.path()).mkpath(QStringLiteral("Data"));
        AppDir = dir.path() + QLatin1Char('/');
        // A file saved by an earlier test would break the checks that nothing was written.
        QFile::remove(MailAccountFilePath());
        MailAddress = QStringLiteral("old@example.org");
        MailPop3Host = QStringLiteral("pop.old");
        MailSmtpHost = QStringLiteral("smtp.old");
        MailPassword = QStringLiteral("oldpw");
        MailKeepCopy = true;
        shown.clear();
        // The handler notes the text and answers Ok at once, so nobody has to click while a test
        // runs.
        ui::setMessageHandler([this](const ui::MessageRequest &r) {
            shown << r.text;
            return ui::Answer::Ok;
        });
    }

    void showsTheAccount()
    {
        TsetAccountFrm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("E-mail account settings"));
        QCOMPARE(form.Edit1->text(), QStringLiteral("old@example.org"));
        QCOMPARE(form.Edit2->text(), QStringLiteral("oldpw"));
        QCOMPARE(form.Edit2->echoMode(), QLineEdit::Password);
        QCOMPARE(form.Edit3->text(), QStringLiteral("pop.old"));
        QCOMPARE(form.Edit4->text(), QStringLiteral("smtp.old"));
        QVERIFY(form.CheckBox1->isChecked());
        QCOMPARE(form.CheckBox1->text(), QStringLiteral("On the server to retain a copy of the e-mail"));
        for (const char *name : {"Edit1", "Edit2", "Edit3", "Edit4"})
            QCOMPARE(form.findChild<QLineEdit *>(QLatin1String(name))->accessibleName(), QLatin1String(name));
        // The new value is looked for in a second form, built after the change.
        MailKeepCopy = false;
        TsetAccountFrm second;
        QVERIFY(!second.CheckBox1->isChecked());
    }

    void leavingTheAddressFillsTheHosts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("pop3");
        QTest::addColumn<QString>("smtp");
        QTest::addColumn<QString>("pop3After");
        QTest::addColumn<QString>("smtpAfter");
        QTest::newRow("both empty") << "me@mail.example.org"
                                    << ""
                                    << ""
                                    << "pop.mail.example.org"
                                    << "smtp.mail.example.org";
        QTest::newRow("no @ leaves them") << "me"
                                          << ""
                                          << ""
                                          << ""
                                          << "";
        // One empty host is enough for both to be replaced, so pop.x is lost here.
        QTest::newRow("only POP3 filled: both replaced") << "me@b.org"
                                                         << "pop.x"
                                                         << ""
                                                         << "pop.b.org"
                                                         << "smtp.b.org";
        QTest::newRow("both filled: kept") << "me@b.org"
                                           << "pop.x"
                                           << "smtp.x"
                                           << "pop.x"
                                           << "smtp.x";
        QTest::newRow("two @: all after the first") << "a@b@c.org"
                                                    << ""
                                                    << ""
                                                    << "pop.b@c.org"
                                                    << "smtp.b@c.org";
    }
    void leavingTheAddressFillsTheHosts()
    {
        QFETCH(QString, address);
        QFETCH(QString, pop3);
        QFETCH(QString, smtp);
        TsetAccountFrm form;
        form.show();
        // Keyboard focus goes to the active window, so hasFocus() below could not come true before
        // this.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The form starts with pop.old and smtp.old from init(); the row's hosts must replace them
        // before the address field is left.
        form.Edit3->setText(pop3);
        form.Edit4->setText(smtp);
        form.Edit1->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(form.Edit1->hasFocus(), 30000);
        form.Edit1->setText(address);
        // Tab to the password field: the address field is left.
        QTest::keyClick(form.Edit1, Qt::Key_Tab);
        // Once the password field has the focus, the address field has lost it and the hosts can
        // be compared.
        QTRY_VERIFY_WITH_TIMEOUT(form.Edit2->hasFocus(), 30000);
        QTEST(form.Edit3->text(), "pop3After");
        QTEST(form.Edit4->text(), "smtpAfter");
    }

    void okNeedsEveryItem_data()
    {
        QTest::addColumn<int>("emptyField");
        for (int i = 1; i <= 4; ++i)
            QTest::newRow(qPrintable(QStringLiteral("Edit%1 empty").arg(i))) << i;
    }
    void okNeedsEveryItem()
    {
        QFETCH(int, emptyField);
        TsetAccountFrm form;
        form.show();
        const QList<QLineEdit *> edits{form.Edit1, form.Edit2, form.Edit3, form.Edit4};
        // The other three keep the texts from init(), so one empty field alone must stop the save.
        // Rows count from 1, the list from 0.
        edits[emptyField - 1]->clear();
        form.Button1->click();
        QCOMPARE(shown, QStringList{QStringLiteral("Items can not be empty!")});
        QVERIFY(form.isVisible());
        QVERIFY(!QFile::exists(MailAccountFilePath()));
        QCOMPARE(MailAddress, QStringLiteral("old@example.org"));
    }

    void okSavesAndCancelDoesNot()
    {
        {
            // Cancel is tried first, while no account file exists and the globals are still those
            // of init().
            TsetAccountFrm form;
            form.show();
            form.Edit1->setText(QStringLiteral("new@example.org"));
            form.Edit2->setText(QStringLiteral("新密码"));
            form.Button2->click();
            QCOMPARE(form.result(), int(QDialog::Rejected));
            QVERIFY(!QFile::exists(MailAccountFilePath()));
            QCOMPARE(MailAddress, QStringLiteral("old@example.org"));
        }
        TsetAccountFrm form;
        form.show();
        form.Edit1->setText(QStringLiteral("new@example.org"));
        form.Edit2->setText(QStringLiteral("新密码"));
        form.Edit3->setText(QStringLiteral("pop.example.org"));
        form.Edit4->setText(QStringLiteral("smtp.example.org"));
        form.CheckBox1->setChecked(false);
        form.Button1->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(shown.isEmpty());
        QCOMPARE(MailAddress, QStringLiteral("new@example.org"));
        QCOMPARE(MailPassword, QStringLiteral("新密码"));
        QCOMPARE(MailPop3Host, QStringLiteral("pop.example.org"));
        QCOMPARE(MailSmtpHost, QStringLiteral("smtp.example.org"));
        QVERIFY(!MailKeepCopy);
        QFile f(MailAccountFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Five lines, each ended by CR LF: address, POP3 host, SMTP host, the scrambled GBK bytes
        // of the password, and No for the cleared check box.
        QCOMPARE(f.readAll(), QByteArray("new@example.org\r\npop.example.org\r\nsmtp.example.org\r\n")
                                  + ScrambleMailPassword(samples::gbk(u"新密码")) + "\r\nNo\r\n");
    }

    void anUnwritableFileKeepsTheDialogOpen()
    {
        // With Data gone the file cannot be created. The failed save must leave the form open and
        // MailAddress unchanged, and it shows no message.
        QVERIFY(QDir(dir.filePath(QStringLiteral("Data"))).removeRecursively());
        TsetAccountFrm form;
        form.show();
        form.Edit1->setText(QStringLiteral("new@example.org"));
        form.Button1->click();
        QVERIFY(form.isVisible());
        QVERIFY(shown.isEmpty());
        QCOMPARE(MailAddress, QStringLiteral("old@example.org"));
    }

private:
    QTemporaryDir dir;
    QStringList shown;
};

QTEST_MAIN(AccountFormTest)
#include "account_form_test.moc"
