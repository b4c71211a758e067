// The timed power-off against a mock login manager (python3-dbusmock's logind template) on a
// private bus that stands in for the system bus: the countdown ends in the PowerOff call, "Cancel"
// prevents it, a refused call is reported, and the reminder timer opens the countdown once the
// armed time has passed.

#include "DeskFixture.h"

#include "client/desk/PowerOff.h"
#include "client/desk/forms/ReminderTimer.h"
#include "client/desk/forms/TfrmShut.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>

using namespace desk_test;

class PowerOffTest : public QObject, public DeskFixture {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        bus.setProgram(QStringLiteral("dbus-daemon"));
        bus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        bus.start();
        QVERIFY(bus.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(bus.canReadLine(), 10000);
        address = QString::fromUtf8(bus.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
        // Before the first use of the system bus in this process, which then keeps its connection.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
        startMock();
    }

    void cleanupTestCase()
    {
        stopMock();
        bus.terminate();
        bus.waitForFinished(5000);
    }

    void init() { setUpDesk(QDateTime(QDate(2026, 12, 21), QTime(10, 0))); }
    void cleanup() { tearDownDesk(); }

    void countdownEndsInThePowerOffCall()
    {
        const int before = powerOffCalls();
        TfrmShut shut(nullptr);
        shut.Timer1->setInterval(10);
        QStringList shown;
        connect(shut.Timer1, &QTimer::timeout, &shut, [&] { shown << shut.Label1->text(); });
        QCOMPARE(shut.Label1->text(), QStringLiteral("10 seconds"));
        shut.exec();
        QStringList expected;
        for (int n = 10; n >= 1; --n)
            expected << QString::number(n) + QStringLiteral(" seconds");
        QCOMPARE(shown, expected);
        QTRY_COMPARE_WITH_TIMEOUT(powerOffCalls(), before + 1, 10000);
        QVERIFY(messages.isEmpty());
    }

    void cancelPreventsThePowerOff()
    {
        const int before = powerOffCalls();
        TfrmShut shut(nullptr);
        QTimer::singleShot(0, &shut, [&shut] { shut.findChild<QPushButton *>(QStringLiteral("Button2"))->click(); });
        shut.exec();
        QVERIFY(!shut.Timer1->isActive());
        // The call would be logged by now had it been made.
        QString error;
        QVERIFY2(RequestPowerOff(&error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(powerOffCalls() > before, 10000);
        QCOMPARE(powerOffCalls(), before + 1);
    }

    void theReminderTimerOpensTheCountdownOnceTheTimeHasPassed()
    {
        startFrame();
        desk_ui::RemindPage *page = pages.remind;
        // The reminders page makes its widgets at its first showing; the group is used at once.
        page->page->make();
        // Armed and cancelled in the group: no countdown.
        page->DT54->setTime(QTime(9, 0));
        frame->findChild<QPushButton *>(QStringLiteral("Button84"))->click();
        QVERIFY(page->Button85->isEnabled());
        page->Button85->click();
        bool seen = false;
        onNextModal<TfrmShut>([](TfrmShut *) {}, &seen);
        desk_ui::Timer1Timer();
        QCoreApplication::processEvents();
        QVERIFY(!seen);
        QVERIFY(page->Button85->isEnabled());

        // Armed at 10:00 for 09:00: the next tick opens it; its "Cancel" leaves it disarmed.
        frame->findChild<QPushButton *>(QStringLiteral("Button84"))->click();
        clockNow = clockNow.addSecs(60);
        onNextModal<TfrmShut>(
            [](TfrmShut *shut) {
                QCOMPARE(shut->windowTitle(), QStringLiteral("Turn off the computer"));
                shut->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
            },
            &seen);
        desk_ui::Timer1Timer();
        QVERIFY(seen);
        QVERIFY(!page->Button85->isEnabled());
        QVERIFY(!desk_ui::powerOffSchedule().armed());
        onNextModal<TfrmShut>([](TfrmShut *) {}, &seen);
        desk_ui::Timer1Timer();
        QCoreApplication::processEvents();
        QVERIFY(!seen);
    }

    // Last: the mock is gone.
    void aRefusedPowerOffIsReportedAndNothingElseHappens()
    {
        stopMock();
        TfrmShut shut(nullptr);
        QTimer::singleShot(0, &shut, [&shut] { shut.Button1Click(); });
        shut.exec();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(QStringLiteral("The computer could not be shut down: ")),
                 qPrintable(messages[0]));
    }

private:
    void startMock()
    {
        logFile = dir.filePath(QStringLiteral("logind.log"));
        mock.setProgram(QStringLiteral("/usr/bin/python3"));
        mock.setArguments({QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                           QStringLiteral("-t"), QStringLiteral("logind"), QStringLiteral("-l"), logFile});
        mock.setProcessChannelMode(QProcess::ForwardedChannels);
        mock.start();
        QVERIFY(mock.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::systemBus().interface()->isServiceRegistered(
                                     QStringLiteral("org.freedesktop.login1")),
                                 20000);
    }

    void stopMock()
    {
        if (mock.state() == QProcess::NotRunning)
            return;
        mock.terminate();
        mock.waitForFinished(5000);
        QTRY_VERIFY_WITH_TIMEOUT(!QDBusConnection::systemBus().interface()->isServiceRegistered(
                                     QStringLiteral("org.freedesktop.login1")),
                                 10000);
    }

    // The PowerOff calls the mock has logged.
    int powerOffCalls() const
    {
        QFile log(logFile);
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return QString::fromUtf8(log.readAll()).count(QStringLiteral("PowerOff"));
    }

    QTemporaryDir dir;
    QProcess bus;
    QProcess mock;
    QString address;
    QString logFile;
};

QTEST_MAIN(PowerOffTest)
#include "poweroff_test.moc"
