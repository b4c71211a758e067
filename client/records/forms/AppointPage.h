#pragma once
// The "Meeting" page (Panel38): the record page pattern over TAppointQuery with the department,
// subject and meeting-date filters, the "Meeting" button that opens TfrmAppoint on a new meeting,
// forwarding, deleting, clearing, the print form RepParlex, and "Video conferencing", which
// republishes the staff directory for parlex and starts it.

#include "client/records/forms/RecordPage.h"

namespace records_ui {
class CardReport;
}

class AppointPage : public records_ui::RecordPage {
    Q_OBJECT
public:
    explicit AppointPage(TmainFrm &frame);
    ~AppointPage() override;

    void Image46Click();    // the page's entry in the navigation
    void Button319Click();  // "Meeting"
    void DBGridEh4DblClick();
    void Button327Click();   // "Edit / View"
    void CheckBox29Click();  // "Department"
    void Button320Click();   // "Query"
    void Button321Click();   // "All"
    void Button323Click();   // "Send To"
    void Button326Click();   // "Delete"
    void Button325Click();   // "Clear"
    void Button324Click();   // "View the queue"
    void Button322Click();   // "Print record"
    void Button328Click();   // "Video conferencing"

private:
    static records_ui::PageDescriptor Describe(AppointPage *page);
};

// The print form of the meetings over DataM.TAppointQuery, made on first use and kept.
records_ui::CardReport *RepParlex();

// The page of the process, made by InstallRecords; nullptr before.
extern AppointPage *appointPage;
