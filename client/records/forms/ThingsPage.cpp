/*
 * Builds the office supplies page out of two record pages on one panel, one for requisitions and
 * one for purchases. Each is set up by a descriptor that names its query, grid columns, filters,
 * buttons, report and edit dialog. A click runs a lambda from the descriptor, which calls the
 * matching method here, which in turn forwards to the record page of its tab. DataM must exist
 * before the page is made, because the descriptors take the addresses of its queries and data
 * sources.
 */
#include "client/records/forms/ThingsPage.h"

#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/records/Things.h"
#include "client/records/forms/TfrmThings.h"

#include <QTabWidget>

ThingsPage *thingsPage = nullptr;

namespace {

// Both descriptors use this panel name, and tabs() derives the name of the tab widget from it, so
// the three have to agree.
const QString Panel = QStringLiteral("Panel37");
const QString Title = QStringLiteral("Office supplies");

}  // namespace

// Describes the printed list of purchases. Its columns carry the same field names as the grid in
// describeThings, differing only in letter case.
records_ui::ReportDescriptor ThingsPage::RepThing()
{
    using records_ui::ReportSummary;
    records_ui::ReportDescriptor descriptor;
    descriptor.name = QStringLiteral("RepThing");
    descriptor.title = QStringLiteral(" Procurement of office supplies");
    descriptor.columns = {
        {QStringLiteral("Date"), QStringLiteral("Date"), {}, 3},
        {QStringLiteral("Supplies Name"), QStringLiteral("Title"), {}, 4},
        {QStringLiteral("Department"), QStringLiteral("DEPARTMENT"), {}, 3},
        {QStringLiteral("Purchaser"), QStringLiteral("NAME"), {}, 3},
        {QStringLiteral("Price($)"), QStringLiteral("Price"), {}, 2},
        {QStringLiteral("Quantity"), QStringLiteral("Count"), {}, 2},
        {QStringLiteral("Surplus"), QStringLiteral("Remain"), {}, 2},
        {QStringLiteral("State"), QStringLiteral("STATE"), {}, 3},
    };
    // The first summary counts purchases and needs no expression. The second adds up price times
    // quantity: 3 pieces at 2.50 and 2 at 10.00 give 7.50 + 20.00 = 27.50. The brackets make
    // `count` a column name instead of the SQL function. The surplus plays no part in the total.
    descriptor.summaries = {
        {QStringLiteral("Procurements:"), ReportSummary::Kind::Count, {}, {}, {}, {}},
        {QStringLiteral("Total amount:"),
         ReportSummary::Kind::Sum,
         QStringLiteral("price*[count]"),
         QStringLiteral("sumMoney"),
         {},
         {}},
    };
    return descriptor;
}

// Describes the printed list of requisitions. The state, though shown in the grid, is not a column
// here, and the one summary is a count, as this table's columns hold no amounts.
records_ui::ReportDescriptor ThingsPage::RepUseThing()
{
    using records_ui::ReportSummary;
    records_ui::ReportDescriptor descriptor;
    descriptor.name = QStringLiteral("RepUseThing");
    descriptor.title = QStringLiteral(" Use office supplies");
    descriptor.columns = {
        {QStringLiteral("Use Date"), QStringLiteral("Date"), {}, 3},
        {QStringLiteral("Supplies Name"), QStringLiteral("Title"), {}, 4},
        {QStringLiteral("Department"), QStringLiteral("Department"), {}, 3},
        {QStringLiteral("User"), QStringLiteral("Name"), {}, 3},
    };
    descriptor.summaries = {{QStringLiteral("Total:"), ReportSummary::Kind::Count, {}, {}, {}, {}}};
    return descriptor;
}

// Runs inside the constructor while useThings_ is still null. That works because the lambdas only
// capture `this` and do not reach the record page until the user clicks.
records_ui::PageDescriptor ThingsPage::describeUseThings()
{
    using records_ui::PageListFilter;
    records_ui::PageDescriptor descriptor;
    descriptor.panel = Panel;
    descriptor.title = Title;
    descriptor.tab = QStringLiteral("Use office supplies");
    descriptor.tabName = QStringLiteral("UseThingsPage");
    descriptor.type = &records::UseThingsType();
    descriptor.query = &DataM->TuseThingsQuery;
    descriptor.source = &DataM->TuseThingsDS;
    descriptor.grid = QStringLiteral("DBGridEh2");
    descriptor.columns = {
        {QStringLiteral("date"), QStringLiteral("Use Date")},
        {QStringLiteral("department"), QStringLiteral("Department")},
        {QStringLiteral("name"), QStringLiteral("User")},
        {QStringLiteral("title"), QStringLiteral("Supplies Name")},
        {QStringLiteral("state"), QStringLiteral("State")},
    };
    // `where 1=1` keeps every row but leaves a where clause open, so filter conditions can be
    // appended with `and` without checking which one comes first. The statement for all rows needs
    // no such clause and puts the highest id first.
    descriptor.queryStatement = QStringLiteral("select * from t_use_things where 1=1");
    descriptor.allStatement = QStringLiteral("select * from t_use_things order by id desc");
    // Each check box name is repeated in its click method, which passes it to EnableFilterList;
    // rename both together. Departments and staff come from their Source, so their item lists are
    // empty, while the state filter brings its own two entries.
    descriptor.lists = {
        {QStringLiteral("CheckBox26"),
         QStringLiteral("Department"),
         QStringLiteral("UseThingsDepartmentList"),
         PageListFilter::Source::Departments,
         QStringLiteral("department"),
         {},
         {},
         [this] { CheckBox26Click(); }},
        {QStringLiteral("CheckBox27"),
         QStringLiteral("Name"),
         QStringLiteral("UseThingsNameList"),
         PageListFilter::Source::Staff,
         QStringLiteral("name"),
         {},
         {},
         [this] { CheckBox27Click(); }},
        {QStringLiteral("CheckBox25"),
         QStringLiteral("State"),
         QStringLiteral("UseThingsStateList"),
         PageListFilter::Source::Items,
         QStringLiteral("state"),
         {QStringLiteral("Apply"), QStringLiteral("Has been received")},
         QStringLiteral("Apply"),
         [this] { CheckBox25Click(); }},
    };
    records_ui::PageDateRange dates;
    dates.fromCheck = QStringLiteral("UseThingsFromCheck");
    dates.fromPicker = QStringLiteral("UseThingsFromDate");
    dates.toCheck = QStringLiteral("UseThingsToCheck");
    dates.toPicker = QStringLiteral("UseThingsToDate");
    descriptor.dates = dates;
    descriptor.buttons = {
        {QStringLiteral("Button192"), QStringLiteral("Use Supplies"), [this] { Button192Click(); }},
        {QStringLiteral("Button310"), QStringLiteral("View / Edit"), [this] { Button310Click(); }},
        {QStringLiteral("Button303"), QStringLiteral("Query"), [this] { Button303Click(); }},
        {QStringLiteral("Button304"), QStringLiteral("All"), [this] { Button304Click(); }},
        {QStringLiteral("Button306"), QStringLiteral("Send to"), [this] { Button306Click(); }},
        {QStringLiteral("Button309"), QStringLiteral("Delete"), [this] { Button309Click(); }},
        {QStringLiteral("Button308"), QStringLiteral("All clear"), [this] { Button308Click(); }},
        {QStringLiteral("Button307"), QStringLiteral("View the queue"), [this] { Button307Click(); }},
        {QStringLiteral("Button305"), QStringLiteral("Print Report"), [this] { Button305Click(); }},
    };
    descriptor.doubleClick = [this] { DBGridEh2DblClick(); };
    descriptor.report = RepUseThing();
    // The dialog gets the same data source as descriptor.source, so it edits the row that is
    // current in the grid. Pointing one of them elsewhere would break that link.
    descriptor.dialog = [](QWidget *parent) { return new TfrmUseThings(DataM->TuseThingsDS, parent); };
    return descriptor;
}

// The purchase counterpart of describeUseThings, called from the constructor under the same
// conditions: things_ is still null, and the lambdas use it only on a click. It filters by a title
// text and dates instead of check box lists, and has no queue button.
records_ui::PageDescriptor ThingsPage::describeThings()
{
    records_ui::PageDescriptor descriptor;
    descriptor.panel = Panel;
    descriptor.title = Title;
    descriptor.tab = QStringLiteral("Procurement Registration");
    descriptor.tabName = QStringLiteral("ThingsRegisterPage");
    descriptor.type = &records::ThingsType();
    descriptor.query = &DataM->TthingsQuery;
    descriptor.source = &DataM->TthingsDS;
    descriptor.grid = QStringLiteral("DBGridEh3");
    descriptor.columns = {
        {QStringLiteral("date"), QStringLiteral("Purchasing date")},
        {QStringLiteral("title"), QStringLiteral("Supplies Name")},
        {QStringLiteral("department"), QStringLiteral("Department")},
        {QStringLiteral("name"), QStringLiteral("Purchaser")},
        {QStringLiteral("price"), QStringLiteral("Price($)")},
        {QStringLiteral("count"), QStringLiteral("Quantity")},
        {QStringLiteral("remain"), QStringLiteral("Surplus")},
        {QStringLiteral("state"), QStringLiteral("State")},
    };
    // An empty title box matches every purchase that has a title.
    descriptor.queryStatement = QStringLiteral("select * from t_things where title is not null");
    descriptor.allStatement = QStringLiteral("select * from t_things order by id desc");
    descriptor.texts = {{QStringLiteral("ThingsTitleEdit"), QStringLiteral("Title"), QStringLiteral("title"), {}}};
    records_ui::PageDateRange dates;
    dates.fromCheck = QStringLiteral("ThingsFromCheck");
    dates.fromPicker = QStringLiteral("ThingsFromDate");
    dates.toCheck = QStringLiteral("ThingsToCheck");
    dates.toPicker = QStringLiteral("ThingsToDate");
    descriptor.dates = dates;
    descriptor.buttons = {
        {QStringLiteral("Button311"), QStringLiteral("Procurement"), [this] { Button311Click(); }},
        {QStringLiteral("Button312"), QStringLiteral("Edit"), [this] { Button312Click(); }},
        {QStringLiteral("Button316"), QStringLiteral("Query"), [this] { Button316Click(); }},
        {QStringLiteral("Button317"), QStringLiteral("All"), [this] { Button317Click(); }},
        {QStringLiteral("Button318"), QStringLiteral("Send to"), [this] { Button318Click(); }},
        {QStringLiteral("Button313"), QStringLiteral("Delete"), [this] { Button313Click(); }},
        {QStringLiteral("Button314"), QStringLiteral("Clear"), [this] { Button314Click(); }},
        {QStringLiteral("Button315"), QStringLiteral("Print Report"), [this] { Button315Click(); }},
    };
    descriptor.doubleClick = [this] { DBGridEh3DblClick(); };
    descriptor.report = RepThing();
    // Uses the data source of descriptor.source, so the dialog and the grid share one current row.
    descriptor.dialog = [](QWidget *parent) { return new TfrmThings(DataM->TthingsDS, parent); };
    return descriptor;
}

ThingsPage::ThingsPage(TmainFrm &frame) : QObject(&frame), frame_(frame)
{
    setObjectName(QStringLiteral("ThingsPage"));
    useThings_ = new records_ui::RecordPage(frame, describeUseThings());
    things_ = new records_ui::RecordPage(frame, describeThings());
    // Set last, so code that goes through the global finds both record pages already made.
    thingsPage = this;
}

QTabWidget *ThingsPage::tabs() const
{
    // Looks for "Panel37Tabs" among the direct children of the panel only, so a widget of that
    // name nested deeper is not taken. The result is null if there is no such child.
    return frame_.makePage(Panel)->findChild<QTabWidget *>(Panel + QStringLiteral("Tabs"), Qt::FindDirectChildrenOnly);
}

ThingsPage::~ThingsPage()
{
    // Clears the global only if it still points here; otherwise destroying an older page would
    // wipe out the pointer to a newer one.
    if (thingsPage == this)
        thingsPage = nullptr;
}

// Opens the record pages of both tabs, not just the one in view.
void ThingsPage::Image54Click()
{
    useThings_->OpenPage();
    things_->OpenPage();
}

void ThingsPage::ResetDatePickers()
{
    useThings_->ResetDatePickers();
    things_->ResetDatePickers();
}

void ThingsPage::Button192Click()
{
    // The caption is what marks the row as new for TfrmUseThings; with any other caption the
    // dialog treats it as an existing requisition.
    useThings_->NewRecord(TfrmUseThings::NewCaption());
}

// A double-click does the same as "View / Edit", so a change to one belongs in the other too.
void ThingsPage::DBGridEh2DblClick()
{
    useThings_->EditCurrent();
}

void ThingsPage::Button310Click()
{
    useThings_->EditCurrent();
}

void ThingsPage::CheckBox26Click()
{
    // The name must be the one given in descriptor.lists, since it is the only thing that tells
    // EnableFilterList which filter is meant.
    useThings_->EnableFilterList(QStringLiteral("CheckBox26"));
}

void ThingsPage::CheckBox27Click()
{
    useThings_->EnableFilterList(QStringLiteral("CheckBox27"));
}

void ThingsPage::CheckBox25Click()
{
    useThings_->EnableFilterList(QStringLiteral("CheckBox25"));
}

void ThingsPage::Button303Click()
{
    useThings_->RunQuery();
}

void ThingsPage::Button304Click()
{
    useThings_->ShowAll();
}

void ThingsPage::Button306Click()
{
    useThings_->SendTo();
}

void ThingsPage::Button309Click()
{
    useThings_->DeleteSelected();
}

void ThingsPage::Button308Click()
{
    useThings_->ClearAll();
}

void ThingsPage::Button307Click()
{
    useThings_->ViewQueue();
}

void ThingsPage::Button305Click()
{
    // The report is RepUseThing, handed over in the descriptor.
    useThings_->PrintReport();
}

void ThingsPage::Button311Click()
{
    // TfrmThings recognises a new purchase by this caption, so it has to come from the dialog's
    // own NewCaption.
    things_->NewRecord(TfrmThings::NewCaption());
}

// Same action as the "Edit" button of this tab.
void ThingsPage::DBGridEh3DblClick()
{
    things_->EditCurrent();
}

void ThingsPage::Button312Click()
{
    things_->EditCurrent();
}

void ThingsPage::Button316Click()
{
    things_->RunQuery();
}

void ThingsPage::Button317Click()
{
    things_->ShowAll();
}

void ThingsPage::Button318Click()
{
    things_->SendTo();
}

void ThingsPage::Button313Click()
{
    things_->DeleteSelected();
}

void ThingsPage::Button314Click()
{
    things_->ClearAll();
}

void ThingsPage::Button315Click()
{
    // The report is RepThing, handed over in the descriptor, with its count and total amount.
    things_->PrintReport();
}
