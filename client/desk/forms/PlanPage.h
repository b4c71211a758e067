#pragma once
// The plan page (Panel1, "My Plan"): the personal page pattern over the plan table, with its
// filter by name and dates, its print form and the reading buttons.

#include "client/desk/forms/PersonalPage.h"

class QLineEdit;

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

}  // namespace desk_ui
