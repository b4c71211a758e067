#pragma once
// The "Business Travel" page (Panel20): the record page pattern over TEvectionQuery with the
// department, name, state and date filters, "Add" that opens TfrmEvection on a new application,
// forwarding, deleting, clearing and the statistics RepEvection.

#include "client/records/forms/RecordPage.h"

class EvectionPage : public records_ui::RecordPage {
    Q_OBJECT
public:
    explicit EvectionPage(TmainFrm &frame);
    ~EvectionPage() override;

    static records_ui::ReportDescriptor RepEvection();

    void Image31Click();    // the page's entry in the navigation
    void Button166Click();  // "Add"
    void DBGrid19DblClick();
    void EditViewClick();    // "Edit / View": opens the current row as a double click does
    void CheckBox15Click();  // "Department"
    void CheckBox5Click();   // "Name"
    void CheckBox16Click();  // "State"
    void Button168Click();   // "Query"
    void Button169Click();   // "All"
    void Button280Click();   // "Send to"
    void Button276Click();   // "Delete"
    void Button278Click();   // "Clear"
    void Button281Click();   // "View the queue"
    void Button279Click();   // "Print Report"

private:
    static records_ui::PageDescriptor Describe(EvectionPage *page);
};

// The page of the process, made by InstallRecords; nullptr before.
extern EvectionPage *evectionPage;
