// The navigation table on a real main window: every tray and main menu item runs its entry's
// opener (the left-panel image a page module installed, or a command of the table), shows the
// window first or not as its row says, and stays disabled while its page is not built.

#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/forms/LaunchEntry.h"
#include "client/exchange/forms/Navigation.h"
#include "client/exchange/forms/TopShortcuts.h"
#include "client/exchange/forms/UpdateQuestion.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <algorithm>

#include <set>

namespace {

// Whether the label as drawn shows blue text (smoothed edges included).
bool drawnBlue(QLabel *label)
{
    const QImage image = label->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.blue() > 150 && pixel.red() < 100 && pixel.green() < 100)
                return true;
        }
    }
    return false;
}

}  // namespace

class NavigationTest : public QObject {
    Q_OBJECT

    // The page modules' entries this test installs, and the openers that ran.
    const std::set<QString> installed_ = {QStringLiteral("Image3"), QStringLiteral("Image30"), QStringLiteral("Image52"),
                                          QStringLiteral("Image17"), QStringLiteral("Image54")};
    QStringList opened_;
    QStringList messages_;

private slots:
    void init()
    {
        opened_.clear();
        messages_.clear();
        ui::setMessageHandler([this](const ui::MessageRequest &request) {
            messages_ << request.text;
            return ui::Answer::No;
        });
    }

    void cleanup()
    {
        ui::setMessageHandler({});
        lifecycle::reset();
    }

    void everyItemRunsItsOpener()
    {
        TmainFrm frame;
        for (const QString &image : installed_) {
            AddLaunchEntry(frame, QStringLiteral("leftPanel1"), image.toLatin1().constData(),
                           (image + QStringLiteral("Label")).toLatin1().constData(), image, QIcon(),
                           [this, image] { opened_ << image; });
        }
        // Another window of the frame with a button of an entry's name (the paint tool has such)
        // is no entry.
        auto *tool = new QWidget(&frame, Qt::Dialog);
        (new QPushButton(tool))->setObjectName(QStringLiteral("Image36"));
        navigation::InstallNavigation(frame);
        frame.show();

        int built = 0;
        for (const navigation::Entry &entry : navigation::Entries()) {
            const QString opener = QLatin1String(entry.opener);
            QAction *tray = navigation::TrayAction(frame, entry);
            QAction *menu = navigation::MenuAction(frame, entry);
            QVERIFY2(tray || menu, entry.opener);
            const bool isBuilt = installed_.count(opener) || entry.command;
            QCOMPARE(navigation::IsBuilt(frame, entry), isBuilt);
            for (QAction *action : {tray, menu}) {
                if (!action)
                    continue;
                QCOMPARE(action->isEnabled(), isBuilt);
                if (!isBuilt || opener == QLatin1String("Image19") || opener == QLatin1String("Image20"))
                    continue;
                opened_.clear();
                messages_.clear();
                frame.ShowPage(frame.page(QStringLiteral("Panel1")));
                action->trigger();
                if (opener == QLatin1String("Image22")) {
                    QCOMPARE(frame.currentPage(), frame.page(QStringLiteral("Panel14")));
                } else if (opener == QLatin1String("Image44")) {
                    // No update server: the message, and no run.
                    QCOMPARE(messages_, QStringList{QStringLiteral("Automatic Updates has started!")});
                } else {
                    QCOMPARE(opened_, QStringList{opener});
                }
            }
            built += isBuilt;
        }
        QCOMPARE(built, int(installed_.size()) + 4);  // and Configuration, Data Backup, Data Recovery, Update

        // The System Settings entries are in the left panel; backup and recovery cancelled do nothing.
        for (const char *image : {"Image22", "Image19", "Image20", "Image44"})
            QVERIFY2(qobject_cast<QAbstractButton *>(frame.launchEntry(QLatin1String(image))), image);
        for (const char *item : {"N64", "N65"}) {
            ui::setNextFileName(QString());
            frame.pmPopIcon->findChild<QAction *>(QLatin1String(item))->trigger();
        }
        QVERIFY(messages_.isEmpty() || messages_ == QStringList{QStringLiteral("Automatic Updates has started!")});
    }

    // A category's launch entries are made with the category: none while the window is built
    // (the menus ask the record), all of them in their order once the category shows, each with
    // its picture and hint and its label pressing it; an entry of a category not shown yet that
    // is looked up (a menu item's opener) is made with its category's others, working, and
    // showing that category later makes none again.
    void launchEntriesComeWithTheirCategory()
    {
        LoggedIn = true;  // the window is activated
        TmainFrm frame;
        const struct {
            const char *category, *image, *label, *page;
        } entries[] = {
            {"leftPanel6", "Image30", "Label84", "Panel19"}, {"leftPanel3", "Image17", "Label47", "Panel7"},
            {"leftPanel6", "Image31", "Label85", "Panel20"}, {"leftPanel6", "Image32", "Label87", "Panel21"},
            {"leftPanel3", "Image38", "Label113", "Panel8"},
        };
        for (const auto &e : entries) {
            AddLaunchEntry(frame, QLatin1String(e.category), e.image, e.label,
                           QLatin1String(e.label) + QStringLiteral(" page"), SheetIcon(Qt::darkGreen),
                           [&frame, page = e.page] { frame.ShowPage(frame.page(QLatin1String(page))); });
        }
        navigation::InstallNavigation(frame);
        frame.FormCreate();
        const auto entryWidgets = [&frame](const char *category) {
            QStringList names;
            for (QWidget *w : frame.category(QLatin1String(category))->findChildren<QWidget *>()) {
                if (qobject_cast<QToolButton *>(w) || qobject_cast<QLabel *>(w))
                    names << w->objectName();
            }
            return names;
        };
        QVERIFY(frame.leftPanel->findChildren<QToolButton *>().isEmpty());
        QVERIFY(frame.leftPanel->findChildren<QLabel *>().isEmpty());
        for (const navigation::Entry &entry : navigation::Entries()) {
            const bool added = std::any_of(std::begin(entries), std::end(entries),
                                           [&entry](const auto &e) { return qstrcmp(e.image, entry.opener) == 0; });
            if (added)
                QVERIFY2(navigation::TrayAction(frame, entry)->isEnabled()
                             && navigation::MenuAction(frame, entry)->isEnabled(),
                         entry.opener);
        }
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(entryWidgets("leftPanel6").isEmpty() && entryWidgets("leftPanel3").isEmpty());

        frame.ShowCategory(frame.category(QStringLiteral("leftPanel6")));
        QCOMPARE(entryWidgets("leftPanel6"),
                 (QStringList{"Image30", "Label84", "Image31", "Label85", "Image32", "Label87"}));
        QVERIFY(entryWidgets("leftPanel3").isEmpty());
        // Shown one under the other in the order they were added.
        const auto shownOrder = [&frame](const char *category) {
            QList<QWidget *> shown;
            for (QWidget *w : frame.category(QLatin1String(category))->findChildren<QWidget *>()) {
                if ((qobject_cast<QToolButton *>(w) || qobject_cast<QLabel *>(w)) && w->isVisible())
                    shown << w;
            }
            std::stable_sort(shown.begin(), shown.end(), [](QWidget *a, QWidget *b) {
                return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
            });
            QStringList names;
            for (QWidget *w : shown)
                names << w->objectName();
            return names;
        };
        QTRY_COMPARE(shownOrder("leftPanel6"),
                     (QStringList{"Image30", "Label84", "Image31", "Label85", "Image32", "Label87"}));
        for (const auto &e : entries) {
            if (qstrcmp(e.category, "leftPanel6") != 0)
                continue;
            auto *image = qobject_cast<QToolButton *>(frame.launchEntry(QLatin1String(e.image)));
            auto *label = qobject_cast<QLabel *>(frame.launchEntry(QLatin1String(e.label)));
            QVERIFY2(image && label, e.image);
            const QString caption = QLatin1String(e.label) + QStringLiteral(" page");
            QCOMPARE(label->text(), caption);
            QCOMPARE(image->toolTip(), caption);
            QCOMPARE(image->accessibleName(), QLatin1String(e.image));
            QVERIFY(!image->icon().isNull());
            frame.ShowPage(frame.page(QStringLiteral("Panel1")));
            QTest::mouseClick(label, Qt::LeftButton);
            QCOMPARE(frame.currentPage(), frame.page(QLatin1String(e.page)));
        }

        // The main menu's "Short Message" finds its image in the category not shown yet.
        frame.ShowPage(frame.page(QStringLiteral("Panel1")));
        frame.menuBar()->findChild<QAction *>(QStringLiteral("N113"))->trigger();
        QCOMPARE(frame.currentPage(), frame.page(QStringLiteral("Panel8")));
        QCOMPARE(entryWidgets("leftPanel3"), (QStringList{"Image17", "Label47", "Image38", "Label113"}));
        auto *chat = qobject_cast<QToolButton *>(frame.launchEntry(QStringLiteral("Image17")));
        QVERIFY(chat && !chat->isVisible());
        chat->click();
        QCOMPARE(frame.currentPage(), frame.page(QStringLiteral("Panel7")));
        QVERIFY(!frame.launchEntry(QStringLiteral("Image99")));
        frame.ShowCategory(frame.category(QStringLiteral("leftPanel3")));
        QCOMPARE(entryWidgets("leftPanel3"), (QStringList{"Image17", "Label47", "Image38", "Label113"}));
        QTRY_COMPARE(shownOrder("leftPanel3"), (QStringList{"Image17", "Label47", "Image38", "Label113"}));
        QCOMPARE(frame.launchEntry(QStringLiteral("Image17")), chat);
    }

    // When an update waits, "Update" and the pump ask to restart instead of running again: Yes
    // closes the main window, No leaves it open.
    void aWaitingUpdateAsksToRestart()
    {
        UpdateReady = true;
        const auto ready = qScopeGuard([] { update::ResetUpdateState(); });
        const update::Settings settings;  // no server: nothing could run
        for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
            messages_.clear();
            ui::setMessageHandler([this, answer](const ui::MessageRequest &request) {
                messages_ << request.text;
                return answer;
            });
            bool closed = false;
            update_ui::StartUpdate(nullptr, settings, [&closed] { closed = true; });
            QCOMPARE(messages_, QStringList{QStringLiteral("Software has been updated, Restart the software!")});
            QCOMPARE(closed, answer == ui::Answer::Yes);
            QVERIFY(!update::TUpdateThread::Running());
        }
    }

    void trayItemsShowTheWindowExceptTheFourRecordPages()
    {
        TmainFrm frame;
        for (const QString &image : installed_) {
            AddLaunchEntry(frame, QStringLiteral("leftPanel1"), image.toLatin1().constData(),
                           (image + QStringLiteral("Label")).toLatin1().constData(), image, QIcon(),
                           [this, image] { opened_ << image; });
        }
        // Installed before the navigation, as the notification windows are.
        auto *viewNotification = new QAction(QStringLiteral("View the notification"), frame.pmPopIcon);
        frame.pmPopIcon->insertAction(frame.N2, viewNotification);
        navigation::InstallNavigation(frame);
        // Tray order: "Show / Hide Window", the category submenus, "Skin replacement", then
        // "View the notification" and "Exit".
        {
            QStringList order;
            for (QAction *item : frame.pmPopIcon->actions()) {
                if (!item->isSeparator())
                    order << item->text();
            }
            const QStringList expected = {QStringLiteral("Show / Hide Window"),
                                          QStringLiteral("Day-to-day affairs"),
                                          QStringLiteral("Corporate affairs"),
                                          QStringLiteral("Network"),
                                          QStringLiteral("Utility"),
                                          QStringLiteral("System Settings"),
                                          QStringLiteral("Skin replacement"),
                                          QStringLiteral("View the notification"),
                                          QStringLiteral("Exit")};
            QCOMPARE(order.mid(order.indexOf(QStringLiteral("Show / Hide Window"))), expected);
        }
        const struct {
            const char *item;
            bool fromTray;
            bool shows;
        } cases[] = {
            {"N36", true, true},                            // Overtime / Leave
            {"N91", false, true},                           // its main menu item does what the tray item does
            {"N163", true, false},                          // Employees
            {"N161", false, false}, {"N169", true, false},  // Office supplies
            {"N26", true, true},                            // Plan
            {"N53", true, true},                            // Intranet chat
        };
        for (const auto &c : cases) {
            frame.hide();
            QMenu *root = c.fromTray ? frame.pmPopIcon : nullptr;
            QAction *action = root ? root->findChild<QAction *>(QLatin1String(c.item))
                                   : frame.menuBar()->findChild<QAction *>(QLatin1String(c.item));
            QVERIFY2(action, c.item);
            opened_.clear();
            action->trigger();
            QCOMPARE(opened_.size(), 1);
            QVERIFY2(frame.isVisible() == c.shows, c.item);
        }

        // The tray menu holds the page items in a submenu per category.
        const struct {
            const char *item, *submenu;
        } places[] = {
            {"N26", "Day-to-day affairs"}, {"N36", "Corporate affairs"}, {"N53", "Network"}, {"N60", "Utility"},
            {"N63", "System Settings"},    {"N69", "System Settings"}};
        for (const auto &place : places) {
            auto *action = frame.pmPopIcon->findChild<QAction *>(QLatin1String(place.item));
            QVERIFY2(action, place.item);
            auto *menu = qobject_cast<QMenu *>(action->parent());
            QVERIFY2(menu && menu->actions().contains(action), place.item);
            QCOMPARE(menu->title(), QLatin1String(place.submenu));
            QVERIFY(frame.pmPopIcon->actions().contains(menu->menuAction()));
        }

        // The File menu's frame commands.
        frame.show();
        frame.menuBar()->findChild<QAction *>(QStringLiteral("N131"))->trigger();
        frame.menuBar()->findChild<QAction *>(QStringLiteral("N132"))->trigger();
        QVERIFY(!frame.leftPanel->isVisible());
        QVERIFY(!frame.topPanel->isVisible());
        frame.menuBar()->findChild<QAction *>(QStringLiteral("velbo2"))->trigger();
        QVERIFY(frame.leftPanel->isVisible());
        QVERIFY(frame.topPanel->isVisible());
        QCOMPARE(frame.currentPage(), frame.page(QStringLiteral("Panel1")));
    }

    // The top panel's shortcut labels, as a table: each calls its entry's opener (a page that is
    // not built yet: nothing, no message), pointing turns it blue and leaving brings back the
    // row's colour, and the three labels that open nothing open nothing.
    void shortcutLabelsOpenTheirEntries()
    {
        LoggedIn = true;  // the window is activated
        // A skin colours every label; the shortcuts keep their own colours over it.
        qApp->setStyleSheet(QStringLiteral("QWidget, QLabel { color: #1a1a1a; }"));
        const auto restoreSkin = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        TmainFrm frame;
        const std::set<QString> built = {QStringLiteral("Image4"),  QStringLiteral("Image5"),
                                         QStringLiteral("Image6"),  QStringLiteral("Image36"),
                                         QStringLiteral("Image24"), QStringLiteral("Image16"),
                                         QStringLiteral("Image17"), QStringLiteral("Image18"),
                                         QStringLiteral("Image12"), QStringLiteral("Image48"),
                                         QStringLiteral("Image38")};
        for (const QString &image : built) {
            AddLaunchEntry(frame, QStringLiteral("leftPanel1"), image.toLatin1().constData(),
                           (image + QStringLiteral("Label")).toLatin1().constData(), image, QIcon(),
                           [this, image] { opened_ << image; });
        }
        navigation::InstallNavigation(frame);
        // The rows are made at the window's first showing, once.
        QVERIFY(!frame.topPanel->findChild<QWidget *>(QStringLiteral("topShortcutRows")));
        frame.resize(1024, 768);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.hide();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.topPanel->findChildren<QWidget *>(QStringLiteral("topShortcutRows")).size(), 1);

        // Row, label, caption (a picture: its hint), and what a click opens: an entry's image, a
        // page panel, "left" (toggles the left panel), or nothing.
        const struct {
            const char *row, *label, *caption, *opens;
        } cases[] = {
            {"Panel31", "Image1", "Show / Hide Left ", "left"},
            {"Panel31", "Label172", "Memo", "Image4"},
            {"Panel31", "Label163", "Diary", "Image5"},
            {"Panel31", "Label171", "Address Book", "Image6"},
            {"Panel31", "Label25", "Corporate Affairs", "Image36"},
            {"Panel31", "Label173", "Library resources", "Image24"},
            {"Panel31", "Label157", "Web site address", nullptr},  // the links page is not built here
            {"Panel31", "Image42", "Web browser", nullptr},
            {"Panel31", "Image39", "Web browser", nullptr},
            {"Panel31", "Label162", "E-mail", "Image16"},
            {"Panel31", "Label166", "Intranet chat", "Image17"},
            {"Panel31", "Label170", "Video Meeting", "Image18"},
            {"Panel31", "Label174", "Paint", "Image12"},
            {"Panel31", "Label175", "E-map", nullptr},
            {"Panel31", "Label222", "Mass e-mail", "Image48"},
            {"Panel31", "Label160", "Music", nullptr},
            {"Panel31", "Label161", "Configuration", "Panel14"},
            {"Panel31", "Label169", "Data Backup", "Data Backup"},
            {"Panel31", "Image43", "Help", nullptr},
            {"Panel31", "Label35", "Contact Us", nullptr},
            {"Panel31", "Image2", "Show / Hide Left ", "left"},
            {"Panel29", "Image41", "显示/隐藏菜单", "left"},
            {"Panel29", "Label128", "网址本", nullptr},
            {"Panel29", "Label130", "小游戏", "Image38"},
            {"Panel29", "Label142", "通讯录", "Image38"},
            {"Panel29", "Label143", "备忘录", "Image38"},
            {"Panel29", "Label144", "资料库", "Image38"},
            {"Panel29", "Label145", "小画家", "Image38"},
            {"Panel29", "Label146", "小便笺", "Image38"},
            {"Panel29", "Label125", "MP3播放", nullptr},
            {"Panel29", "Label132", "MP3播放", nullptr},
            {"Panel29", "Label140", "MP3播放", nullptr},
            {"Panel29", "Label133", "收发邮件", nullptr},
            {"Panel29", "Label134", "心情日记", nullptr},
            {"Panel29", "Label135", "网络电视", nullptr},
            {"Panel29", "Label136", "半仙算命", nullptr},
            {"Panel29", "Label137", "及时通讯", nullptr},
            {"Panel29", "Label138", "信息查询", nullptr},
            {"Panel29", "Label139", "语音阅读", nullptr},
            {"Panel29", "Label141", "远程协助", nullptr},
            {"Panel29", "Label129", "拼音字典", nullptr},  // react to the pointer, open nothing
            {"Panel29", "Label127", "影视播放", nullptr},
            {"Panel29", "Label126", "我的相册", nullptr},
        };
        QCOMPARE(int(navigation::Shortcuts().size()), int(std::size(cases)));
        for (const auto &c : cases) {
            QWidget *row = frame.topPanel->findChild<QWidget *>(QLatin1String(c.row));
            QVERIFY2(row, c.row);
            auto *label = row->findChild<QLabel *>(QLatin1String(c.label));
            QVERIFY2(label, c.label);
            const QString caption = QString::fromUtf8(c.caption);
            QCOMPARE(label->pixmap().isNull() ? label->text() : label->toolTip(), caption);
            // Nothing of the row is cut off at the window's default size.
            QVERIFY2(label->isVisible() && row->rect().contains(label->geometry()), c.label);
            QVERIFY2(frame.topPanel->rect().contains(QRect(row->mapTo(frame.topPanel, QPoint()), row->size())), c.row);

            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QApplication::sendEvent(label, &enter);
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
            if (label->pixmap().isNull())
                QVERIFY2(drawnBlue(label), c.label);
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(label, &leave);
            QCOMPARE(label->palette().color(QPalette::WindowText), navigation::ShortcutTextColour());

            opened_.clear();
            messages_.clear();
            frame.ShowPage(frame.page(QStringLiteral("Panel1")));
            frame.ShowCategory(frame.category(QStringLiteral("leftPanel1")));
            ui::setNextFileName(QString());  // "Data Backup" asks for a file: cancelled
            QTest::mouseClick(label, Qt::LeftButton);
            const QString opens = c.opens ? QLatin1String(c.opens) : QString();
            if (opens == QLatin1String("left")) {
                QVERIFY2(!frame.leftPanel->isVisible(), c.label);
                QTest::mouseClick(label, Qt::LeftButton);
                QVERIFY2(frame.leftPanel->isVisible(), c.label);
            }
            if (opens.startsWith(QLatin1String("Image")))
                QCOMPARE(opened_, QStringList{opens});
            else
                QVERIFY2(opened_.isEmpty(), c.label);
            if (opens == QLatin1String("Panel14"))
                QCOMPARE(frame.currentPage(), frame.page(opens));
            else
                QCOMPARE(frame.currentPage(), frame.page(QStringLiteral("Panel1")));
            QVERIFY2(messages_.isEmpty(), c.label);
            // "Corporate Affairs" shows its category first.
            QCOMPARE(frame.category(QStringLiteral("leftPanel6"))->isVisibleTo(frame.leftPanel),
                     qstrcmp(c.label, "Label25") == 0);
        }

        // "Mass e-mail" does what its tray item does, which shows a hidden window first; the other
        // labels only open.
        for (const char *name : {"Label222", "Label172"}) {
            frame.hide();
            QMetaObject::invokeMethod(frame.topPanel->findChild<QLabel *>(QLatin1String(name)), "clicked");
            QCOMPARE(frame.isVisible(), qstrcmp(name, "Label222") == 0);
        }
    }
};

QTEST_MAIN(NavigationTest)
#include "navigation_test.moc"
