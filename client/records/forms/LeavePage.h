#pragma once
// The "Overtime / Leave" page (Panel19): the record page pattern over TLeaveQuery with the
// department, name, state and date filters, the "Overtime" and "Leave" buttons that open
// TfrmLeave on a new application, forwarding, deleting, clearing and the statistics RepLeave.

#include "client/records/forms/RecordPage.h"

class LeavePage : public records_ui::RecordPage {
    Q_OBJECT
public:
    explicit LeavePage(TmainFrm &frame);
    ~LeavePage() override;

    static records_ui::ReportDescriptor RepLeave();

    void Image30Click();    // the page's entry in the navigation
    void Button160Click();  // "Overtime"
    void Button269Click();  // "Leave"
    void DBGrid18DblClick();
    void Button274Click();   // "Edit / View"
    void CheckBox9Click();   // "Department"
    void CheckBox10Click();  // "Name"
    void CheckBox11Click();  // "State"
    void Button162Click();   // "Query"
    void Button163Click();   // "All"
    void Button275Click();   // "Send to"
    void Button271Click();   // "Delete"
    void Button270Click();   // "Clear"
    void Button272Click();   // "View the queue"
    void Button55Click();    // "Print Report"

private:
    static records_ui::PageDescriptor Describe(LeavePage *page);
};

// The page of the process, made by InstallRecords; nullptr before.
extern LeavePage *leavePage;
