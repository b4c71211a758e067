/*
 * Describes the overtime and leave page to the generic RecordPage and forwards its clicks there.
 * Describe() supplies the statements, columns, filters, buttons and dialog, and the constructor
 * passes the result to the base class, which does the work behind the handlers. Overtime and leave
 * share one table and differ in the kind column: the two "new" buttons preset it, and the report's
 * totals are split by it.
 */
#include "client/records/forms/LeavePage.h"

#include "client/core/TDataM.h"
#include "client/records/Leave.h"
#include "client/records/forms/TfrmLeave.h"

LeavePage *leavePage = nullptr;

// Depends on no page object, so Describe() can call it while the page is still under construction.
records_ui::ReportDescriptor LeavePage::RepLeave()
{
    using records_ui::ReportSummary;
    records_ui::ReportDescriptor descriptor;
    descriptor.name = QStringLiteral("RepLeave");
    descriptor.title = QStringLiteral(" Overtime / leave statistics");
    descriptor.columns = {
        {QStringLiteral("Date"), QStringLiteral("DATE"), {}, 3},
        {QStringLiteral("Type"), QStringLiteral("KIND"), {}, 3},
        {QStringLiteral("Department"), QStringLiteral("DEPARTMENT"), {}, 3},
        {QStringLiteral("Full Name"), QStringLiteral("NAME"), {}, 3},
        {QStringLiteral("Days"), QStringLiteral("DAYS"), {}, 2},
        {QStringLiteral("Start Time"), QStringLiteral("STARTDATE"), {}, 3},
        {QStringLiteral("End Time"), QStringLiteral("ENDDATE"), {}, 3},
        {QStringLiteral("State"), QStringLiteral("STATE"), {}, 4},
        {QStringLiteral("Sign"), QStringLiteral("CHECKED"), {}, 5},
    };
    // These conditions must match the kind values that Button160Click and Button269Click preset,
    // or new records would be missing from the totals. With two overtime rows of 2 and 1 days and
    // one leave row of 3 days, the four summaries give 2, 3, 1 and 3.
    const QString overtime = QStringLiteral("kind='Overtime'");
    const QString leave = QStringLiteral("kind='Leave'");
    const QString days = QStringLiteral("days");
    const QString alias = QStringLiteral("Countday");
    descriptor.summaries = {
        {QStringLiteral("Overtime:"), ReportSummary::Kind::Count, {}, {}, overtime, {}},
        {QStringLiteral("Overtime Days:"), ReportSummary::Kind::Sum, days, alias, overtime, {}},
        {QStringLiteral("Leave:"), ReportSummary::Kind::Count, {}, {}, leave, {}},
        {QStringLiteral("Leave Days:"), ReportSummary::Kind::Sum, days, alias, leave, {}},
    };
    return descriptor;
}

// Runs in the constructor's initialiser list, before the base class exists. The page pointer may
// therefore only be stored in the lambdas here; calling a member through it at this point would be
// undefined. DataM must already be set, because the addresses of its query and data source are
// taken.
records_ui::PageDescriptor LeavePage::Describe(LeavePage *page)
{
    using records_ui::PageListFilter;
    records_ui::PageDescriptor descriptor;
    descriptor.panel = QStringLiteral("Panel19");
    descriptor.title = QStringLiteral("Overtime / Leave");
    descriptor.type = &records::LeaveType();
    descriptor.query = &DataM->TLeaveQuery;
    descriptor.source = &DataM->TLeaveDS;
    descriptor.grid = QStringLiteral("DBGrid18");
    descriptor.columns = {
        {QStringLiteral("department"), QStringLiteral("Department")},
        {QStringLiteral("name"), QStringLiteral("Name")},
        {QStringLiteral("kind"), QStringLiteral("Kind")},
        {QStringLiteral("date"), QStringLiteral("Date")},
        {QStringLiteral("startdate"), QStringLiteral("From")},
        {QStringLiteral("enddate"), QStringLiteral("To")},
        {QStringLiteral("days"), QStringLiteral("Days")},
        {QStringLiteral("checked"), QStringLiteral("Sign")},
        {QStringLiteral("state"), QStringLiteral("State")},
    };
    // The condition 1=1 is true for every row and lets filters follow as further "and" conditions.
    // The cap of 100 holds for all three statements: with 150 records, "All" gives the 100 with
    // the highest ids. The sort statement has no order clause, which leaves room for one.
    descriptor.queryStatement = QStringLiteral("select top 100 * from t_leave where 1=1");
    descriptor.allStatement = QStringLiteral("select top 100 * from t_leave order by id desc");
    descriptor.sortStatement = QStringLiteral("select top 100 * from t_leave");
    // The first string of each filter is the name its click handler passes to EnableFilterList, so
    // the two must be changed together. The departments and staff lists name a source and leave
    // the items empty, while the state list brings its own two, which have to equal the texts
    // stored in the state column.
    descriptor.lists = {
        {QStringLiteral("CheckBox9"),
         QStringLiteral("Department"),
         QStringLiteral("LeaveDepartmentList"),
         PageListFilter::Source::Departments,
         QStringLiteral("department"),
         {},
         {},
         [page] { page->CheckBox9Click(); }},
        {QStringLiteral("CheckBox10"),
         QStringLiteral("Name"),
         QStringLiteral("LeaveNameList"),
         PageListFilter::Source::Staff,
         QStringLiteral("name"),
         {},
         {},
         [page] { page->CheckBox10Click(); }},
        {QStringLiteral("CheckBox11"),
         QStringLiteral("State"),
         QStringLiteral("LeaveStateList"),
         PageListFilter::Source::Items,
         QStringLiteral("state"),
         {QStringLiteral("Signed"), QStringLiteral("Request approval")},
         QStringLiteral("Request approval"),
         [page] { page->CheckBox11Click(); }},
    };
    // No column is set, so the default of PageDateRange applies, unlike on the staff page, which
    // names indate.
    records_ui::PageDateRange dates;
    dates.fromCheck = QStringLiteral("LeaveFromCheck");
    dates.fromPicker = QStringLiteral("LeaveFromDate");
    dates.toCheck = QStringLiteral("LeaveToCheck");
    dates.toPicker = QStringLiteral("LeaveToDate");
    descriptor.dates = dates;
    descriptor.buttons = {
        {QStringLiteral("Button160"), QStringLiteral("Overtime"), [page] { page->Button160Click(); }},
        {QStringLiteral("Button269"), QStringLiteral("Leave"), [page] { page->Button269Click(); }},
        {QStringLiteral("Button274"), QStringLiteral("Edit / View"), [page] { page->Button274Click(); }},
        {QStringLiteral("Button162"), QStringLiteral("Query"), [page] { page->Button162Click(); }},
        {QStringLiteral("Button163"), QStringLiteral("All"), [page] { page->Button163Click(); }},
        {QStringLiteral("Button275"), QStringLiteral("Send to"), [page] { page->Button275Click(); }},
        {QStringLiteral("Button271"), QStringLiteral("Delete"), [page] { page->Button271Click(); }},
        {QStringLiteral("Button270"), QStringLiteral("Clear"), [page] { page->Button270Click(); }},
        {QStringLiteral("Button272"), QStringLiteral("View the queue"), [page] { page->Button272Click(); }},
        {QStringLiteral("Button55"), QStringLiteral("Print Report"), [page] { page->Button55Click(); }},
    };
    descriptor.doubleClick = [page] { page->DBGrid18DblClick(); };
    descriptor.report = RepLeave();
    // The dialog works on the same data source as the grid, so it follows the grid's current
    // record.
    descriptor.dialog = [](QWidget *parent) { return new TfrmLeave(DataM->TLeaveDS, parent); };
    return descriptor;
}

// leavePage is set after the base class is built, so code that runs during that construction does
// not yet find this page through it.
LeavePage::LeavePage(TmainFrm &frame) : RecordPage(frame, Describe(this))
{
    leavePage = this;
}

LeavePage::~LeavePage()
{
    // The test keeps a newer page registered: if another LeavePage has taken over the pointer,
    // destroying this one must not clear it.
    if (leavePage == this)
        leavePage = nullptr;
}

void LeavePage::Image30Click()
{
    // Also runs when Panel19 is opened by name, since InstallRecords registers this handler as the
    // panel's opener.
    OpenPage();
}

void LeavePage::Button160Click()
{
    // The kind is fixed here before the dialog opens; the caption is the same for overtime and
    // leave.
    NewRecord(TfrmLeave::ApplyCaption(), {{QStringLiteral("kind"), QStringLiteral("Overtime")}});
}

void LeavePage::Button269Click()
{
    NewRecord(TfrmLeave::ApplyCaption(), {{QStringLiteral("kind"), QStringLiteral("Leave")}});
}

void LeavePage::DBGrid18DblClick()
{
    EditCurrent();
}

void LeavePage::Button274Click()
{
    EditCurrent();
}

void LeavePage::CheckBox9Click()
{
    // The name is a key into the lists of Describe(); the same holds for the two handlers below.
    EnableFilterList(QStringLiteral("CheckBox9"));
}

void LeavePage::CheckBox10Click()
{
    EnableFilterList(QStringLiteral("CheckBox10"));
}

void LeavePage::CheckBox11Click()
{
    EnableFilterList(QStringLiteral("CheckBox11"));
}

void LeavePage::Button162Click()
{
    RunQuery();
}

void LeavePage::Button163Click()
{
    ShowAll();
}

void LeavePage::Button275Click()
{
    SendTo();
}

void LeavePage::Button271Click()
{
    DeleteSelected();
}

void LeavePage::Button270Click()
{
    ClearAll();
}

void LeavePage::Button272Click()
{
    ViewQueue();
}

void LeavePage::Button55Click()
{
    // Takes no argument because the report was placed in the descriptor by Describe().
    PrintReport();
}
