// The navigation table on a real main window: every tray and main menu item runs its entry's
// opener (the left-panel image a page module installed, or a command of the table), shows the
// window first or not as its row says, and stays disabled while its page is not built.

#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/forms/LaunchEntry.h"
#include "client/exchange/forms/Navigation.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include <set>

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
                    QCOMPARE(frame.findChild<QStackedWidget *>()->currentWidget(), frame.page(QStringLiteral("Panel14")));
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
            QVERIFY2(frame.findChild<QAbstractButton *>(QLatin1String(image)), image);
        for (const char *item : {"N64", "N65"}) {
            ui::setNextFileName(QString());
            frame.pmPopIcon->findChild<QAction *>(QLatin1String(item))->trigger();
        }
        QVERIFY(messages_.isEmpty() || messages_ == QStringList{QStringLiteral("Automatic Updates has started!")});
    }

    void trayItemsShowTheWindowExceptTheFourRecordPages()
    {
        TmainFrm frame;
        for (const QString &image : installed_) {
            AddLaunchEntry(frame, QStringLiteral("leftPanel1"), image.toLatin1().constData(),
                           (image + QStringLiteral("Label")).toLatin1().constData(), image, QIcon(),
                           [this, image] { opened_ << image; });
        }
        navigation::InstallNavigation(frame);
        const struct {
            const char *item;
            bool fromTray;
            bool shows;
        } cases[] = {
            {"N36", true, true},     // Overtime / Leave
            {"N91", false, true},    // its main menu item does what the tray item does
            {"N163", true, false},   // Employees
            {"N161", false, false},
            {"N169", true, false},   // Office supplies
            {"N26", true, true},     // Plan
            {"N53", true, true},     // Intranet chat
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

        // The File menu's frame commands.
        frame.show();
        frame.menuBar()->findChild<QAction *>(QStringLiteral("N131"))->trigger();
        frame.menuBar()->findChild<QAction *>(QStringLiteral("N132"))->trigger();
        QVERIFY(!frame.leftPanel->isVisible());
        QVERIFY(!frame.topPanel->isVisible());
        frame.menuBar()->findChild<QAction *>(QStringLiteral("velbo2"))->trigger();
        QVERIFY(frame.leftPanel->isVisible());
        QVERIFY(frame.topPanel->isVisible());
        QCOMPARE(frame.findChild<QStackedWidget *>()->currentWidget(), frame.page(QStringLiteral("Panel1")));
    }
};

QTEST_MAIN(NavigationTest)
#include "navigation_test.moc"
