#pragma once
// The "Work Plan" page (Panel24): the record page pattern over TPlanQuery with the department
// and name look-ups, the live plan-name field, the "Make Date" / "Realize Date" pickers, title
// sorting, reading aloud and the print form TworkplanPrintFrm.

#include "client/records/forms/RecordPage.h"

class WorkPlanPage : public records_ui::RecordPage {
    Q_OBJECT
public:
    explicit WorkPlanPage(TmainFrm &frame);
    ~WorkPlanPage() override;

    void Image36Click();    // the page's entry in the navigation
    void Button170Click();  // "Plan"
    void Button249Click();  // "Edit"
    void DBGrid23DblClick();
    void CheckBox7Click();  // "Department"
    void CheckBox6Click();  // "Name"
    void Edit5Change();
    void Button174Click();  // "Query"
    void Button176Click();  // "All"
    void Button250Click();  // "Delete"
    void Button251Click();  // "Clear"
    void Button252Click();  // "Reading"
    // "Stop Reading", on this page and on the work-log page.
    static void Button253Click();
    void Button254Click();  // "Submit"
    void Button255Click();  // "Print"
    void Button256Click();  // "View the queue"

private:
    static records_ui::PageDescriptor Describe(WorkPlanPage *page);
};

// The page of the process, made by InstallRecords; nullptr before.
extern WorkPlanPage *workPlanPage;
