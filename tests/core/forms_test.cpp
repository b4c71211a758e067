/*
 * Drives the login dialog by finding its child widgets by object name and acting on them as a user
 * would. The expected user and password live in the globals CurrentUserName and CurrentPassword,
 * so a test that depends on one sets it before it builds the dialog. Message boxes go to a handler
 * that records their text and answers Ok at once, so a refused login does not wait for a click.
 */
#include "client/core/Globals.h"
#include "client/core/forms/TfrmLogin.h"
#include "platform/ui/MessageBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class FormsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() before each data row as well as each test function, so a message
    // recorded by one row cannot affect the next.
    void init()
    {
        shown.clear();
        ui::setMessageHandler([this](const ui::MessageRequest &r) {
            shown << r.text;
            return ui::Answer::Ok;
        });
    }

    void loginShowsUserAndFocusesPassword()
    {
        CurrentUserName = QStringLiteral("张三");
        TfrmLogin login;
        QCOMPARE(login.windowTitle(), QStringLiteral("Tavrel Login "));
        QCOMPARE(login.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QStringLiteral("张三"));
        QCOMPARE(login.findChild<QLineEdit *>(QStringLiteral("Edit2"))->echoMode(), QLineEdit::Password);
        QVERIFY(login.windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void loginComparesPasswordExactly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("useEnter");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right, button") << "secret"
                                       << "secret" << false << true;
        QTest::newRow("right, enter") << "secret"
                                      << "secret" << true << true;
        QTest::newRow("case differs") << "secret"
                                      << "Secret" << true << false;
        // An empty stored password is matched like any other: empty input is accepted, "x" is
        // refused.
        QTest::newRow("empty stored, empty typed") << ""
                                                   << "" << true << true;
        QTest::newRow("empty stored, text typed") << ""
                                                  << "x" << false << false;
    }
    void loginComparesPasswordExactly()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, useEnter);
        QFETCH(bool, accepted);
        CurrentPassword = stored;
        TfrmLogin login;
        login.show();
        auto *edit = login.findChild<QLineEdit *>(QStringLiteral("Edit2"));
        edit->setText(typed);
        edit->setFocus();
        if (useEnter)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            login.findChild<QPushButton *>(QStringLiteral("Button3"))->click();
        // result() is already Rejected before a dialog closes, so it cannot tell a refused
        // password from a cancel. The visibility check does: after a refusal the dialog stays open
        // for another try.
        QCOMPARE(login.result() == QDialog::Accepted, accepted);
        QCOMPARE(login.isVisible(), !accepted);
        if (accepted)
            QVERIFY(shown.isEmpty());
        else
            QCOMPARE(shown, QStringList{QStringLiteral("您的密码错误, 请确认后重新输入!")});
    }

    void exitCancels()
    {
        TfrmLogin login;
        login.show();
        login.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        QCOMPARE(login.result(), int(QDialog::Rejected));
    }

private:
    QStringList shown;
};

QTEST_MAIN(FormsTest)
#include "forms_test.moc"
