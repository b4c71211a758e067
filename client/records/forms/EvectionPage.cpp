/*
 * Describes the business travel page and its statistics as data, and leaves the work on records to
 * RecordPage. Describe joins the travel query, the filters, the buttons, the report and the edit
 * dialog into one descriptor, which the constructor gives to the base. Clicks come back through
 * the stored lambdas to small handlers, and each of these calls one base operation. Opening a row
 * by button or by double click ends in the same EditCurrent call. DataM must be ready before
 * construction, since the descriptor points at its query and source.
 */
#include "client/records/forms/EvectionPage.h"

#include "client/core/TDataM.h"
#include "client/records/Evection.h"
#include "client/records/forms/TfrmEvection.h"

EvectionPage *evectionPage = nullptr;

// Static and free of page state, so Describe can call it while the page is still under
// construction. Each call builds a fresh descriptor.
records_ui::ReportDescriptor EvectionPage::RepEvection()
{
    using records_ui::ReportSummary;
    records_ui::ReportDescriptor descriptor;
    descriptor.name = QStringLiteral("RepEvection");
    descriptor.title = QStringLiteral(" Travel statistics");
    // These names refer to the columns that Describe lists in lower case for the grid. The order
    // differs too: the report starts with the date, the grid with the department.
    descriptor.columns = {
        {QStringLiteral("Date"), QStringLiteral("DATE"), {}, 3},
        {QStringLiteral("Days"), QStringLiteral("DAYS"), {}, 2},
        {QStringLiteral("Department"), QStringLiteral("DEPARTMENT"), {}, 3},
        {QStringLiteral("Full Name"), QStringLiteral("NAME"), {}, 3},
        {QStringLiteral("State"), QStringLiteral("STATE"), {}, 4},
        {QStringLiteral("Sign"), QStringLiteral("CHECKED"), {}, 5},
    };
    // The first figure counts rows and the second adds up the days column, whatever the alias
    // Countday suggests. Three trips of 2, 1 and 4 days give 3 travels and 7 business days.
    // Neither figure carries a condition of its own, so the state of a trip makes no difference at
    // this point.
    descriptor.summaries = {
        {QStringLiteral("Travels:"), ReportSummary::Kind::Count, {}, {}, {}, {}},
        {QStringLiteral("Business days:"),
         ReportSummary::Kind::Sum,
         QStringLiteral("days"),
         QStringLiteral("Countday"),
         {},
         {}},
    };
    return descriptor;
}

// The page pointer is captured by the lambdas and not used before one of them runs. That matters
// because the base class does not exist yet when this function is called.
records_ui::PageDescriptor EvectionPage::Describe(EvectionPage *page)
{
    using records_ui::PageListFilter;
    records_ui::PageDescriptor descriptor;
    descriptor.panel = QStringLiteral("Panel20");
    descriptor.title = QStringLiteral("Business Travel");
    descriptor.type = &records::EvectionType();
    descriptor.query = &DataM->TEvectionQuery;
    descriptor.source = &DataM->TEvectionDS;
    descriptor.grid = QStringLiteral("DBGrid19");
    descriptor.columns = {
        {QStringLiteral("department"), QStringLiteral("Department")},
        {QStringLiteral("name"), QStringLiteral("Name")},
        {QStringLiteral("date"), QStringLiteral("Travel Date")},
        {QStringLiteral("days"), QStringLiteral("Days")},
        {QStringLiteral("checked"), QStringLiteral("Sign")},
        {QStringLiteral("state"), QStringLiteral("State")},
    };
    // Kept open for further conditions by the always true 1=1; a state filter, for example, can
    // follow as another "and" term.
    descriptor.queryStatement = QStringLiteral("select * from t_evection where 1=1");
    // No row limit is set, so this statement returns the whole table, highest id first.
    descriptor.allStatement = QStringLiteral("select * from t_evection order by id desc");
    // Each entry ties a tick box to its list, a column and a handler. The first string is also the
    // key that the handler gives to EnableFilterList, so the two must be changed together. The two
    // state words are values for the state column and have to be spelled as the records store
    // them.
    descriptor.lists = {
        {QStringLiteral("CheckBox15"),
         QStringLiteral("Department"),
         QStringLiteral("EvectionDepartmentList"),
         PageListFilter::Source::Departments,
         QStringLiteral("department"),
         {},
         {},
         [page] { page->CheckBox15Click(); }},
        {QStringLiteral("CheckBox5"),
         QStringLiteral("Name"),
         QStringLiteral("EvectionNameList"),
         PageListFilter::Source::Staff,
         QStringLiteral("name"),
         {},
         {},
         [page] { page->CheckBox5Click(); }},
        {QStringLiteral("CheckBox16"),
         QStringLiteral("State"),
         QStringLiteral("EvectionStateList"),
         PageListFilter::Source::Items,
         QStringLiteral("state"),
         {QStringLiteral("Signed"), QStringLiteral("Request approval")},
         QStringLiteral("Request approval"),
         [page] { page->CheckBox16Click(); }},
    };
    // The column is left at its default, which the finance page has to override because its date
    // column has another name.
    records_ui::PageDateRange dates;
    dates.fromCheck = QStringLiteral("EvectionFromCheck");
    dates.fromPicker = QStringLiteral("EvectionFromDate");
    dates.toCheck = QStringLiteral("EvectionToCheck");
    dates.toPicker = QStringLiteral("EvectionToDate");
    descriptor.dates = dates;
    descriptor.buttons = {
        {QStringLiteral("Button166"), QStringLiteral("Add"), [page] { page->Button166Click(); }},
        {QStringLiteral("EvectionEditView"), QStringLiteral("Edit / View"), [page] { page->EditViewClick(); }},
        {QStringLiteral("Button168"), QStringLiteral("Query"), [page] { page->Button168Click(); }},
        {QStringLiteral("Button169"), QStringLiteral("All"), [page] { page->Button169Click(); }},
        {QStringLiteral("Button280"), QStringLiteral("Send to"), [page] { page->Button280Click(); }},
        {QStringLiteral("Button276"), QStringLiteral("Delete"), [page] { page->Button276Click(); }},
        {QStringLiteral("Button278"), QStringLiteral("Clear"), [page] { page->Button278Click(); }},
        {QStringLiteral("Button281"), QStringLiteral("View the queue"), [page] { page->Button281Click(); }},
        {QStringLiteral("Button279"), QStringLiteral("Print Report"), [page] { page->Button279Click(); }},
    };
    descriptor.doubleClick = [page] { page->DBGrid19DblClick(); };
    descriptor.report = RepEvection();
    // Makes a new dialog on each call, bound to the same data source as the grid. The parent comes
    // from the caller and is handed on to the dialog.
    descriptor.dialog = [](QWidget *parent) { return new TfrmEvection(DataM->TEvectionDS, parent); };
    return descriptor;
}

// The descriptor is complete before the base constructor starts, and evectionPage is assigned
// after it ends. If the base constructor threw, the global would keep its earlier value.
EvectionPage::EvectionPage(TmainFrm &frame) : RecordPage(frame, Describe(this))
{
    evectionPage = this;
}

EvectionPage::~EvectionPage()
{
    // Clears the global just when it still names this object, so destroying an older page does not
    // cut off a newer one.
    if (evectionPage == this)
        evectionPage = nullptr;
}

void EvectionPage::Image31Click()
{
    OpenPage();
}

void EvectionPage::Button166Click()
{
    // Starts from the application caption with no preset fields, whereas the expense page passes a
    // kind for its new records.
    NewRecord(TfrmEvection::ApplyCaption());
}

void EvectionPage::DBGrid19DblClick()
{
    EditCurrent();
}

void EvectionPage::EditViewClick()
{
    EditCurrent();
}

void EvectionPage::CheckBox15Click()
{
    // The string has to be the tick box name from the lists in Describe; a name that differs would
    // no longer refer to this filter.
    EnableFilterList(QStringLiteral("CheckBox15"));
}

void EvectionPage::CheckBox5Click()
{
    EnableFilterList(QStringLiteral("CheckBox5"));
}

void EvectionPage::CheckBox16Click()
{
    EnableFilterList(QStringLiteral("CheckBox16"));
}

void EvectionPage::Button168Click()
{
    RunQuery();
}

void EvectionPage::Button169Click()
{
    ShowAll();
}

void EvectionPage::Button280Click()
{
    SendTo();
}

void EvectionPage::Button276Click()
{
    DeleteSelected();
}

void EvectionPage::Button278Click()
{
    ClearAll();
}

void EvectionPage::Button281Click()
{
    ViewQueue();
}

void EvectionPage::Button279Click()
{
    PrintReport();
}
