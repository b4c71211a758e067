#pragma once
// The "Finance" page (Panel40): the record page pattern over TFinanceQuery with the title, state,
// kind and date filters, "Add" opening TfrmFinance on a new voucher, forwarding, approval
// requests, deleting, clearing and the report RepFinance with the totals of income and expense.

#include "client/records/forms/RecordPage.h"

class FinancePage : public records_ui::RecordPage {
    Q_OBJECT
public:
    explicit FinancePage(TmainFrm &frame);
    ~FinancePage() override;

    static records_ui::ReportDescriptor RepFinance();

    void Image55Click();    // the page's entry in the navigation
    void Button223Click();  // "Add"
    void Button344Click();  // "Edit / View"
    void DBGridEh6DblClick();
    void Button343Click();   // "Delete"
    void Button342Click();   // "Clear"
    void Button340Click();   // "Send to"
    void Button346Click();   // "Request approval"
    void Button341Click();   // "View the queue"
    void Button332Click();   // "Query"
    void Button339Click();   // "All"
    void Button345Click();   // "Print Report"
    void CheckBox35Click();  // "State"
    void CheckBox36Click();  // "Kind"

private:
    static records_ui::PageDescriptor Describe(FinancePage *page);
};

// The page of the process, made by InstallRecords; nullptr before.
extern FinancePage *financePage;
