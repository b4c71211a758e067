#pragma once
// The navigation commands of the main window as one table: each page or tool with its opener,
// its tray menu item and its main menu item, plus the entries of the "System Settings" category
// that this module puts into the left panel itself.
//
// An opener is a left-panel entry's image (the page's module installs it: "Image30" opens the
// overtime and leave page) or a command of this table. A menu item presses the image, so a
// page that lands later only installs its entry, and a new tool adds one row here. An entry whose
// opener is not there (its page is not built yet) keeps its menu items, disabled.

#include <QString>

#include <functional>
#include <vector>

class QAction;
class TmainFrm;

namespace navigation {

struct Entry {
    const char *opener;    // the left-panel image that opens it, or the command's own name
    const char *category;  // the main menu's submenu: a category caption, or "Help"
    const char *trayItem;  // tray menu item (nullptr: none)
    const char *trayCaption;
    const char *menuItem;  // main menu item (nullptr: none)
    const char *menuCaption;
    // Tray item: the main window is made visible before the opener runs. Main menu item: it
    // does what the tray item does (window shown), else it calls the opener directly.
    bool trayShowsWindow = true;
    bool menuShowsWindow = true;
    // A command of this module with its left-panel label (nullptr: another module's entry).
    const char *label = nullptr;
    const char *leftCaption = nullptr;
    std::function<void(TmainFrm &)> command = {};
};

// Every entry, in the order of the menus.
const std::vector<Entry> &Entries();

// Runs an entry's opener. False when it is not there (its page is not built yet).
bool Open(TmainFrm &frame, const Entry &entry);
bool IsBuilt(TmainFrm &frame, const Entry &entry);

// The actions made for an entry (null when it has none).
QAction *TrayAction(TmainFrm &frame, const Entry &entry);
QAction *MenuAction(TmainFrm &frame, const Entry &entry);

// Puts the table into the frame: left-panel entries of its commands, tray and main menu items,
// the frame commands of the File menu and the skin menus. Runs after the page modules.
void InstallNavigation(TmainFrm &frame);

// "Show / Hide Left": toggles the left panel.
void Image1Click(TmainFrm &frame);
// "Update": says the update has started, then StartUpdate (which may ask to restart instead).
void Image44Click(TmainFrm &frame);
// The pump's update check (Timer5) and the update program's start at exit.
void InstallUpdate(TmainFrm &frame);

// Makes the main window visible, restored and active (the tray items do it first).
void ShowMainWindow(TmainFrm &frame);

}  // namespace navigation
