#pragma once
// The shortcut labels of the top panel: an English row (`Panel31`) and a Chinese row (`Panel29`)
// under the status lines. Each label calls the opener of a navigation entry, so a label whose page
// is not built yet does nothing until that page's left-panel entry is there. Pointing at a label
// turns its text blue; leaving it brings back the row's text colour.

#include <QColor>

#include <vector>

class QLabel;
class QWidget;
class TmainFrm;

namespace navigation {

struct Shortcut {
    enum class Does {
        Open,          // the entry's opener
        OpenCategory,  // shows the entry's category first, then its opener
        ViaTray,       // what the entry's tray item does (the window is made visible first)
        Nothing,       // reacts to the pointer but opens nothing
        ToggleLeft,    // shows or hides the left panel
    };
    const char *name;     // "Label172"
    const char *caption;  // its text; for an image, its hint
    const char *opener;   // the navigation entry's opener ("Image4"); nullptr for Nothing and ToggleLeft
    Does does = Does::Open;
    bool chinese = false;  // on the Chinese row, else the English one
    bool image = false;    // a small picture instead of a text
};

// Every shortcut label, in the order of its row.
const std::vector<Shortcut> &Shortcuts();

// The text colour of the rows (the labels come back to it when the pointer leaves them).
QColor ShortcutTextColour();

// Puts both rows and their labels under the frame's status lines; they are made when the window
// is first shown. Runs after the page modules (with the navigation), so that the labels find the
// entries.
void InstallShortcuts(TmainFrm &frame);

// A shortcut's pointer handlers: Label125MouseEnter turns the label blue, Label125MouseLeave gives
// it back the row's text colour.
void Label125MouseEnter(QLabel *label);
void Label125MouseLeave(QLabel *label);

}  // namespace navigation
