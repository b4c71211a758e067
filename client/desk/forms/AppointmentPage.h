#pragma once
// The appointments page (Panel7, "My appointment"): the personal page pattern over appointment,
// with the editing group beside the grid.

#include "client/desk/forms/PersonalPage.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;

namespace desk_ui {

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
    void Button57Click();   // "Add"
    void Button58Click();   // "Edit"
    void Button59Click();   // "Delete"
    void Button60Click();   // "Save"
    void Button61Click();   // "Query"
    void Button102Click();  // "All"

private:
    void loadPickers();
};

}  // namespace desk_ui
