#pragma once
// The "Office supplies" page (Panel37) with its two tabs, each the record page pattern: "Use
// office supplies" over TuseThingsQuery (department, name, state and date filters, the counter,
// forwarding with a new identity, RepUseThing) and "Procurement Registration" over TthingsQuery
// (title and date filters, RepThing with its total amount).

#include "client/records/forms/RecordPage.h"

#include <QObject>

class QTabWidget;

class ThingsPage : public QObject {
    Q_OBJECT
public:
    explicit ThingsPage(TmainFrm &frame);
    ~ThingsPage() override;

    static records_ui::ReportDescriptor RepThing();
    static records_ui::ReportDescriptor RepUseThing();

    records_ui::RecordPage &useThings() const { return *useThings_; }
    records_ui::RecordPage &things() const { return *things_; }
    QTabWidget *tabs() const;

    void Image54Click();  // the page's entry in the navigation
    void ResetDatePickers();

    // Tab "Use office supplies".
    void Button192Click();  // "Use Supplies"
    void DBGridEh2DblClick();
    void Button310Click();   // "View / Edit"
    void CheckBox26Click();  // "Department"
    void CheckBox27Click();  // "Name"
    void CheckBox25Click();  // "State"
    void Button303Click();   // "Query"
    void Button304Click();   // "All"
    void Button306Click();   // "Send to"
    void Button309Click();   // "Delete"
    void Button308Click();   // "All clear"
    void Button307Click();   // "View the queue"
    void Button305Click();   // "Print Report"

    // Tab "Procurement Registration".
    void Button311Click();  // "Procurement"
    void DBGridEh3DblClick();
    void Button312Click();  // "Edit"
    void Button316Click();  // "Query"
    void Button317Click();  // "All"
    void Button318Click();  // "Send to"
    void Button313Click();  // "Delete"
    void Button314Click();  // "Clear"
    void Button315Click();  // "Print Report"

private:
    records_ui::PageDescriptor describeUseThings();
    records_ui::PageDescriptor describeThings();

    TmainFrm &frame_;
    records_ui::RecordPage *useThings_ = nullptr;
    records_ui::RecordPage *things_ = nullptr;
};

// The page of the process, made by InstallRecords; nullptr before.
extern ThingsPage *thingsPage;
