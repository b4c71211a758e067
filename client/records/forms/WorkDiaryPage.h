#pragma once
// The "Work Log" page (Panel25): the record page pattern over TDiaryQuery with the department
// and name look-ups, the date range, reading aloud and the print form TfrmWorkDiaryPrint.

#include "client/records/forms/RecordPage.h"

class WorkDiaryPage : public records_ui::RecordPage {
    Q_OBJECT
public:
    explicit WorkDiaryPage(TmainFrm &frame);
    ~WorkDiaryPage() override;

    void Image37Click();    // the page's entry in the navigation
    void Button185Click();  // "Write"
    void Button257Click();  // "Edit"
    void DBGrid24DblClick();
    void CheckBox4Click();   // "Department"
    void CheckBox14Click();  // "Name"
    void Button186Click();   // "Query"
    void Button198Click();   // "All"
    void Button258Click();   // "Delete"
    void Button259Click();   // "Clear"
    void Button260Click();   // "Reading"
    void Button262Click();   // "Print Report"
    void Button263Click();   // "Submit"
    void Button264Click();   // "View the queue"

private:
    static records_ui::PageDescriptor Describe(WorkDiaryPage *page);
};

// The page of the process, made by InstallRecords; nullptr before.
extern WorkDiaryPage *workDiaryPage;
