#pragma once
// The "Salary" page (Panel41) with its two tabs: "Records of wages" (TabSheet11) over TPayQuery,
// with the clerk's bulk approval request, the approver's bulk signature, "Send to" marking a
// record paid, and RepPay; and "Wage information" (TabSheet12) over TPayInfoQuery, the wage base
// data that stay on this workstation, with RepPayInfo.

#include "client/records/forms/RecordPage.h"

class WageInfoPage;

class SalaryPage : public records_ui::RecordPage {
    Q_OBJECT
public:
    explicit SalaryPage(TmainFrm &frame);
    ~SalaryPage() override;

    static records_ui::ReportDescriptor RepPay();

    void Image53Click();    // the page's entry in the navigation
    void Button347Click();  // "Wages"
    void Button2Click();    // "Edit / View"
    void DBGridEh7DblClick();
    void Button353Click();   // "Delete"
    void Button352Click();   // "Clear"
    void Button355Click();   // "Print Report"
    void Button356Click();   // "Request approval", every record not yet paid
    void Button364Click();   // "Sign", every record awaiting approval
    void Button350Click();   // "Send to"
    void Button351Click();   // "View the queue"
    void Button348Click();   // "Query"
    void Button349Click();   // "All"
    void CheckBox34Click();  // "Name"
    void CheckBox33Click();  // "Sate"

private:
    static records_ui::PageDescriptor Describe(SalaryPage *page);
};

class WageInfoPage : public records_ui::RecordPage {
    Q_OBJECT
public:
    explicit WageInfoPage(TmainFrm &frame);
    ~WageInfoPage() override;

    static records_ui::ReportDescriptor RepPayInfo();

    void Button359Click();  // "Register"
    void Button360Click();  // "Edit / View"
    void DBGridEh8DblClick();
    void Button361Click();   // "Delete"
    void Button362Click();   // "Clear"
    void Button357Click();   // "Query"
    void Button358Click();   // "All"
    void Button363Click();   // "Print Report"
    void CheckBox37Click();  // "Name"

private:
    static records_ui::PageDescriptor Describe(WageInfoPage *page);
};

// The pages of the process, made by InstallRecords; nullptr before.
extern SalaryPage *salaryPage;
extern WageInfoPage *wageInfoPage;
