#pragma once
// The "Attendance" page (Panel18): the record page pattern over TDutyQuery with the department,
// name, state and date filters; "Check in" and "Check out" against the attendance server, the
// attendance settings, hand-made "Absent" records, deleting, clearing and the attendance report.

#include "client/records/forms/RecordPage.h"

class DutyPage : public records_ui::RecordPage {
    Q_OBJECT
public:
    explicit DutyPage(TmainFrm &frame);
    ~DutyPage() override;

    void Image35Click();    // the page's entry in the navigation
    void Button154Click();  // "Check in"
    void Button155Click();  // "Check out"
    void Button156Click();  // "Attendance set"
    void Button199Click();  // "Absent"
    void DBGrid17DblClick();
    void DBGrid17TitleClick();
    void CheckBox1Click();  // "Department"
    void CheckBox2Click();  // "Name"
    void CheckBox3Click();  // "State"
    void Button158Click();  // "Query"
    void Button159Click();  // "All"
    void Button266Click();  // "Delete"
    void Button267Click();  // "Clear"
    void Button268Click();  // "Print Report"
    void Button157Click();  // "View the queue"

private:
    static records_ui::PageDescriptor Describe(DutyPage *page);
};

// The page of the process, made by InstallRecords; nullptr before.
extern DutyPage *dutyPage;
