#pragma once
// The "System Settings" commands of the main window: the personal settings section of the
// configuration page (Panel14, group box "Personal settings"), the skins, and the data backup
// and recovery of the local database.
//
// InstallSettings puts the section on the page (above the staff directory) when the page is
// first shown, fills its controls from the globals when the main window is made (a section made
// later is filled then), applies the stored skin and makes Image22Click the page's opener.
// Needs DataM.

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TmainFrm;

class PersonalSettings : public QGroupBox {
    Q_OBJECT
public:
    explicit PersonalSettings(QWidget *parent = nullptr);

    QLineEdit *etUserName = nullptr;
    QLineEdit *etPassword = nullptr;         // shown as "*"
    QLineEdit *Edit9 = nullptr;              // department
    QComboBox *DBLookupComboBox3 = nullptr;  // the department names of T_department
    QListWidget *listStyle = nullptr;        // "Default Style", "Style 1" ... "Style 14"
    QLineEdit *etHome = nullptr;
    QLineEdit *etSavePath = nullptr;
    QPushButton *Button164 = nullptr;  // "..."
    QCheckBox *ad = nullptr;           // "Intercept Web browser ads"
    QPushButton *Button117 = nullptr;  // "Save"
    QPushButton *Button118 = nullptr;  // "Cancel"

    // Every control from the globals (the main window's creation).
    void FillFromGlobals();
    // The department list from T_department.
    void FillDepartments();

    void Button117Click();
    void Button118Click();
    void Button164Click();
    void DBLookupComboBox3CloseUp();
    void listStyleClick();
};

// The skin file of skin number n: AppDir + "skins/" + n + ".skn".
QString SkinFilePath(int number);
// Applies the skin (a style sheet for every window of the program); a missing or unreadable
// file leaves the look as it is. True when the skin was applied.
bool ApplySkin(int number);
// The skin shown now (-1 before any was applied).
int CurrentSkin();

// The skin menu items: "Default" applies the stored skin, "Style 1" to "Style 5" their files;
// none of them stores anything.
void N11Click();
void StyleMenuClick(int number);

// Data backup and data recovery, with their dialogs and messages.
void Image19Click(QWidget *parent);
void Image20Click(QWidget *parent);
// Opens the configuration page.
void Image22Click(TmainFrm &frame);

// The section on the frame's Panel14, made first when it was not yet (null before
// InstallSettings).
PersonalSettings *personalSettings();

void InstallSettings(TmainFrm &frame);
