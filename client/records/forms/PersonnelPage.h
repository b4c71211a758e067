#pragma once
// The personnel page (Panel42, "Personnel Management"): two tabs of the record page pattern.
// "Staff information" lists the staff files of TEmployeeQuery with the name, state, staff number
// and entry date filters, registers, sends and submits them, and prints RepEmployee, one card
// per person; "Assessment records" lists the evaluations of TExamineQuery with the title, staff
// number and name filters, and prints RepExamine.

#include "client/records/forms/RecordPage.h"

namespace records_ui {
class CardReport;
}

class EmployeePage : public records_ui::RecordPage {
    Q_OBJECT
public:
    explicit EmployeePage(TmainFrm &frame);
    ~EmployeePage() override;

    // "Staff information", one card per row of TEmployeeQuery, on the report form.
    static records_ui::CardReport *RepEmployee();

    void Image52Click();    // the page's entry in the navigation: both tabs' queries
    void Button370Click();  // "Register"
    void DBGridEh9DblClick();
    void Button381Click();   // "Edit / View"
    void CheckBox39Click();  // "Name"
    void CheckBox38Click();  // "State"
    void Button354Click();   // "Query"
    void Button365Click();   // "All"
    void Button367Click();   // "Submitted for approval"
    void Button373Click();   // "Send to"
    void Button369Click();   // "Delete"
    void Button371Click();   // "Clear"
    void Button366Click();   // "View the queue"
    void Button368Click();   // "Print"

private:
    static records_ui::PageDescriptor Describe(EmployeePage *page);
};

class ExaminePage : public records_ui::RecordPage {
    Q_OBJECT
public:
    explicit ExaminePage(TmainFrm &frame);
    ~ExaminePage() override;

    static records_ui::ReportDescriptor RepExamine();

    void Button376Click();  // "Evaluation"
    void DBGridEh10DblClick();
    void Button377Click();   // "Edit / View"
    void CheckBox40Click();  // "Name"
    void Button374Click();   // "Query"
    void Button375Click();   // "All"
    void Button382Click();   // "Send to"
    void Button378Click();   // "Delete"
    void Button379Click();   // "Clear"
    void Button380Click();   // "Print"

private:
    static records_ui::PageDescriptor Describe(ExaminePage *page);
};

// The tabs of the process, made by InstallRecords; nullptr before.
extern EmployeePage *employeePage;
extern ExaminePage *examinePage;
