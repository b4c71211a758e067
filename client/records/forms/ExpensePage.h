#pragma once
// The "Reimbursement and Loan" page (Panel21): the record page pattern over TExpenseQuery with
// the department, name, state and date filters, "Reimbursement" and "Loan" that open TfrmExpense
// on a new application, forwarding, deleting, clearing and the statistics RepExpense.

#include "client/records/forms/RecordPage.h"

class ExpensePage : public records_ui::RecordPage {
    Q_OBJECT
public:
    explicit ExpensePage(TmainFrm &frame);
    ~ExpensePage() override;

    static records_ui::ReportDescriptor RepExpense();

    void Image32Click();    // the page's entry in the navigation
    void Button167Click();  // "Reimbursement"
    void Button161Click();  // "Loan"
    void DBGrid20DblClick();
    void Button284Click();   // "Edit / View"
    void CheckBox17Click();  // "Department"
    void CheckBox18Click();  // "Name"
    void CheckBox19Click();  // "State"
    void Button172Click();   // "Query"
    void Button173Click();   // "All"
    void Button288Click();   // "Send to"
    void Button285Click();   // "Delete"
    void Button286Click();   // "Clear"
    void Button289Click();   // "View the queue"
    void Button287Click();   // "Print Report"

private:
    static records_ui::PageDescriptor Describe(ExpensePage *page);
};

// The page of the process, made by InstallRecords; nullptr before.
extern ExpensePage *expensePage;
