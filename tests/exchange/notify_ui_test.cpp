// The notification panel, the notification window and the counter labels on a real main window.

#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/forms/Startup.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/Counters.h"
#include "client/exchange/Notification.h"
#include "client/exchange/forms/Notifications.h"
#include "client/exchange/forms/NotifyLabels.h"
#include "client/exchange/forms/TnotifyFrm.h"
#include "platform/sound/Sound.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "tests/exchange/NotifyTestSupport.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QtTest>

#include <atomic>
#include <memory>

class NotifyUiTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // A counter run that an earlier case started must not count in this one.
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        QCoreApplication::processEvents();
        resetProgramState();
        rings = 0;
        sound::setPlayHandler([this](const QString &) {
            ++rings;
            return true;
        });
        counted = 0;
        leaveCounts = CounterCounts{};
        setCounterSource([this](const CounterTable &table) {
            ++counted;
            if (QLatin1String(table.table) == QLatin1String("t_leave"))
                return std::optional<CounterCounts>(leaveCounts.load());
            return std::optional<CounterCounts>(CounterCounts{});
        });
        windows = makeNotifyFrame(frame);
        frame->resize(700, 500);
        QVERIFY(windows);
    }

    void cleanup()
    {
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        QCoreApplication::processEvents();
        frame.reset();
        sound::setPlayHandler(nullptr);
        setCounterSource(nullptr);
        lifecycle::reset();
    }

    void bothSurfacesStartWithTheirLabels()
    {
        TnotifyFrm *popup = windows->notifyWindow();
        QVERIFY(popup);  // created hidden by the window's creation
        QVERIFY(!popup->isVisible());
        QCOMPARE(popup->objectName(), QStringLiteral("notifyFrm"));
        QCOMPARE(popup->windowTitle(), QStringLiteral("Notification"));
        QCOMPARE(popup->size(), QSize(268, 192));
        QVERIFY(popup->label(QStringLiteral("Label190")));  // its labels made at this first look-up
        QVERIFY(!frame->Panel35->isVisible());
        QCOMPARE(windows->panelLabel(QStringLiteral("Label191"))->text(), QStringLiteral("Notification"));
        QCOMPARE(labelColour(windows->panelLabel(QStringLiteral("Label191"))), QColor(Qt::red));

        const std::pair<const char *, const char *> captions[] = {
            {"Label190", "For the time being no one to find your chat"},
            {"LabelTPlan", "0  Work Plan"},
            {"Label194", "0  Overtime / Leave"},
            {"Label3", "0  Office supplies"},
            {"Label2", "0  Salary"},
            {"Label240", "0  Salary"},
            {"Label238", "0  Employees"},
        };
        int checked = 0;
        for (const NotifyLabel &entry : notifyLabels()) {
            for (auto [surface, name] : {std::pair{static_cast<QWidget *>(frame->Panel35), entry.panelLabel},
                                         std::pair{static_cast<QWidget *>(popup), entry.popupLabel}}) {
                auto *label = surface->findChild<QLabel *>(QLatin1String(name));
                QVERIFY2(label, name);
                QCOMPARE(labelColour(label), QColor(Qt::blue));
                QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
                QCOMPARE(label->textFormat(), Qt::PlainText);
                for (auto [n, caption] : captions) {
                    if (QLatin1String(n) == QLatin1String(name)) {
                        QCOMPARE(label->text(), QString::fromUtf8(caption));
                        ++checked;
                    }
                }
            }
        }
        QCOMPARE(checked, 10);  // Label190, LabelTPlan and Label194 on both surfaces
        QCOMPARE(int(notifyLabels().size()), 14);

        for (const CounterTable &table : counterTables()) {
            QLabel *label = windows->pageCounterLabel(table);  // made at this first look-up
            QVERIFY2(label && frame->page(QLatin1String(table.page))->isAncestorOf(label), table.pageLabel);
            QCOMPARE(label->objectName(), QLatin1String(table.pageLabel));
            QCOMPARE(label->text(), QStringLiteral("0 received,   0 in the queue"));
            QCOMPARE(labelColour(label), QColor(Qt::red));
        }
    }

    // The hidden window holds no labels until it is first shown; what was written meanwhile (a
    // count, the chat line and its colour) is on them then, the rest has its first caption.
    void theWindowsLabelsAreMadeAtItsFirstShowingWithWhatWasWritten()
    {
        TnotifyFrm *popup = windows->notifyWindow();
        QVERIFY(popup);
        QVERIFY(popup->findChildren<QLabel *>().isEmpty());
        leaveCounts = CounterCounts{2, 1};
        UpdateLeaveCounter();
        QLabel *page = windows->pageCounterLabel(counterTable(Counter::Leave));
        QTRY_COMPARE_WITH_TIMEOUT(page->text(), QStringLiteral("2 received,   1 in the queue"), 30000);
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        windows->setChatText(QStringLiteral("李四 find you chat"));
        windows->setChatColour(true);
        QVERIFY(popup->findChildren<QLabel *>().isEmpty());
        windows->showSurface();  // the main window is hidden: the window shows
        QVERIFY(popup->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QCOMPARE(popup->findChildren<QLabel *>().size(), 14);
        for (const NotifyLabel &entry : notifyLabels()) {
            const QLabel *label = popup->findChild<QLabel *>(QLatin1String(entry.popupLabel));
            QVERIFY2(label && label->isVisible(), entry.popupLabel);
        }
        const QLabel *leave = popup->findChild<QLabel *>(QStringLiteral("Label194"));
        QCOMPARE(leave->text(), QStringLiteral("2 Overtime / Leave"));
        QCOMPARE(labelColour(leave), QColor(Qt::red));
        const QLabel *chat = popup->findChild<QLabel *>(QStringLiteral("Label190"));
        QCOMPARE(chat->text(), QStringLiteral("李四 find you chat"));
        QCOMPARE(labelColour(chat), QColor(Qt::red));
        const QLabel *salary = popup->findChild<QLabel *>(QStringLiteral("Label2"));
        QCOMPARE(salary->text(), QStringLiteral("0  Salary"));
        QCOMPARE(labelColour(salary), QColor(Qt::blue));
    }

    // Likewise the main window's panel: no title, close box or labels until the main window is
    // first shown; a count, the chat line and its colour written meanwhile are on them then, and
    // the panel itself stays hidden until it is announced.
    void thePanelsLabelsAreMadeAtTheMainWindowsFirstShowingWithWhatWasWritten()
    {
        QVERIFY(frame->Panel35->findChildren<QLabel *>().isEmpty());
        leaveCounts = CounterCounts{2, 1};
        UpdateLeaveCounter();
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        QCoreApplication::processEvents();
        windows->setChatText(QStringLiteral("李四 find you chat"));
        windows->setChatColour(true);
        QVERIFY(frame->Panel35->findChildren<QLabel *>().isEmpty());
        showFrame();
        QVERIFY(!frame->Panel35->isVisible());
        QCOMPARE(frame->Panel35->findChildren<QLabel *>().size(), 16);  // the title, the close box, the 14
        const QLabel *leave = frame->Panel35->findChild<QLabel *>(QStringLiteral("Label194"));
        QCOMPARE(leave->text(), QStringLiteral("2 Overtime / Leave"));
        QCOMPARE(labelColour(leave), QColor(Qt::red));
        const QLabel *chat = frame->Panel35->findChild<QLabel *>(QStringLiteral("Label190"));
        QCOMPARE(chat->text(), QStringLiteral("李四 find you chat"));
        QCOMPARE(labelColour(chat), QColor(Qt::red));
        const QLabel *salary = frame->Panel35->findChild<QLabel *>(QStringLiteral("Label240"));
        QCOMPARE(salary->text(), QStringLiteral("0 Salary"));  // counted at the activation
        QCOMPARE(labelColour(salary), QColor(Qt::blue));
        windows->showSurface();  // the main window is shown: the panel shows, with all of them
        QVERIFY(frame->Panel35->isVisible());
        for (const char *name : {"Label191", "Image50"}) {
            const QLabel *label = frame->Panel35->findChild<QLabel *>(QLatin1String(name));
            QVERIFY2(label && label->isVisible(), name);
        }
        for (const NotifyLabel &entry : notifyLabels()) {
            const QLabel *label = frame->Panel35->findChild<QLabel *>(QLatin1String(entry.panelLabel));
            QVERIFY2(label && label->isVisible(), entry.panelLabel);
        }
    }

    // The record pages' counter labels likewise: none after the build; a page made before the
    // main window's first showing gets its own then, where its module places it, with the count
    // written before; the others come with the first showing, with their counts, one per page.
    void thePagesCounterLabelsAreMadeAtTheMainWindowsFirstShowingWithWhatWasWritten()
    {
        const auto counterLabelsOn = [this](const CounterTable &table) {
            return frame->page(QLatin1String(table.page))->findChildren<QLabel *>(QLatin1String(table.pageLabel));
        };
        for (const CounterTable &table : counterTables())
            QVERIFY2(counterLabelsOn(table).isEmpty(), table.pageLabel);
        // A page module that places the leave page's label in its header when the page is made.
        QWidget *header = nullptr;
        QLabel *placed = nullptr;
        frame->addPageMaker(QStringLiteral("Panel19"), [&] {
            QWidget *page = frame->page(QStringLiteral("Panel19"));
            header = new QWidget(page);
            new QHBoxLayout(header);
            placed = page->findChild<QLabel *>(QStringLiteral("Label215"));
            QVERIFY(placed);
            placed->setParent(header);
            header->layout()->addWidget(placed);
        });
        leaveCounts = CounterCounts{2, 1};
        UpdateCounter(counterTable(Counter::Leave));
        UpdateCounter(counterTable(Counter::Pay));
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        QCoreApplication::processEvents();
        for (const CounterTable &table : counterTables())
            QVERIFY2(counterLabelsOn(table).isEmpty(), table.pageLabel);

        frame->makePage(QStringLiteral("Panel19"));
        QVERIFY(placed && header->isAncestorOf(placed));
        QCOMPARE(placed->text(), QStringLiteral("2 received,   1 in the queue"));
        QVERIFY(counterLabelsOn(counterTable(Counter::Pay)).isEmpty());

        showFrame();
        for (const CounterTable &table : counterTables()) {
            const QList<QLabel *> labels = counterLabelsOn(table);
            QVERIFY2(labels.size() == 1, table.pageLabel);
            QCOMPARE(labels.front(), windows->pageCounterLabel(table));
            QCOMPARE(labels.front()->textFormat(), Qt::PlainText);
            QCOMPARE(labelColour(labels.front()), QColor(Qt::red));
            const bool leave = QLatin1String(table.pageLabel) == QLatin1String("Label215");
            QCOMPARE(labels.front()->text(), leave ? QStringLiteral("2 received,   1 in the queue")
                                                   : QStringLiteral("0 received,   0 in the queue"));
        }
        QCOMPARE(counterLabelsOn(counterTable(Counter::Leave)).front(), placed);
        QVERIFY(header->isAncestorOf(placed));
    }

    void anArrivalWhileHiddenShowsTheWindowInTheCorner()
    {
        onWorker([] { ShowNotification(NotificationKind::Leave, QStringLiteral("(人事部)王五")); });
        TnotifyFrm *popup = windows->notifyWindow();
        QVERIFY(popup->isVisible());
        QVERIFY(!frame->Panel35->isVisible());
        // 15 pixels left of and above the point given by the main window's size.
        QCOMPARE(popup->frameGeometry().right() + 1, frame->frameGeometry().width() - 15);
        QCOMPARE(popup->frameGeometry().bottom() + 1, frame->frameGeometry().height() - 15);
        QVERIFY(frame->statusText().endsWith(QStringLiteral("(人事部)王五 send to you")));
        QCOMPARE(rings.load(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(counted.load(), 13, 30000);
    }

    void anArrivalWhileVisibleShowsThePanel()
    {
        showFrame();
        onWorker([] { ShowNotification(NotificationKind::Asset, QStringLiteral("王五")); });
        QVERIFY(frame->Panel35->isVisible());
        QVERIFY(!windows->notifyWindow()->isVisible());
        // In the bottom right corner of the work area, in front of the page.
        const QRect panel = frame->Panel35->geometry();
        QCOMPARE(panel.right() + 1 + 4, frame->rightPanel->width());
        QCOMPARE(panel.bottom() + 1 + 4, frame->rightPanel->height());
        QCOMPARE(frame->rightPanel->children().last(), frame->Panel35);
        QCOMPARE(labelColour(windows->panelLabel(QStringLiteral("Label190"))), QColor(Qt::blue));
        QTest::mouseClick(windows->panelLabel(QStringLiteral("Image50")), Qt::LeftButton);
        QVERIFY(!frame->Panel35->isVisible());
    }

    void chatAndFileLeaveThePanelAloneOnTheChatPage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("announced");
        QTest::newRow("chat on chat page") << 1 << "Panel13" << false;
        QTest::newRow("file on chat page") << 2 << "Panel13" << false;
        QTest::newRow("chat on leave page") << 1 << "Panel19" << true;
        QTest::newRow("file on plan page") << 2 << "Panel1" << true;
    }

    void chatAndFileLeaveThePanelAloneOnTheChatPage()
    {
        QFETCH(int, kind);
        QFETCH(QString, page);
        QFETCH(bool, announced);
        showFrame();
        frame->ShowPage(frame->page(page));
        QLabel *chat = windows->panelLabel(QStringLiteral("Label190"));
        onWorker([kind] { ShowNotification(NotificationKind(kind), QStringLiteral("<i>李四</i>")); });
        const QString status = QStringLiteral("<i>李四</i>")
                               + (kind == 1 ? QStringLiteral(" find you chat") : QStringLiteral(" send file to you"));
        QCOMPARE(frame->statusText(), status);
        QCOMPARE(frame->Panel35->isVisible(), announced);
        QCOMPARE(rings.load(), announced ? 1 : 0);
        QCOMPARE(chat->text(), announced ? status : chatLabelInitialText());
        QCOMPARE(labelColour(chat), announced ? QColor(Qt::red) : QColor(Qt::blue));
        if (announced) {
            QCOMPARE(windows->notifyWindow()->label(QStringLiteral("Label190"))->text(), status);
            QCOMPARE(chat->textFormat(), Qt::PlainText);  // the sender's markup stays text
        }
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        QCOMPARE(counted.load(), announced ? 13 : 0);
    }

    void evaluationsAndPurchasesOnlyRing()
    {
        showFrame();
        for (NotificationKind kind : {NotificationKind::Evaluation, NotificationKind::SupplyPurchase})
            onWorker([kind] { ShowNotification(kind, QStringLiteral("王五")); });
        QCOMPARE(rings.load(), 2);
        QVERIFY(!frame->Panel35->isVisible());
        QVERIFY(!windows->notifyWindow()->isVisible());
        QVERIFY(frame->statusText().endsWith(QStringLiteral("王五 send to you")));
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        QCOMPARE(counted.load(), 0);
    }

    void activationShowsTheCounts()
    {
        leaveCounts = CounterCounts{2, 1};
        lifecycle::runActivate();
        QLabel *page = windows->pageCounterLabel(counterTable(Counter::Leave));
        QLabel *panel = windows->panelLabel(QStringLiteral("Label194"));
        QLabel *popup = windows->notifyWindow()->label(QStringLiteral("Label194"));
        QTRY_COMPARE_WITH_TIMEOUT(page->text(), QStringLiteral("2 received,   1 in the queue"), 30000);
        for (QLabel *label : {panel, popup}) {
            QCOMPARE(label->text(), QStringLiteral("2 Overtime / Leave"));
            QCOMPARE(labelColour(label), QColor(Qt::red));
        }
        QCOMPARE(labelColour(page), QColor(Qt::red));

        leaveCounts = CounterCounts{0, 3};
        UpdateLeaveCounter();
        QCOMPARE(page->text(), QStringLiteral("0 received,   3 in the queue"));
        for (QLabel *label : {panel, popup}) {
            QCOMPARE(label->text(), QStringLiteral("0 Overtime / Leave"));
            QCOMPARE(labelColour(label), QColor(Qt::blue));
        }
        QCOMPARE(labelColour(page), QColor(Qt::red));
    }

    void everyPanelLabelOpensItsPage()
    {
        showFrame();
        bool openerRan = false;
        frame->setPageOpener(QStringLiteral("Panel19"), [&] {
            openerRan = true;
            frame->ShowPage(frame->page(QStringLiteral("Panel19")));
        });
        for (const NotifyLabel &entry : notifyLabels()) {
            frame->ShowPage(frame->page(QStringLiteral("Panel1")));
            QTest::mouseClick(windows->panelLabel(QLatin1String(entry.panelLabel)), Qt::LeftButton);
            QVERIFY2(frame->page(QLatin1String(entry.page))->isVisible(), entry.panelLabel);
        }
        QVERIFY(openerRan);
    }

    void aWindowLabelBringsTheMainWindowBack()
    {
        onWorker([] { ShowNotification(NotificationKind::Salary, QStringLiteral("王五")); });
        TnotifyFrm *popup = windows->notifyWindow();
        QVERIFY(popup->isVisible());
        QTest::mouseClick(popup->label(QStringLiteral("Label2")), Qt::LeftButton);  // "0 Salary"
        QVERIFY(frame->isVisible());
        QVERIFY(!popup->isVisible());
        QVERIFY(frame->Panel35->isVisible());
        QVERIFY(frame->page(QStringLiteral("Panel41"))->isVisible());
    }

    void viewTheNotification_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("mainVisible");
        for (const char *command : {"Label202", "N73", "N127"}) {
            QTest::addRow("%s, window hidden", command) << QString::fromLatin1(command) << false;
            QTest::addRow("%s, window shown", command) << QString::fromLatin1(command) << true;
        }
    }

    void viewTheNotification()
    {
        QFETCH(QString, command);
        QFETCH(bool, mainVisible);
        if (mainVisible)
            showFrame();
        if (command == QStringLiteral("Label202")) {
            auto *label = frame->findChild<QLabel *>(command);
            QCOMPARE(label->text(), QStringLiteral("View the notification "));
            // The label is on the main window; the window's command runs the same handler.
            if (mainVisible)
                QTest::mouseClick(label, Qt::LeftButton);
            else
                windows->Label202Click();
        } else {
            QAction *action = frame->findChild<QAction *>(command);
            QCOMPARE(action->text(), QStringLiteral("View the notification"));
            // Just above "Exit" in its menu.
            const QList<QAction *> items =
                (command == QStringLiteral("N73") ? frame->pmPopIcon : frame->fileMenu)->actions();
            QCOMPARE(items.at(items.indexOf(action) + 1)->text(), QStringLiteral("Exit"));
            action->trigger();
        }
        QCOMPARE(frame->Panel35->isVisible(), mainVisible);
        QCOMPARE(windows->notifyWindow()->isVisible(), !mainVisible);
        QTRY_COMPARE_WITH_TIMEOUT(counted.load(), 13, 30000);
        QCOMPARE(rings.load(), 0);
    }

    void showingTheMainWindowTradesTheWindowForThePanel()
    {
        windows->Label202Click();
        QVERIFY(windows->notifyWindow()->isVisible());
        showFrame();
        QVERIFY(!windows->notifyWindow()->isVisible());
        QVERIFY(frame->Panel35->isVisible());
    }

    void closingFreesTheWindowAndViewMakesAnother()
    {
        QPointer<TnotifyFrm> first = windows->notifyWindow();
        lifecycle::runClose(lifecycle::ClosePhase::FreeResources);
        QVERIFY(!first);
        windows->Label202Click();  // main window hidden
        QVERIFY(windows->notifyWindow());
        QVERIFY(windows->notifyWindow()->isVisible());
    }

private:
    // Shows the main window; its activation runs the counters, which are then let finish.
    void showFrame()
    {
        frame->show();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        QCoreApplication::processEvents();
        counted = 0;
    }

    std::unique_ptr<TmainFrm> frame;
    NotificationWindows *windows = nullptr;
    std::atomic<int> rings{0};
    std::atomic<int> counted{0};
    std::atomic<CounterCounts> leaveCounts{CounterCounts{}};
};

int main(int argc, char **argv)
{
    VelboApplication app(argc, argv);
    gui_thread::init();
    NotifyUiTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "notify_ui_test.moc"
