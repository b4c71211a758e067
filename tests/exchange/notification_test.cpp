// ShowNotification over recording surfaces: what each kind does, on which thread.

#include "client/core/Globals.h"
#include "client/exchange/Counters.h"
#include "client/exchange/Notification.h"
#include "platform/sound/Sound.h"
#include "platform/thread/GuiThread.h"
#include "tests/exchange/OnWorker.h"

#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

struct Recorder : NotificationSurfaces {
    bool chatShown = false;
    QStringList calls;
    QString status;
    QString chatText;
    int colour = 0;  // 0 untouched, 1 red, 2 blue
    int shown = 0;
    bool offGuiThread = false;

    void note(const QString &call)
    {
        calls << call;
        offGuiThread = offGuiThread || !gui_thread::isGuiThread();
    }
    void setStatusText(const QString &text) override
    {
        note(QStringLiteral("status"));
        status = text;
    }
    bool chatPageShown() const override { return chatShown; }
    void setChatText(const QString &text) override
    {
        note(QStringLiteral("chat"));
        chatText = text;
    }
    void setChatColour(bool red) override
    {
        note(QStringLiteral("colour"));
        colour = red ? 1 : 2;
    }
    void showSurface() override
    {
        note(QStringLiteral("show"));
        ++shown;
    }
};

}  // namespace

class NotificationTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        AppDir = QStringLiteral("/opt/velbo/");
        recorder = Recorder{};
        setNotificationSurfaces(&recorder);
        rings.clear();
        ringThreads.clear();
        sound::setPlayHandler([this](const QString &file) {
            std::lock_guard lock(ringMutex);
            rings << file;
            ringThreads << QThread::currentThread();
            // The texts are already set when the ring plays.
            ringAfterTexts = ringAfterTexts && !recorder.calls.isEmpty();
            return true;
        });
        ringAfterTexts = true;
        counted = 0;
        setCounterSource([this](const CounterTable &) {
            ++counted;
            return std::optional<CounterCounts>();
        });
    }

    void cleanup()
    {
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        setNotificationSurfaces(nullptr);
        sound::setPlayHandler(nullptr);
        setCounterSource(nullptr);
    }

    void eachKindDoesWhatItsRowSays_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("chatShown");
        QTest::addColumn<QString>("status");  // "T" stands for the current time
        QTest::addColumn<QString>("calls");
        QTest::addColumn<int>("colour");
        QTest::addColumn<bool>("ringing");
        QTest::addColumn<bool>("counts");

        const QString full = QStringLiteral("status colour show");
        QTest::newRow("1 chat, other page") << 1 << false << "张三 find you chat"
                                            << "status chat colour show" << 1 << true << true;
        QTest::newRow("1 chat, chat page shown") << 1 << true << "张三 find you chat"
                                                 << "status" << 0 << false << false;
        QTest::newRow("2 file, other page") << 2 << false << "张三 send file to you"
                                            << "status chat colour show" << 1 << true << true;
        QTest::newRow("2 file, chat page shown") << 2 << true << "张三 send file to you"
                                                 << "status" << 0 << false << false;
        QTest::newRow("4 work plan") << 4 << false << "张三 send Work Plan to you" << full << 2 << true << true;
        // The chat page only matters to kinds 1 and 2.
        QTest::newRow("5 work log, chat page shown")
            << 5 << true << "张三 send Work Log to you" << full << 2 << true << true;
        for (int kind : {6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18})
            QTest::addRow("%d timed", kind) << kind << false << "T张三 send to you" << full << 2 << true << true;
        QTest::newRow("8 evaluation rings only") << 8 << false << "T张三 send to you"
                                                 << "status" << 0 << true << false;
        QTest::newRow("9 purchase rings only") << 9 << false << "T张三 send to you"
                                               << "status" << 0 << true << false;
        QTest::newRow("3 is not used") << 3 << false << ""
                                       << "" << 0 << false << false;
        QTest::newRow("0 is no kind") << 0 << false << ""
                                      << "" << 0 << false << false;
        QTest::newRow("19 is no kind") << 19 << false << ""
                                       << "" << 0 << false << false;
    }

    void eachKindDoesWhatItsRowSays()
    {
        QFETCH(int, kind);
        QFETCH(bool, chatShown);
        QFETCH(QString, status);
        QFETCH(QString, calls);
        QFETCH(int, colour);
        QFETCH(bool, ringing);
        QFETCH(bool, counts);
        recorder.chatShown = chatShown;

        // Receive handlers call from their connection threads.
        onWorker([kind] { ShowNotification(NotificationKind(kind), QStringLiteral("张三")); });

        QCOMPARE(recorder.calls.join(QLatin1Char(' ')), calls);
        QVERIFY(!recorder.offGuiThread);
        if (status.startsWith(QLatin1Char('T'))) {
            static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d"));
            QVERIFY2(time.match(recorder.status).hasMatch(), qPrintable(recorder.status));
            QCOMPARE(recorder.status.mid(8), status.mid(1));
        } else {
            QCOMPARE(recorder.status, status);
        }
        if (recorder.calls.contains(QStringLiteral("chat")))
            QCOMPARE(recorder.chatText, recorder.status);
        QCOMPARE(recorder.colour, colour);
        QCOMPARE(rings.size(), ringing ? 1 : 0);
        if (ringing) {
            QCOMPARE(rings.first(), QStringLiteral("/opt/velbo/app/ring.wav"));
            QVERIFY(ringThreads.first() != QCoreApplication::instance()->thread());  // on the caller's thread
            QVERIFY(ringAfterTexts);
        }
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        QCOMPARE(counted.load(), counts ? 13 : 0);
    }

    void theSenderIsPassedOnAsItCame()
    {
        const QString who = QStringLiteral("<b>(销售部)李四</b>&amp;");
        ShowNotification(NotificationKind::Chat, who);
        QCOMPARE(recorder.status, who + QStringLiteral(" find you chat"));
        QCOMPARE(recorder.chatText, recorder.status);
    }

    void withoutSurfacesAnArrivalStillRingsAndCounts()
    {
        setNotificationSurfaces(nullptr);
        onWorker([] { ShowNotification(NotificationKind::Leave, QStringLiteral("王五")); });
        QCOMPARE(rings.size(), 1);
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        QCOMPARE(counted.load(), 13);
    }

private:
    Recorder recorder;
    std::mutex ringMutex;
    QStringList rings;
    QList<QThread *> ringThreads;
    bool ringAfterTexts = true;
    std::atomic<int> counted{0};
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    gui_thread::init();
    NotificationTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "notification_test.moc"
