#include "client/core/Globals.h"
#include "client/core/forms/Startup.h"
#include "client/core/forms/TmainFrm.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <stdexcept>
#include <thread>

class FrameTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        LoggedIn = true;
        ui::setMessageHandler([](const ui::MessageRequest &) { return ui::Answer::Ok; });
    }

    void showPageLeavesExactlyOnePanelVisible()
    {
        TmainFrm frame;
        frame.FormCreate();
        frame.show();
        QCOMPARE(int(frame.pagePanels().size()), 28);
        for (QWidget *panel : frame.pagePanels()) {
            frame.ShowPage(panel);
            int visible = 0;
            for (QWidget *other : frame.pagePanels())
                visible += other->isVisible() ? 1 : 0;
            QCOMPARE(visible, 1);
            QVERIFY(panel->isVisible());
            QVERIFY(frame.topPanel->isVisible());
            QVERIFY(!frame.Panel35->isVisible());
        }
    }

    // A page taller than the room the window leaves it scrolls instead of growing the window.
    void aTallPageScrollsInsideTheDefaultWindow()
    {
        TmainFrm frame;
        auto *tall = new QWidget;
        tall->setMinimumSize(400, 1200);
        (new QVBoxLayout(frame.page(QStringLiteral("Panel14"))))->addWidget(tall);
        auto *bottom = new QPushButton(QStringLiteral("Save"), tall);
        bottom->move(0, 1170);
        frame.FormCreate();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.ShowPage(frame.page(QStringLiteral("Panel14")));
        QCOMPARE(frame.size(), QSize(1024, 768));
        QCOMPARE(frame.currentPage(), frame.page(QStringLiteral("Panel14")));
        auto *scroll = frame.findChild<QScrollArea *>(QStringLiteral("Panel14Scroll"));
        QVERIFY(scroll);
        QTRY_VERIFY_WITH_TIMEOUT(scroll->verticalScrollBar()->isVisible(), 30000);
        scroll->ensureWidgetVisible(bottom);
        QVERIFY(scroll->viewport()->rect().contains(QRect(bottom->mapTo(scroll->viewport(), QPoint()), bottom->size())));
        // A page that fits fills the room and does not scroll.
        frame.ShowPage(frame.page(QStringLiteral("Panel1")));
        auto *fits = frame.findChild<QScrollArea *>(QStringLiteral("Panel1Scroll"));
        QVERIFY(!fits->verticalScrollBar()->isVisible());
        QCOMPARE(frame.page(QStringLiteral("Panel1"))->size(), fits->viewport()->size());
    }

    // A page's widgets are made at its first showing or when asked for, once, in the order the
    // makers were added; the page the window's creation shows is made when the window shows.
    void pageMakersRunAtTheFirstShowingOnly()
    {
        TmainFrm frame;
        QStringList made;
        for (const char *panel : {"Panel1", "Panel19", "Panel14"}) {
            for (const char *part : {"a", "b"}) {
                const QString name = QLatin1String(panel) + QLatin1Char('.') + QLatin1String(part);
                frame.addPageMaker(QLatin1String(panel), [&frame, &made, name, panel] {
                    made << name;
                    new QLabel(name, frame.page(QLatin1String(panel)));
                    // A maker that asks for its own panel again does not run twice.
                    frame.makePage(QLatin1String(panel));
                });
            }
        }
        frame.FormCreate();
        QCOMPARE(frame.currentPage(), frame.page(QStringLiteral("Panel1")));
        QVERIFY(made.isEmpty());
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(made, (QStringList{"Panel1.a", "Panel1.b"}));
        QVERIFY(frame.page(QStringLiteral("Panel1"))->isVisible());
        QVERIFY(frame.page(QStringLiteral("Panel19"))->findChildren<QLabel *>().isEmpty());

        frame.ShowPage(frame.page(QStringLiteral("Panel19")));
        frame.ShowPage(frame.page(QStringLiteral("Panel1")));
        frame.ShowPage(frame.page(QStringLiteral("Panel19")));
        QCOMPARE(made, (QStringList{"Panel1.a", "Panel1.b", "Panel19.a", "Panel19.b"}));
        QVERIFY(frame.page(QStringLiteral("Panel19"))->isVisible());
        QCOMPARE(frame.page(QStringLiteral("Panel19"))->findChildren<QLabel *>().size(), 2);

        // Asked for without being shown: made, still hidden; then every page.
        QCOMPARE(frame.makePage(QStringLiteral("Panel14")), frame.page(QStringLiteral("Panel14")));
        QCOMPARE(made.size(), 6);
        QVERIFY(!frame.page(QStringLiteral("Panel14"))->isVisible());
        frame.makeAllPages();
        QCOMPARE(made.size(), 6);
    }

    // What only the shown window needs is made once, while the window is still hidden before its
    // first showing, so that its first layout and paint hold it: shown after the login or woken
    // from the tray alike. Asked for ahead, it is not made again.
    void firstShowStepsRunOnceBeforeTheFirstShowing()
    {
        for (const bool fromTray : {false, true}) {
            TmainFrm frame;
            frame.FormCreate();
            QList<bool> visibleWhenMade;
            QLabel *made = nullptr;
            frame.addFirstShowStep([&] {
                visibleWhenMade << frame.isVisible();
                made = new QLabel(QStringLiteral("made at the first showing"), frame.topLowerPanel);
                frame.topLowerRow->addWidget(made);
            });
            QVERIFY(visibleWhenMade.isEmpty());
            if (fromTray)
                frame.WMTrayIcon(TmainFrm::WM_LBUTTONDOWN);
            else
                frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            QCOMPARE(visibleWhenMade, QList<bool>{false});
            QVERIFY(made->isVisible());
            QVERIFY(frame.topLowerPanel->rect().contains(made->geometry()));
            frame.hide();
            frame.show();
            QCOMPARE(visibleWhenMade.size(), 1);
        }
        TmainFrm frame;
        int runs = 0;
        frame.addFirstShowStep([&runs] { ++runs; });
        frame.makeShownWidgets();
        QCOMPARE(runs, 1);
        frame.show();
        frame.makeShownWidgets();
        QCOMPARE(runs, 1);
    }

    // Until the window is first shown its widgets wait for their styling (the login's turn of
    // the event loop leaves them alone); its showing styles them, and a menu it owns is styled
    // when it pops up.
    void ownWidgetsAreStyledWhenShown()
    {
        qApp->setStyleSheet(QStringLiteral("QLabel#styledLabel { color: rgb(10, 120, 30); }"
                                           "QMenu#styledMenu { color: rgb(120, 10, 30); }"));
        const auto restoreSkin = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        TmainFrm frame;
        frame.FormCreate();
        auto *label = new QLabel(QStringLiteral("styled"), frame.topLowerPanel);
        label->setObjectName(QStringLiteral("styledLabel"));
        frame.topLowerRow->addWidget(label);
        auto *menu = new QMenu(&frame);
        menu->setObjectName(QStringLiteral("styledMenu"));
        menu->addAction(QStringLiteral("item"));
        {
            QDialog login;
            login.show();
            QVERIFY(QTest::qWaitForWindowExposed(&login));
            QCoreApplication::sendPostedEvents();
            QVERIFY(!label->testAttribute(Qt::WA_WState_Polished));
        }
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(10, 120, 30));
        menu->popup(frame.mapToGlobal(QPoint(20, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QCOMPARE(menu->palette().color(menu->foregroundRole()), QColor(120, 10, 30));
        menu->hide();
    }

    // A page's scroll area, and a category's buttons with its scroll area of launch entries and
    // the entries, are made when first shown (each styled widget costs the start its style
    // sheet's matching), and take the place in the Tab order they had when they were made with
    // the window: a category's buttons in their panel's order, its entries after its own button,
    // a page's scroll area after the left panel and before the page's widgets.
    void scrollAreasComeWithTheirFirstShowingInTheirTabPlace()
    {
        TmainFrm frame;
        QList<QPushButton *> entry;
        for (const char *name : {"first", "second"}) {
            frame.addLaunchEntry(QStringLiteral("leftPanel3"), QLatin1String(name), QString(),
                                 [&entry, name](QVBoxLayout *area) {
                                     entry << new QPushButton(QLatin1String(name), area->parentWidget());
                                     entry.back()->setObjectName(QLatin1String(name));
                                     area->addWidget(entry.back());
                                 });
        }
        auto *onPage = new QPushButton(QStringLiteral("on the page"), frame.page(QStringLiteral("Panel19")));
        frame.FormCreate();
        QVERIFY(frame.findChildren<QScrollArea *>().isEmpty());
        QVERIFY(frame.leftPanel->findChildren<QPushButton *>().isEmpty());
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.category(QStringLiteral("leftPanel1"))->findChildren<QPushButton *>().size(), 6);
        QVERIFY(frame.category(QStringLiteral("leftPanel3"))->findChildren<QPushButton *>().isEmpty());
        QVERIFY(entry.isEmpty());
        QStringList made;
        for (const QScrollArea *scroll : frame.findChildren<QScrollArea *>())
            made << scroll->objectName();
        made.sort();
        QCOMPARE(made, (QStringList{"Panel1Scroll", "leftPanel1Entries"}));

        frame.ShowCategory(frame.category(QStringLiteral("leftPanel3")));
        frame.ShowPage(frame.page(QStringLiteral("Panel19")));
        auto *entries = frame.findChild<QScrollArea *>(QStringLiteral("leftPanel3Entries"));
        auto *pageScroll = frame.findChild<QScrollArea *>(QStringLiteral("Panel19Scroll"));
        QVERIFY(entries && pageScroll);
        QCOMPARE(entry.size(), 2);
        QVERIFY(entry[0]->isVisible() && entry[1]->isVisible() && onPage->isVisible());
        QVERIFY(entries->widget()->isAncestorOf(entry[0]));

        QList<QWidget *> chain;
        for (QWidget *w = frame.nextInFocusChain(); w != &frame; w = w->nextInFocusChain()) {
            if (w->focusPolicy() & Qt::TabFocus)
                chain << w;
        }
        QStringList network;
        for (QWidget *w : chain) {
            if (w->parentWidget() == frame.category(QStringLiteral("leftPanel3")))
                network << (qobject_cast<QPushButton *>(w) ? qobject_cast<QPushButton *>(w)->text() : w->objectName());
        }
        QCOMPARE(network, (QStringList{"Day-to-day affairs", "Corporate Affairs", "Network", "leftPanel3Entries",
                                       "Utility", "System Settings", "Exit"}));
        // The entries, in their order, between their scroll area and the next category's button.
        const qsizetype next = chain.indexOf(
            frame.category(QStringLiteral("leftPanel3"))->findChild<QPushButton *>(QStringLiteral("leftPanel3Category4")));
        QCOMPARE(chain.indexOf(entry[0]), chain.indexOf(entries) + 1);
        QCOMPARE(chain.indexOf(entry[1]), chain.indexOf(entries) + 2);
        QCOMPARE(next, chain.indexOf(entries) + 3);
        for (QWidget *w : chain) {
            if (w->parentWidget()->parentWidget() == frame.leftPanel)  // a category's own widget
                QVERIFY(chain.indexOf(w) < chain.indexOf(pageScroll));
        }
        QVERIFY(chain.indexOf(pageScroll) < chain.indexOf(onPage));
    }

    // The status bar, the tray icon and the category the creation shows are made and shown at the
    // window's first showing (nothing before the login sees them), then as they were when made
    // with the window: the status bar with the last text written to it, the tray icon with the
    // window's icon, the category shown last.
    void statusBarTrayAndCategoryComeWithTheFirstShowing()
    {
        TmainFrm frame;
        frame.addCreateStep(TmainFrm::CreateStep::OpenPlanPage, [&frame] {
            frame.SetStatusText(QStringLiteral("Connecting server, please wait ..."));
            frame.ShowCategory(frame.category(QStringLiteral("leftPanel4")));
        });
        frame.FormCreate();
        QVERIFY(!frame.findChild<QStatusBar *>());
        QVERIFY(!frame.findChild<QSystemTrayIcon *>());
        QVERIFY(!frame.trayIconAdded());
        for (const char *name : {"leftPanel1", "leftPanel4"})
            QVERIFY(!frame.category(QLatin1String(name))->testAttribute(Qt::WA_WState_Polished));
        QCOMPARE(frame.statusText(), QStringLiteral("Connecting server, please wait ..."));

        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto *bar = frame.findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(frame.statusBar(), bar);
        auto *contact = bar->findChild<QLabel *>(QStringLiteral("StatusBar1Panel0"));
        auto *line = bar->findChild<QLabel *>(QStringLiteral("StatusBar1Panel1"));
        QVERIFY(contact && line && contact->isVisible() && line->isVisible());
        QVERIFY(contact->text().startsWith(QStringLiteral("Quorvel Tavrel office suite")));
        QCOMPARE(contact->width(), 600);
        QVERIFY(contact->geometry().right() < line->geometry().left());
        QCOMPARE(line->text(), QStringLiteral("Connecting server, please wait ..."));
        frame.SetStatusText(QStringLiteral("No new mail"));
        QCOMPARE(line->text(), QStringLiteral("No new mail"));

        auto *tray = frame.findChild<QSystemTrayIcon *>(QStringLiteral("TrayIcon"));
        QVERIFY(tray && tray->isVisible() && frame.trayIconAdded());
        QCOMPARE(tray->toolTip(), AppTitle);
        QCOMPARE(tray->icon().pixmap(32, 32).toImage(), frame.windowIcon().pixmap(32, 32).toImage());

        for (const char *name : {"leftPanel1", "leftPanel6", "leftPanel3", "leftPanel4", "leftPanel5"})
            QCOMPARE(frame.category(QLatin1String(name))->isVisible(), qstrcmp(name, "leftPanel4") == 0);
        QCOMPARE(frame.category(QStringLiteral("leftPanel4"))->findChildren<QPushButton *>().size(), 6);
        QVERIFY(frame.category(QStringLiteral("leftPanel1"))->findChildren<QPushButton *>().isEmpty());

        // Shown again: still one of each.
        frame.hide();
        frame.show();
        QCOMPARE(frame.findChildren<QStatusBar *>().size(), 1);
        QCOMPARE(frame.findChildren<QSystemTrayIcon *>().size(), 1);
    }

    // The window's icon, made when first drawn: a white letter on a blue rounded square.
    void windowIconIsTheLetterOnTheSquare()
    {
        TmainFrm frame;
        const QImage icon = frame.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(icon.size(), QSize(32, 32));
        QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(icon.pixelColor(4, 16), QColor(0x1f, 0x4e, 0x8c));
        int letter = 0;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x)
                letter += icon.pixelColor(x, y) == QColor(Qt::white) ? 1 : 0;
        }
        QVERIFY2(letter > 20, qPrintable(QString::number(letter)));
    }

    void creationShowsFirstCategoryAndPlanPage()
    {
        TmainFrm frame;
        frame.FormCreate();
        frame.show();
        QVERIFY(frame.page(QStringLiteral("Panel1"))->isVisible());
        QVERIFY(frame.category(QStringLiteral("leftPanel1"))->isVisible());
        QVERIFY(frame.Label147->text().startsWith(QStringLiteral("Hello, now is   ")));
        QCOMPARE(frame.windowTitle(), MainCaption);
        QCOMPARE(frame.Timer1->interval(), 60000);
        QCOMPARE(frame.Timer4->interval(), 1000);
        QCOMPARE(frame.Timer5->interval(), 900000);
        QVERIFY(!frame.Timer3->isActive());
    }

    void everyCategoryButtonShowsItsCategory()
    {
        TmainFrm frame;
        frame.FormCreate();
        frame.show();
        const QList<QPair<QString, QString>> expected = {
            {QStringLiteral("Day-to-day affairs"), QStringLiteral("leftPanel1")},
            {QStringLiteral("Corporate Affairs"), QStringLiteral("leftPanel6")},
            {QStringLiteral("Network"), QStringLiteral("leftPanel3")},
            {QStringLiteral("Utility"), QStringLiteral("leftPanel4")},
            {QStringLiteral("System Settings"), QStringLiteral("leftPanel5")},
        };
        QWidget *page = frame.page(QStringLiteral("Panel19"));
        frame.ShowPage(page);
        int buttons = 0;
        for (const auto &[ownerCaption, ownerName] : expected) {
            // Click every category button of the currently visible panel, each in turn.
            for (const auto &[caption, panelName] : expected) {
                QWidget *visiblePanel = nullptr;
                for (const auto &[c, name] : expected) {
                    if (frame.category(name)->isVisible())
                        visiblePanel = frame.category(name);
                }
                QVERIFY(visiblePanel);
                QPushButton *button = nullptr;
                for (QPushButton *b : visiblePanel->findChildren<QPushButton *>()) {
                    if (b->text() == caption)
                        button = b;
                }
                QVERIFY(button);
                button->click();
                ++buttons;
                for (const auto &[c, name] : expected)
                    QCOMPARE(frame.category(name)->isVisible(), name == panelName);
                QVERIFY(page->isVisible());  // a category switch keeps the page
            }
            frame.ShowCategory(frame.category(ownerName));
            Q_UNUSED(ownerCaption);
        }
        QCOMPARE(buttons, 25);
        frame.Button1Click(QStringLiteral("No such category"));
        QVERIFY(frame.category(QStringLiteral("leftPanel5"))->isVisible());
    }

    void trayClickBringsTheWindowBack()
    {
        TmainFrm frame;
        frame.FormCreate();
        frame.show();
        QVERIFY(frame.trayIconAdded());
        frame.N1Click();  // "Show / Hide Window"
        QVERIFY(!frame.isVisible());
        frame.WMTrayIcon(TmainFrm::WM_LBUTTONDOWN);
        QVERIFY(frame.isVisible());
        frame.showMinimized();
        frame.WMTrayIcon(TmainFrm::WM_LBUTTONDOWN);
        QVERIFY(frame.isVisible());
        QVERIFY(!frame.isMinimized());
        frame.WMTrayIcon(0);  // other callbacks do nothing
        QVERIFY(frame.isVisible());
    }

    void statusTextFromAWorkerArrivesOnTheGuiThread()
    {
        TmainFrm frame;
        frame.FormCreate();
        QCOMPARE(frame.statusText(), QStringLiteral("On-line work"));
        std::thread worker([] { mainFrm->SetStatusText(QStringLiteral("10:00:00 sent")); });
        worker.join();
        QTRY_COMPARE_WITH_TIMEOUT(frame.statusText(), QStringLiteral("10:00:00 sent"), 30000);
    }

    void exceptionInAHandlerOnlyClearsTheMailMark()
    {
        MailReceiving = true;
        QTimer timer;
        bool ran = false;
        connect(&timer, &QTimer::timeout, &timer, [&ran] {
            ran = true;
            throw std::runtime_error("handler failed");
        });
        timer.setSingleShot(true);
        timer.start(0);
        QTRY_VERIFY_WITH_TIMEOUT(ran, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!MailReceiving, 30000);
    }
};

int main(int argc, char **argv)
{
    VelboApplication app(argc, argv);
    gui_thread::init();
    FrameTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "frame_test.moc"
