/*
 * Fills the tray menu and the main menu from one table of entries and leads each choice to its
 * page. A choice ends in Open, which runs the row's own command or else clicks the launch button
 * the frame holds for that row. Items are enabled by what the frame has on record while
 * InstallNavigation runs, so launch entries of other modules must be added before it. The
 * connected lambdas refer to the rows themselves, which stay in place because the table is a
 * constant static.
 */
#include "client/exchange/forms/Navigation.h"

#include "client/core/forms/SettingsPage.h"
#include "client/core/forms/TmainFrm.h"
#include "client/core/Lifecycle.h"
#include "client/exchange/Update.h"
#include "client/exchange/forms/UpdateQuestion.h"
#include "client/exchange/forms/LaunchEntry.h"
#include "client/exchange/forms/TopShortcuts.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>

#include <cstring>
#include <map>

namespace navigation {

namespace {

// These texts are category keys and menu titles at once, and without their spaces they become part
// of the menus' object names. Changing one therefore also changes the name by which its menu is
// found.
const char *const DayToDay = "Day-to-day affairs";
const char *const Corporate = "Corporate Affairs";
const char *const Network = "Network";
const char *const Utility = "Utility";
const char *const Settings = "System Settings";
const char *const Help = "Help";

// Only the left panel's entries count: other windows of the frame (the paint tool) have buttons of
// the same names. An entry of a category not shown yet is made here.
QAbstractButton *openerButton(TmainFrm &frame, const Entry &entry)
{
    // The cast gives null both for an entry the frame does not have and for a widget that is not a
    // button; Open reports either as false.
    return qobject_cast<QAbstractButton *>(frame.launchEntry(QLatin1String(entry.opener)));
}

QString actionName(const char *name)
{
    return QLatin1String(name);
}

QMenu *submenu(TmainFrm &frame, const char *title)
{
    // "System Settings" gives the name "MainMenu1_SystemSettings". Finding the menu by that name
    // lets the table rows and the skin menu share one submenu instead of adding a second with the
    // same title.
    const QString name = QStringLiteral("MainMenu1_") + QString::fromLatin1(title).remove(QLatin1Char(' '));
    if (auto *menu = frame.menuBar()->findChild<QMenu *>(name))
        return menu;
    QMenu *menu = frame.menuBar()->addMenu(QLatin1String(title));
    menu->setObjectName(name);
    return menu;
}

// A tray item: the window first (unless the row says otherwise), then the opener.
void viaTray(TmainFrm &frame, const Entry &entry)
{
    // Main menu items with menuShowsWindow come through here too, so for them this flag still has
    // the last word on showing the window.
    if (entry.trayShowsWindow)
        ShowMainWindow(frame);
    Open(frame, entry);
}

}  // namespace

const std::vector<Entry> &Entries()
{
    // The order of the rows is the order of the items inside each submenu; rows of different
    // categories may be mixed. A row that ends in a function needs no launch button from another
    // module. The vector must not change after its first use, because menu connections keep
    // references to its elements.
    static const std::vector<Entry> entries = {
        {"Image3", DayToDay, "N26", "Plan", "N83", "Plan"},
        {"Image4", DayToDay, "N27", "Memo", "N82", "Memo"},
        {"Image5", DayToDay, "N28", "Mood diary", "N81", "Mood Diary"},
        {"Image6", DayToDay, "N29", "Address Book", "N80", "Address Book"},
        {"Image7", DayToDay, "N30", "To remind", "N79", "To remind"},
        {"Image8", DayToDay, "N32", "My appointment", "N78", "My appointment"},
        {"Image36", Corporate, "N33", "Work Plan", "N94", "Work Plan"},
        {"Image37", Corporate, "N34", "Work Log", "N93", "Work Log"},
        {"Image35", Corporate, "N35", "Attendance", "N92", "Attendance"},
        {"Image30", Corporate, "N36", "Overtime / Leave", "N91", "Overtime / Leave"},
        {"Image31", Corporate, "N37", "Evection", "N90", "Evection"},
        {"Image32", Corporate, "N38", "Expense / Loan", "N89", "Expense / Loan"},
        {"Image34", Corporate, "N40", "Asset", "N87", "Asset"},
        {"Image46", Corporate, "N42", "Meeting", "N86", "Meeting"},
        {"Image47", Corporate, "N43", "Documents", "N85", "Documents"},
        {"Image52", Corporate, "N163", "Employees", "N161", "Employees", false, false},
        {"Image53", Corporate, "N164", "Salary", "N162", "Salary", false, false},
        {"Image54", Corporate, "N169", "Office supplies", "N166", "Office supplies", false, false},
        {"Image55", Corporate, "N170", "Finance", "N167", "Finance", false, false},
        {"Image24", Utility, "N48", "Library resources", "N106", "Library resources"},
        {"Image14", Utility, "N49", "Web site address", "N105", "Web site address"},
        {"Image15", Network, "N50", "Web browser", "N104", "Web browser"},
        {"Image16", Network, "N52", "e-mail", "N103", "e-mail"},
        {"Image17", Network, "N53", "Intranet chat", "N102", "Intranet chat"},
        {"Image18", Network, "N54", "Remote Assistance", "N101", "Remote Assistance"},
        {"Image12", Utility, "N60", "Paint", "N110", "Paint"},
        {"Image13", Utility, "N62", "E-map", "N108", "E-map"},
        {"Image38", Network, "N57", "Short Message", "N113", "Short Message"},
        {"Image48", Network, "N61", "Mass e-mail", "N109", "Mass e-mail"},
        {"Image25", Utility, "MP31", "MP3 Player", "MP32", "MP3 Player"},
        {"Image22", Settings, "N63", "Configuration", "N123", "Configuration", true, true, "Label52", "Configuration",
         [](TmainFrm &frame) { Image22Click(frame); }},
        {"Image19", Settings, "N64", "Data Backup", "N122", "Data Backup", true, true, "Label49", "Data Backup",
         [](TmainFrm &frame) { Image19Click(&frame); }},
        {"Image20", Settings, "N65", "Data Recovery", "N121", "Data Recovery", true, true, "Label50", "Data Recovery",
         [](TmainFrm &frame) { Image20Click(&frame); }},
        {"Image44", Settings, "N67", "Update", "N119", "Update", true, true, "Label15", "Update",
         [](TmainFrm &frame) { Image44Click(frame); }},
        {"Image21", Help, "N66", "Manual", "N120", "Manual"},
        {"Image45", Help, "N69", "Contact us", "N117", "Contact Us"},
    };
    return entries;
}

bool IsBuilt(TmainFrm &frame, const Entry &entry)
{
    // From the record: asking makes no widget.
    return entry.command || frame.hasLaunchEntry(QLatin1String(entry.opener));
}

bool Open(TmainFrm &frame, const Entry &entry)
{
    // The command wins over the button: "Image22" runs its function directly, while "Image3" has
    // none and gets its launch button clicked. False means that the row has neither, and nothing
    // was opened.
    if (entry.command) {
        entry.command(frame);
        return true;
    }
    if (QAbstractButton *button = openerButton(frame, entry)) {
        button->click();
        return true;
    }
    return false;
}

QAction *TrayAction(TmainFrm &frame, const Entry &entry)
{
    // The search has to be recursive, as findChild is by default, because the items are children
    // of the category submenus and not of pmPopIcon itself. The result is null for a row without a
    // tray item, and also before InstallNavigation has made the items.
    return entry.trayItem ? frame.pmPopIcon->findChild<QAction *>(actionName(entry.trayItem)) : nullptr;
}

QAction *MenuAction(TmainFrm &frame, const Entry &entry)
{
    return entry.menuItem ? frame.menuBar()->findChild<QAction *>(actionName(entry.menuItem)) : nullptr;
}

void ShowMainWindow(TmainFrm &frame)
{
    // Hands the frame the tray icon's left-button message, so that bringing up the window stays in
    // the frame's own handler.
    frame.WMTrayIcon(TmainFrm::WM_LBUTTONDOWN);
}

void Image1Click(TmainFrm &frame)
{
    frame.leftPanel->setVisible(!frame.leftPanel->isVisible());
}

void Image44Click(TmainFrm &frame)
{
    ui::inform(&frame, QStringLiteral("Automatic Updates has started!"));
    // The last argument is what the update calls to close the program. RunUpdateProgram is not
    // called from here but from the closing step that InstallUpdate registers.
    update_ui::StartUpdate(&frame, update::InstallationSettings(), [&frame] { frame.close(); });
}

void InstallUpdate(TmainFrm &frame)
{
    // The send pump asks at the end of every pump.
    frame.sendPump.set(SendPump::Step::StartUpdate, [&frame] {
        update_ui::StartUpdate(&frame, update::InstallationSettings(), [&frame] { frame.close(); });
    });
    // The step is registered once for the closing and is not tied to StartUpdate having run. The
    // settings are read when it runs, not now.
    lifecycle::onClose(lifecycle::ClosePhase::RunUpdate,
                       [] { update::RunUpdateProgram(update::InstallationSettings()); });
}

void InstallNavigation(TmainFrm &frame)
{
    InstallUpdate(frame);
    // A null `before` appends the action at the end of the menu. The object name is what
    // TrayAction and MenuAction search for later, so it must match the table.
    const auto addAction = [](QMenu *menu, QAction *before, const char *name, const QString &caption) {
        auto *action = new QAction(caption, menu);
        action->setObjectName(QLatin1String(name));
        menu->insertAction(before, action);
        return action;
    };

    // The tray items go into a submenu per category right after "Show / Hide Window" (the help
    // items into "System Settings"), followed by "Skin replacement"; what other parts put above
    // "Exit" ("View the notification", "View the queue") stays below them. The page items of the
    // main menu go into a submenu per category.
    const QList<QAction *> trayItems = frame.pmPopIcon->actions();
    // The separator becomes the mark before which the submenus are inserted. With N1 at index 2 of
    // 6 items it goes before the item at index 3; when N1 is the last item or not in the menu at
    // all, it goes before N2.
    const qsizetype showHide = trayItems.indexOf(frame.N1);
    QAction *trayEnd = frame.pmPopIcon->insertSeparator(
        showHide >= 0 && showHide + 1 < trayItems.size() ? trayItems.at(showHide + 1) : frame.N2);
    std::map<QString, QMenu *> trayMenus;
    const auto traySubmenu = [&frame, &trayMenus, trayEnd](const char *category) {
        // The tray differs from the main menu in two titles: rows of "Help" land in "System
        // Settings", and "Corporate Affairs" is written "Corporate affairs". The main menu keeps
        // the category text as it is, so "Help" has its own submenu there.
        const char *title = std::strcmp(category, Help) == 0        ? Settings
                            : std::strcmp(category, Corporate) == 0 ? "Corporate affairs"
                                                                    : category;
        // A title seen for the first time gets a null pointer in the map. The reference points to
        // that slot, so the assignment below keeps the new menu for the next row of the category.
        QMenu *&menu = trayMenus[QLatin1String(title)];
        if (!menu) {
            menu = new QMenu(QLatin1String(title), frame.pmPopIcon);
            menu->setObjectName(QStringLiteral("pmPopIcon_") + QString::fromLatin1(title).remove(QLatin1Char(' ')));
            frame.pmPopIcon->insertMenu(trayEnd, menu);
        }
        return menu;
    };
    // Making the five submenus up front fixes their order. Left to the table, "Utility" would come
    // before "Network", since its first row stands earlier.
    for (const char *category : {DayToDay, Corporate, Network, Utility, Settings})
        traySubmenu(category);
    for (const Entry &entry : Entries()) {
        // Only rows with both a command and a label get a launch entry here, namely
        // "Configuration", "Data Backup", "Data Recovery" and "Update".
        if (entry.command && entry.label) {
            AddLaunchEntry(frame, QStringLiteral("leftPanel5"), entry.opener, entry.label,
                           QLatin1String(entry.leftCaption), SheetIcon(QColor(0x45, 0x5a, 0x64)),
                           [&frame, &entry] { entry.command(frame); });
        }
        // Asked once per row: an item disabled here is not enabled by this code when its launch
        // entry is added later.
        const bool built = IsBuilt(frame, entry);
        if (entry.trayItem) {
            QAction *tray = addAction(traySubmenu(entry.category), nullptr, entry.trayItem,
                                      QLatin1String(entry.trayCaption));
            tray->setEnabled(built);
            QObject::connect(tray, &QAction::triggered, &frame, [&frame, &entry] { viaTray(frame, entry); });
        }
        if (entry.menuItem) {
            QMenu *menu = submenu(frame, entry.category);
            QAction *item = addAction(menu, nullptr, entry.menuItem, QLatin1String(entry.menuCaption));
            item->setEnabled(built);
            // Without this flag the item opens its page directly and leaves the window's state
            // alone.
            if (entry.menuShowsWindow)
                QObject::connect(item, &QAction::triggered, &frame, [&frame, &entry] { viaTray(frame, entry); });
            else
                QObject::connect(item, &QAction::triggered, &frame, [&frame, &entry] { Open(frame, entry); });
        }
    }

    // The skins: "Default" brings back the stored skin, "Style 1" to "Style 5" their files.
    struct Skin {
        const char *tray, *menu, *caption;
        int number;
    };
    const Skin skins[] = {{"N11", "N126", "Default", -1}, {"N12", "N125", "Style 1", 1}, {"N21", "N210", "Style 2", 2},
                          {"N31", "N310", "Style 3", 3},  {"N41", "N410", "Style 4", 4}, {"N51", "N510", "Style 5", 5}};
    QMenu *traySkins = new QMenu(QStringLiteral("Skin replacement"), frame.pmPopIcon);
    // Inserted before the same separator after the loop, so the skins stand below the category
    // submenus.
    frame.pmPopIcon->insertMenu(trayEnd, traySkins);
    // The table's rows have already made this submenu, so the call finds it and the skins follow
    // its items.
    QMenu *menuSkins = submenu(frame, Settings)->addMenu(QStringLiteral("Skin replacement"));
    for (const Skin &skin : skins) {
        // The number is copied into the lambda because the skins array ends with this function. -1
        // selects the stored skin through N11Click; 1 to 5 go to StyleMenuClick unchanged.
        const auto apply = [number = skin.number] {
            if (number < 0)
                N11Click();
            else
                StyleMenuClick(number);
        };
        QObject::connect(addAction(traySkins, nullptr, skin.tray, QLatin1String(skin.caption)), &QAction::triggered,
                         &frame, apply);
        QObject::connect(addAction(menuSkins, nullptr, skin.menu, QLatin1String(skin.caption)), &QAction::triggered,
                         &frame, apply);
    }

    // The frame commands of the File menu, above its "Exit".
    QMenu *file = frame.fileMenu;
    // Each item below is inserted directly before this one, so the order of the calls is the order
    // in the menu.
    QAction *fileEnd = frame.N128;
    QObject::connect(addAction(file, fileEnd, "velbo1", QStringLiteral("velbo address book")), &QAction::triggered,
                     &frame, [&frame] { Image22Click(frame); });
    // "Web Browser" does what the tray's "Web browser" does.
    for (const Entry &entry : Entries()) {
        // The row is found by its opener, so this item gets the same enabled state and the same
        // action as the tray item N50.
        if (std::strcmp(entry.opener, "Image15") != 0)
            continue;
        QAction *browser = addAction(file, fileEnd, "N133", QStringLiteral("Web Browser"));
        browser->setEnabled(IsBuilt(frame, entry));
        QObject::connect(browser, &QAction::triggered, &frame, [&frame, &entry] { viaTray(frame, entry); });
    }
    QObject::connect(addAction(file, fileEnd, "N131", QStringLiteral("Show / Hide Left ")), &QAction::triggered, &frame,
                     [&frame] { Image1Click(frame); });
    QObject::connect(addAction(file, fileEnd, "N132", QStringLiteral("Show / Hide Top")), &QAction::triggered, &frame,
                     [&frame] { frame.topPanel->setVisible(!frame.topPanel->isVisible()); });
    QObject::connect(addAction(file, fileEnd, "velbo2", QStringLiteral("Back to the Desktop")), &QAction::triggered,
                     &frame, [&frame] {
                         // Undoes both show / hide commands before the switch to Panel1, so the
                         // first page appears with its left and top panels.
                         frame.leftPanel->show();
                         frame.topPanel->show();
                         frame.ShowPage(frame.page(QStringLiteral("Panel1")));
                     });
    // Added after the items, so the line stands between them and N128.
    file->insertSeparator(fileEnd);

    InstallShortcuts(frame);
}

}  // namespace navigation
