#pragma once
// The reminders page (Panel5, "To remind"): the personal page pattern over awake, with the editing
// group beside the grid and the timed power-off group.

#include "client/desk/forms/PersonalPage.h"

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace desk_ui {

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
    void Button43Click();   // "Add"
    void Button44Click();   // "Edit", and the grid's double click
    void Button45Click();   // "Delete"
    void Button42Click();   // "Save"
    void Button47Click();   // "Query"
    void Button101Click();  // "All"
    void Button84Click();   // power-off "Set"
    void Button85Click();   // power-off "Cancel"

private:
    void loadPickers();
};

}  // namespace desk_ui
