#pragma once
// The documents page (Panel39): the record page pattern over TDocQuery with the department,
// name, state and type lists and the title box, "Add" that opens TfrmDoc on a new document,
// forwarding, requesting approval, removing, clearing, and opening a document's file or folder.

#include "client/records/forms/RecordPage.h"

class DocPage : public records_ui::RecordPage {
    Q_OBJECT
public:
    explicit DocPage(TmainFrm &frame);
    ~DocPage() override;

    void Image47Click();    // the page's entry in the navigation
    void Button329Click();  // "Add"
    void Button337Click();  // "Edit / View"
    void DBGridEh5DblClick();
    void CheckBox28Click();  // "Department"
    void CheckBox30Click();  // "Name"
    void CheckBox31Click();  // "State"
    void CheckBox32Click();  // "Type"
    void Button330Click();   // "Query"
    void Button331Click();   // "All"
    void Button333Click();   // "Send to"
    void Button139Click();   // "Request approval"
    void Button336Click();   // "Remove"
    void Button335Click();   // "Clear"
    void Button338Click();   // "Open"
    void Button141Click();   // "Open Folder"
    void Button334Click();   // "View the queue"

private:
    static records_ui::PageDescriptor Describe(DocPage *page);
    QString currentPath() const;
};

// The page of the process, made by InstallRecords; nullptr before.
extern DocPage *docPage;
