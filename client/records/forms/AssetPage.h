#pragma once
// The "Asset" page (Panel23): the record page pattern over TAssetQuery with the department,
// user and state lists and the asset name and number boxes, "Add" that opens TfrmAsset on a new
// asset, sending, deleting, clearing and the register RepAsset.

#include "client/records/forms/RecordPage.h"

class AssetPage : public records_ui::RecordPage {
    Q_OBJECT
public:
    explicit AssetPage(TmainFrm &frame);
    ~AssetPage() override;

    static records_ui::ReportDescriptor RepAsset();

    void Image34Click();    // the page's entry in the navigation
    void Button188Click();  // "Add"
    void DBGrid22DblClick();
    void Button302Click();   // "Edit / View"
    void CheckBox8Click();   // "State"
    void CheckBox23Click();  // "Department"
    void CheckBox24Click();  // "Name"
    void Button189Click();   // "Query"
    void Button190Click();   // "All"
    void Button298Click();   // "Send to"
    void Button301Click();   // "Delete"
    void Button300Click();   // "Clear"
    void Button299Click();   // "View the queue"
    void Button297Click();   // "Print Report"

private:
    static records_ui::PageDescriptor Describe(AssetPage *page);
};

// The page of the process, made by InstallRecords; nullptr before.
extern AssetPage *assetPage;
