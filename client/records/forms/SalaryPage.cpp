/*
 * Supplies the two tabs of the salary panel, one over the wage records in t_pay and one over the
 * staff pay settings in t_payinfo. Each page hands its base class a descriptor built by Describe,
 * and the base makes the grid, filter bar and buttons from it. A click runs a lambda in that
 * descriptor, which calls the page's own handler, and most handlers pass straight on to an action
 * of RecordPage. The two month-wide approval handlers instead work on the table through the
 * database connection and then start the send thread. The data module must exist before either
 * page is constructed, because the descriptors take the addresses of its queries and data sources.
 */
#include "client/records/forms/SalaryPage.h"

#include "client/core/Globals.h"
#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/records/Approval.h"
#include "client/records/Pay.h"
#include "client/records/forms/RecordChoosers.h"
#include "client/records/forms/TfrmPay.h"
#include "client/records/forms/TfrmPayInfo.h"
#include "platform/db/Query.h"
#include "platform/ui/MessageBox.h"

#include <QPushButton>

// Each pointer is set by its page's constructor and cleared by its destructor, so it is null while
// no such page exists. It does not own the page.
SalaryPage *salaryPage = nullptr;
WageInfoPage *wageInfoPage = nullptr;

namespace {

// Both descriptors name this panel, which is what places the two pages as tabs in one tab widget.
// Changing it for one page alone would split them.
const QString Salary = QStringLiteral("Panel41");
// The tool tip of the buttons that act on this month's wages.
const QString ThisMonth = QStringLiteral("本月");

}  // namespace

// Builds the payroll report, which PrintReport runs over the page's current statement. OTHER and
// DEDUCT3 are printed although the grid does not show them, so the page's statements have to keep
// selecting every column.
records_ui::ReportDescriptor SalaryPage::RepPay()
{
    using records_ui::ReportSummary;
    records_ui::ReportDescriptor descriptor;
    descriptor.name = QStringLiteral("RepPay");
    descriptor.title = QStringLiteral("Staff payroll");
    descriptor.fixedTitle = true;
    // Shared by the columns printed without decimals; Wages has a mask of its own with two.
    const QString amount = QStringLiteral("#,###0");
    descriptor.columns = {
        {QStringLiteral("Date"), QStringLiteral("ONDATE"), {}, 4},
        {QStringLiteral("No. staff"), QStringLiteral("NO"), {}, 3},
        {QStringLiteral("Name"), QStringLiteral("NAME"), {}, 3},
        {QStringLiteral("Basic"), QStringLiteral("BASIC"), amount, 3},
        {QStringLiteral("Allowance"), QStringLiteral("ALLOWANCE"), amount, 3},
        {QStringLiteral("Overtime"), QStringLiteral("OVERTIME"), amount, 3},
        {QStringLiteral("Other"), QStringLiteral("OTHER"), amount, 3},
        {QStringLiteral("Rate(%)"), QStringLiteral("REVENUE"), amount, 2},
        {QStringLiteral("Absent"), QStringLiteral("DEDUCT1"), amount, 3},
        {QStringLiteral("Premium"), QStringLiteral("DEDUCT2"), amount, 3},
        {QStringLiteral("Deduct"), QStringLiteral("DEDUCT3"), amount, 3},
        {QStringLiteral("Wages"), QStringLiteral("MONEY"), QStringLiteral("#,###0.00"), 4},
    };
    // The sum names a field to add up and a name for the result, while the count needs neither.
    descriptor.summaries = {
        {QStringLiteral("Total money:"),
         ReportSummary::Kind::Sum,
         QStringLiteral("money"),
         QStringLiteral("summoney"),
         {},
         QStringLiteral("#,##0.00")},
        {QStringLiteral("Count:"), ReportSummary::Kind::Count, {}, {}, {}, {}},
    };
    return descriptor;
}

// Runs while the page is still being constructed, before its RecordPage base exists. The pointer
// may therefore only be stored in the lambdas here; calling a member through it at this point
// would be undefined behaviour. The lambdas hold it raw, so they must not be called after the page
// is destroyed.
records_ui::PageDescriptor SalaryPage::Describe(SalaryPage *page)
{
    using records_ui::PageListFilter;
    records_ui::PageDescriptor descriptor;
    descriptor.panel = Salary;
    // A non-empty tab makes the page a tab of the panel instead of filling it.
    descriptor.tab = QStringLiteral("Records of wages");
    descriptor.tabName = QStringLiteral("TabSheet11");
    descriptor.title = QStringLiteral("Salary");
    descriptor.type = &records::PayType();
    descriptor.query = &DataM->TPayQuery;
    descriptor.source = &DataM->TPayDS;
    descriptor.grid = QStringLiteral("DBGridEh7");
    descriptor.columns = {
        {QStringLiteral("ondate"), QStringLiteral("Date")},
        {QStringLiteral("Department"), QStringLiteral("Department")},
        {QStringLiteral("Name"), QStringLiteral("Name")},
        {QStringLiteral("basic"), QStringLiteral("Basic wages")},
        {QStringLiteral("allowance"), QStringLiteral("Allowance")},
        {QStringLiteral("overtime"), QStringLiteral("Overtime")},
        {QStringLiteral("revenue"), QStringLiteral("Revenue(%)")},
        {QStringLiteral("deduct1"), QStringLiteral("Absent")},
        {QStringLiteral("deduct2"), QStringLiteral("Insurance")},
        {QStringLiteral("money"), QStringLiteral("Real wages")},
        {QStringLiteral("status"), QStringLiteral("State")},
    };
    // The field names must match those in the column list above. The percentage in revenue is left
    // without a mask.
    for (const char *field : {"basic", "allowance", "overtime", "deduct1", "deduct2", "money"})
        descriptor.displayMasks.append({QLatin1String(field), QStringLiteral("#,###0.00")});
    // Limits sorting to these three titles; an empty list would make every column sortable.
    descriptor.sortable = {QStringLiteral("ondate"), QStringLiteral("Name"), QStringLiteral("money")};
    // The always-true condition lets every filter part start with " and". With only the state box
    // ticked, the text goes on as "where 1=1 and status=" and the chosen state; without "where
    // 1=1" that would not be valid SQL.
    descriptor.queryStatement = QStringLiteral("select * from t_pay where 1=1");
    descriptor.allStatement = QStringLiteral("select * from t_pay order by id desc");
    // Unlike the statement for "All", this one has no order clause, since it is the base for
    // sorting by a clicked title.
    descriptor.sortStatement = QStringLiteral("select * from t_pay");
    // For a Staff list the choices come from T_user, so the items and the initial text stay empty.
    // The state list brings its own items and starts on one of them.
    descriptor.lists = {
        {QStringLiteral("CheckBox34"),
         QStringLiteral("Name"),
         QStringLiteral("DBLookupComboBox26"),
         PageListFilter::Source::Staff,
         QStringLiteral("name"),
         {},
         {},
         [page] { page->CheckBox34Click(); }},
        {QStringLiteral("CheckBox33"),
         QStringLiteral("Sate"),
         QStringLiteral("ComboBox12"),
         PageListFilter::Source::Items,
         QStringLiteral("status"),
         {QStringLiteral("Has been paid"), QStringLiteral("Request approval"), QStringLiteral("Signed")},
         QStringLiteral("Request approval"),
         [page] { page->CheckBox33Click(); }},
    };
    records_ui::PageTextFilter number;
    number.edit = QStringLiteral("Edit19");
    number.caption = QStringLiteral("No. staff");
    number.column = QStringLiteral("no");
    // Compares the whole staff number. With the default pattern match, 12 would also find 112 and
    // 121.
    number.equals = true;
    descriptor.texts = {number};
    records_ui::PageDateRange dates;
    dates.fromCheck = QStringLiteral("PayFromCheck");
    dates.fromPicker = QStringLiteral("DateTimePicker12");
    dates.toCheck = QStringLiteral("PayToCheck");
    dates.toPicker = QStringLiteral("DateTimePicker11");
    // Replaces the default column "date", which is not what t_pay's date field is called here. As
    // "like" stays false, the ticked pickers bound a range of this column.
    dates.column = QStringLiteral("ondate");
    descriptor.dates = dates;
    // The entries are name, caption, handler and an optional tool tip. The tool tip is given to
    // the three buttons that lead to sending or approval.
    descriptor.buttons = {
        {QStringLiteral("Button347"), QStringLiteral("Wages"), [page] { page->Button347Click(); }},
        {QStringLiteral("Button2"), QStringLiteral("Edit / View"), [page] { page->Button2Click(); }},
        {QStringLiteral("Button353"), QStringLiteral("Delete"), [page] { page->Button353Click(); }},
        {QStringLiteral("Button352"), QStringLiteral("Clear"), [page] { page->Button352Click(); }},
        {QStringLiteral("Button355"), QStringLiteral("Print Report"), [page] { page->Button355Click(); }},
        {QStringLiteral("Button356"), QStringLiteral("Request approval"), [page] { page->Button356Click(); }, ThisMonth},
        {QStringLiteral("Button364"), QStringLiteral("Sign"), [page] { page->Button364Click(); }, ThisMonth},
        {QStringLiteral("Button350"), QStringLiteral("Send to"), [page] { page->Button350Click(); }, ThisMonth},
        {QStringLiteral("Button351"), QStringLiteral("View the queue"), [page] { page->Button351Click(); }},
        {QStringLiteral("Button348"), QStringLiteral("Query"), [page] { page->Button348Click(); }},
        {QStringLiteral("Button349"), QStringLiteral("All"), [page] { page->Button349Click(); }},
    };
    descriptor.doubleClick = [page] { page->DBGridEh7DblClick(); };
    descriptor.report = RepPay();
    // Creates a new dialog for each use and captures nothing, because the data module is read
    // through its global when the dialog is opened.
    descriptor.dialog = [](QWidget *parent) { return new TfrmPay(DataM->TPayDS, parent); };
    return descriptor;
}

// Describe receives the address of a page whose base is not built yet, which is fine only as long
// as it merely stores it.
SalaryPage::SalaryPage(TmainFrm &frame) : RecordPage(frame, Describe(this))
{
    salaryPage = this;
}

SalaryPage::~SalaryPage()
{
    // If a second page has been created meanwhile, the global points to that one, and destroying
    // the older page must not clear it.
    if (salaryPage == this)
        salaryPage = nullptr;
}

// Opens the panel for both tabs: OpenPage takes care of this page's query, and the wage
// information query is opened here only when it is not active already. Each query reports its own
// failure, so the message can appear twice when the database cannot be reached.
void SalaryPage::Image53Click()
{
    OpenPage();
    // The wage information tab's query opens with the page.
    if (!DataM->TPayInfoQuery.Active() && !DataM->TPayInfoQuery.Open())
        ui::message(&frame(), QStringLiteral("Database connection failure!"));
}

// No preset values are passed, so the appended row gets none from here.
void SalaryPage::Button347Click()
{
    NewRecord(TfrmPay::WagesCaption());
}

void SalaryPage::Button2Click()
{
    EditCurrent();
}

void SalaryPage::DBGridEh7DblClick()
{
    EditCurrent();
}

// The descriptor leaves deleteAsks false, so the selected rows go only after the password prompt,
// not a plain question.
void SalaryPage::Button353Click()
{
    DeleteSelected();
}

// Empties the whole table, including rows the current filter hides.
void SalaryPage::Button352Click()
{
    ClearAll();
}

void SalaryPage::Button355Click()
{
    PrintReport();
}

// Differs from RecordPage::RequestApproval, which marks the current row: no row is passed here,
// and the update goes through the connection, with the checker and the addresses taken from the
// chooser. Cancelling the chooser skips the update, but the send thread is started all the same.
void SalaryPage::Button356Click()
{
    if (const auto choice = records_ui::ChooseRecipients(&frame()))
        records::RequestApprovalOfUnpaid(DataM->ADOConnection1, records_ui::CheckerOf(*choice),
                                         records::RecipientList(choice->ips));
    StartSendTPayThread();
}

// Follows the same course as the approval request, passing the signer's identity in place of a
// chosen checker. The thread is started after the update, and also when nothing was chosen.
void SalaryPage::Button364Click()
{
    if (const auto choice = records_ui::ChooseRecipients(&frame()))
        records::SignPendingApprovals(DataM->ADOConnection1, SignerIdentity, records::RecipientList(choice->ips));
    StartSendTPayThread();
}

// Acts on the current row only, in contrast to the approval and signing handlers above.
void SalaryPage::Button350Click()
{
    SendTo();
}

void SalaryPage::Button351Click()
{
    ViewQueue();
}

void SalaryPage::Button348Click()
{
    RunQuery();
}

void SalaryPage::Button349Click()
{
    ShowAll();
}

// The name passed must equal the checkBox entry in Describe, since it is how the page finds the
// list to enable or disable.
void SalaryPage::CheckBox34Click()
{
    EnableFilterList(QStringLiteral("CheckBox34"));
}

void SalaryPage::CheckBox33Click()
{
    EnableFilterList(QStringLiteral("CheckBox33"));
}

// Builds the report of the pay settings with three separate sums, for base salary, allowance and
// premium, and a row count. The premium is the Deduct field, captioned the same way in the grid.
records_ui::ReportDescriptor WageInfoPage::RepPayInfo()
{
    using records_ui::ReportSummary;
    records_ui::ReportDescriptor descriptor;
    descriptor.name = QStringLiteral("RepPayInfo");
    descriptor.title = QStringLiteral("Wage information");
    descriptor.fixedTitle = true;
    const QString amount = QStringLiteral("#,##0");
    descriptor.columns = {
        {QStringLiteral("No. staff"), QStringLiteral("NO"), {}, 3},
        {QStringLiteral("Department"), QStringLiteral("DEPARTMENT"), {}, 3},
        {QStringLiteral("Name"), QStringLiteral("NAME"), {}, 3},
        {QStringLiteral("Bank Account"), QStringLiteral("ACCOUNT"), {}, 4},
        {QStringLiteral("Wage level"), QStringLiteral("LEVEL"), {}, 2},
        {QStringLiteral("Basic"), QStringLiteral("BASIC"), amount, 3},
        {QStringLiteral("Allowance"), QStringLiteral("ALLOWANCE"), amount, 3},
        {QStringLiteral("Premium"), QStringLiteral("DEDUCT"), amount, 3},
    };
    const QString total = QStringLiteral("#,###,##0");
    descriptor.summaries = {
        {QStringLiteral("Total base salary:"),
         ReportSummary::Kind::Sum,
         QStringLiteral("Basic"),
         QStringLiteral("sumbasic"),
         {},
         total},
        {QStringLiteral("Total allowance:"),
         ReportSummary::Kind::Sum,
         QStringLiteral("Allowance"),
         QStringLiteral("sumallowance"),
         {},
         total},
        {QStringLiteral("Total Premium:"),
         ReportSummary::Kind::Sum,
         QStringLiteral("Deduct"),
         QStringLiteral("sumdeduct"),
         {},
         total},
        {QStringLiteral("Count:"), ReportSummary::Kind::Count, {}, {}, {}, {}},
    };
    return descriptor;
}

// Has the same shape as the salary page's descriptor and the same restriction on using the
// pointer. It sets no date range, so this tab gets no date pickers, and no button has a tool tip.
records_ui::PageDescriptor WageInfoPage::Describe(WageInfoPage *page)
{
    using records_ui::PageListFilter;
    records_ui::PageDescriptor descriptor;
    descriptor.panel = Salary;
    descriptor.tab = QStringLiteral("Wage information");
    descriptor.tabName = QStringLiteral("TabSheet12");
    descriptor.title = QStringLiteral("Salary");
    descriptor.type = &records::PayInfoType();
    descriptor.query = &DataM->TPayInfoQuery;
    descriptor.source = &DataM->TPayInfoDS;
    descriptor.grid = QStringLiteral("DBGridEh8");
    descriptor.columns = {
        {QStringLiteral("NO"), QStringLiteral("No. staff")},
        {QStringLiteral("Department"), QStringLiteral("Department")},
        {QStringLiteral("Name"), QStringLiteral("Name")},
        {QStringLiteral("Account"), QStringLiteral("Bank Account")},
        {QStringLiteral("Level"), QStringLiteral("Wage level")},
        {QStringLiteral("Basic"), QStringLiteral("Basic wages")},
        {QStringLiteral("Allowance"), QStringLiteral("Allowance")},
        {QStringLiteral("Deduct"), QStringLiteral("Premium")},
    };
    descriptor.sortable = {QStringLiteral("NO"), QStringLiteral("Name")};
    // A ticked name adds " and name=" and a filled-in staff number adds " and NO=". With neither,
    // the condition 1=1 lets every row through, and the default ordering by id follows.
    descriptor.queryStatement = QStringLiteral("select * from t_payinfo where 1=1");
    descriptor.allStatement = QStringLiteral("select * from t_payinfo order by id desc");
    descriptor.sortStatement = QStringLiteral("select * from t_payinfo");
    descriptor.lists = {
        {QStringLiteral("CheckBox37"),
         QStringLiteral("Name"),
         QStringLiteral("DBLookupComboBox27"),
         PageListFilter::Source::Staff,
         QStringLiteral("name"),
         {},
         {},
         [page] { page->CheckBox37Click(); }},
    };
    records_ui::PageTextFilter number;
    number.edit = QStringLiteral("Edit20");
    number.caption = QStringLiteral("No. staff");
    number.column = QStringLiteral("NO");
    // Matches the staff number exactly, as on the wage records tab.
    number.equals = true;
    descriptor.texts = {number};
    descriptor.buttons = {
        {QStringLiteral("Button359"), QStringLiteral("Register"), [page] { page->Button359Click(); }},
        {QStringLiteral("Button360"), QStringLiteral("Edit / View"), [page] { page->Button360Click(); }},
        {QStringLiteral("Button361"), QStringLiteral("Delete"), [page] { page->Button361Click(); }},
        {QStringLiteral("Button362"), QStringLiteral("Clear"), [page] { page->Button362Click(); }},
        {QStringLiteral("Button357"), QStringLiteral("Query"), [page] { page->Button357Click(); }},
        {QStringLiteral("Button358"), QStringLiteral("All"), [page] { page->Button358Click(); }},
        {QStringLiteral("Button363"), QStringLiteral("Print Report"), [page] { page->Button363Click(); }},
    };
    descriptor.doubleClick = [page] { page->DBGridEh8DblClick(); };
    descriptor.report = RepPayInfo();
    descriptor.dialog = [](QWidget *parent) { return new TfrmPayInfo(DataM->TPayInfoDS, parent); };
    return descriptor;
}

WageInfoPage::WageInfoPage(TmainFrm &frame) : RecordPage(frame, Describe(this))
{
    wageInfoPage = this;
}

// Clears the global only while it still refers to this page, so a newer page stays reachable.
WageInfoPage::~WageInfoPage()
{
    if (wageInfoPage == this)
        wageInfoPage = nullptr;
}

// The row is appended to t_payinfo's page query and edited in the dialog created by the
// descriptor.
void WageInfoPage::Button359Click()
{
    NewRecord(TfrmPayInfo::RegisterCaption());
}

void WageInfoPage::Button360Click()
{
    EditCurrent();
}

void WageInfoPage::DBGridEh8DblClick()
{
    EditCurrent();
}

void WageInfoPage::Button361Click()
{
    DeleteSelected();
}

// Removes every row of the pay settings table, whatever the filter shows, after the password
// prompt.
void WageInfoPage::Button362Click()
{
    ClearAll();
}

void WageInfoPage::Button357Click()
{
    RunQuery();
}

void WageInfoPage::Button358Click()
{
    ShowAll();
}

// Prints what the last statement selected, so a filtered grid gives totals for the filtered rows
// only.
void WageInfoPage::Button363Click()
{
    PrintReport();
}

void WageInfoPage::CheckBox37Click()
{
    EnableFilterList(QStringLiteral("CheckBox37"));
}
