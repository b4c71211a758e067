#pragma once
// The personal pages under "Day-to-day affairs": plan (Panel1), memo (Panel2), mood diary
// (Panel3), address book (Panel4), reminders (Panel5, with the timed power-off group) and
// appointments (Panel7). Each is the personal page pattern plus its own handlers.

#include "client/desk/forms/PersonalPage.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace desk_ui {

class PlanPage : public QObject {
    Q_OBJECT
public:
    explicit PlanPage(TmainFrm &frame);
    PersonalPage *page = nullptr;
    QLineEdit *PlanName = nullptr;
    TickedPicker dt1, dt2;

    void Image3Click();
    void Button14Click();  // "Prior"
    void Button15Click();  // "Next"
    void Button16Click();  // "Add"
    void Button17Click();  // "Edit", and the grid's double click
    void Button18Click();  // "Delete"
    void Button19Click();  // "Query"
    void Button97Click();  // "All"
    void printBtClick();   // "Print"
};

class MemoPage : public QObject {
    Q_OBJECT
public:
    explicit MemoPage(TmainFrm &frame);
    PersonalPage *page = nullptr;
    QLineEdit *Edit21 = nullptr;
    TickedPicker dt21;

    void Image4Click();
    void Button22Click();
    void Button23Click();
    void Button24Click();
    void Button25Click();
    void Button26Click();
    void Button98Click();
};

class DiaryPage : public QObject {
    Q_OBJECT
public:
    explicit DiaryPage(TmainFrm &frame);
    PersonalPage *page = nullptr;
    TickedPicker dt31, dt32;

    void Image5Click();
    void Button29Click();
    void Button30Click();
    void Button31Click();
    void Button32Click();
    void Button33Click();
    void Button99Click();
};

class AddressBookPage : public QObject {
    Q_OBJECT
public:
    explicit AddressBookPage(TmainFrm &frame);
    PersonalPage *page = nullptr;
    QLineEdit *Edit41 = nullptr;  // "Name"
    QLineEdit *Edit42 = nullptr;  // "Address"
    QLineEdit *Edit43 = nullptr;  // "Company"
    QComboBox *ComboBox4 = nullptr;

    void Image6Click();
    void Button36Click();
    void Button37Click();
    void Button38Click();
    void Button39Click();
    void Button40Click();
    void Button100Click();
};

class RemindPage : public QObject {
    Q_OBJECT
public:
    explicit RemindPage(TmainFrm &frame);
    PersonalPage *page = nullptr;
    TickedPicker dt53;
    QLineEdit *DBEdit51 = nullptr;
    QDateEdit *dt51 = nullptr;
    QLineEdit *DBEdit52 = nullptr;
    QTimeEdit *dt52 = nullptr;
    QPlainTextEdit *DBMemo51 = nullptr;
    QButtonGroup *DBRadioGroup1 = nullptr;
    QCheckBox *DBCheckBox2 = nullptr;
    QTimeEdit *DT54 = nullptr;
    QPushButton *Button85 = nullptr;

    void Image7Click();
    void dt51Change();
    void dt52Change();
    void Button43Click();  // "Add"
    void Button44Click();  // "Edit", and the grid's double click
    void Button45Click();  // "Delete"
    void Button42Click();  // "Save"
    void Button47Click();  // "Query"
    void Button101Click(); // "All"
    void Button84Click();  // power-off "Set"
    void Button85Click();  // power-off "Cancel"

private:
    void loadPickers();
};

class AppointmentPage : public QObject {
    Q_OBJECT
public:
    explicit AppointmentPage(TmainFrm &frame);
    PersonalPage *page = nullptr;
    QLineEdit *Edit71 = nullptr;
    TickedPicker dt73;
    QLineEdit *DBEdit71 = nullptr;
    QComboBox *DBLookupComboBox1 = nullptr;
    QDateEdit *dt71 = nullptr;
    QTimeEdit *dt72 = nullptr;
    QCheckBox *DBCheckBox1 = nullptr;

    void Image8Click();
    void DBGrid7CellClick();
    void Button57Click();  // "Add"
    void Button58Click();  // "Edit"
    void Button59Click();  // "Delete"
    void Button60Click();  // "Save"
    void Button61Click();  // "Query"
    void Button102Click(); // "All"

private:
    void loadPickers();
};

// The installed pages; null before InstallDesk.
struct DeskPages {
    PlanPage *plan = nullptr;
    MemoPage *memo = nullptr;
    DiaryPage *diary = nullptr;
    AddressBookPage *addressBook = nullptr;
    RemindPage *remind = nullptr;
    AppointmentPage *appointment = nullptr;
};
DeskPages &deskPages();

}  // namespace desk_ui
