/*
 * Ties the plan table to the record-page behaviour that RecordPage supplies. Describe collects the
 * panel, queries, grid columns, filters, buttons and dialog in one descriptor, and the constructor
 * hands it to the base class. The callbacks in that descriptor lead back to the click handlers
 * below, which pass nearly all the work on to base calls such as RunQuery, EditCurrent and SendTo.
 * What the page shows is therefore changed in Describe, and what a button does in its handler.
 */
#include "client/records/forms/WorkPlanPage.h"

#include "client/core/TDataM.h"
#include "client/records/Plan.h"
#include "client/core/forms/RecordCards.h"
#include "client/records/forms/TfrmWorkPlan.h"

WorkPlanPage *workPlanPage = nullptr;

namespace {

// The content column, over which the grid writes "Double-click to view".
constexpr int ContentColumn = 5;

}  // namespace

// Called while the arguments of the base class constructor are evaluated, so `page` is not yet a
// finished object. Here it may only be stored in the callbacks; calling a member through it before
// construction ends would be undefined behaviour.
records_ui::PageDescriptor WorkPlanPage::Describe(WorkPlanPage *page)
{
    using records_ui::PageListFilter;
    records_ui::PageDescriptor descriptor;
    descriptor.panel = QStringLiteral("Panel24");
    descriptor.title = QStringLiteral("Work Plan");
    descriptor.type = &records::PlanType();
    // The address of the member is stored, not its value, so DataM must exist before the page is
    // made and stay in place while the descriptor is in use.
    descriptor.query = &DataM->TPlanQuery;
    descriptor.source = &DataM->TPlanDS;
    descriptor.grid = QStringLiteral("DBGrid23");
    descriptor.columns = {
        {QStringLiteral("planname"), QStringLiteral("Plan Name")},
        {QStringLiteral("fromdate"), QStringLiteral("Make Date")},
        {QStringLiteral("todate"), QStringLiteral("Realize Date")},
        {QStringLiteral("department"), QStringLiteral("Department")},
        {QStringLiteral("name"), QStringLiteral("Author")},
        {QStringLiteral("content"), QStringLiteral("Content")},
    };
    // Counted from zero in the list above: planname is 0 and content, the sixth entry, is 5. A
    // column inserted before content means changing ContentColumn too.
    descriptor.hintColumn = ContentColumn;
    // The condition that is always true lets filter conditions follow as plain "and" clauses, with
    // no special case for the first one.
    descriptor.queryStatement = QStringLiteral("select * from t_Plan where 1=1");
    descriptor.allStatement = QStringLiteral("select * from t_plan");
    descriptor.sortStatement = QStringLiteral("select * from t_plan");
    descriptor.ordered = false;
    descriptor.deleteAsks = true;
    // The handler in each entry passes the same check box name to EnableFilterList, so a renamed
    // check box has to be changed in both places.
    descriptor.lists = {
        {QStringLiteral("CheckBox7"),
         QStringLiteral("Department"),
         QStringLiteral("PlanDepartmentList"),
         PageListFilter::Source::Departments,
         QStringLiteral("department"),
         {},
         {},
         [page] { page->CheckBox7Click(); }},
        {QStringLiteral("CheckBox6"),
         QStringLiteral("Name"),
         QStringLiteral("PlanNameList"),
         PageListFilter::Source::Staff,
         QStringLiteral("name"),
         {},
         {},
         [page] { page->CheckBox6Click(); }},
    };
    descriptor.texts = {
        {QStringLiteral("Edit5"), QStringLiteral("Plan Name"), QStringLiteral("planname"),
         [page] { page->Edit5Change(); }},
    };
    // The two pickers look at different columns, the first at fromdate and the second at todate;
    // they are not the two ends of a range over one column.
    records_ui::PageDateRange dates;
    dates.fromCheck = QStringLiteral("PlanMakeCheck");
    dates.fromPicker = QStringLiteral("PlanMakeDate");
    dates.toCheck = QStringLiteral("PlanRealizeCheck");
    dates.toPicker = QStringLiteral("PlanRealizeDate");
    dates.like = true;
    dates.column = QStringLiteral("fromdate");
    dates.toColumn = QStringLiteral("todate");
    dates.fromCaption = QStringLiteral("Make Date");
    dates.toCaption = QStringLiteral("Realize Date");
    descriptor.dates = dates;
    // Button253Click is static, so its callback captures no page; the others need the page they
    // were described for.
    descriptor.buttons = {
        {QStringLiteral("Button170"), QStringLiteral("Plan"), [page] { page->Button170Click(); }},
        {QStringLiteral("Button249"), QStringLiteral("Edit"), [page] { page->Button249Click(); }},
        {QStringLiteral("Button174"), QStringLiteral("Query"), [page] { page->Button174Click(); }},
        {QStringLiteral("Button176"), QStringLiteral("All"), [page] { page->Button176Click(); }},
        {QStringLiteral("Button250"), QStringLiteral("Delete"), [page] { page->Button250Click(); }},
        {QStringLiteral("Button251"), QStringLiteral("Clear"), [page] { page->Button251Click(); }},
        {QStringLiteral("Button252"), QStringLiteral("Reading"), [page] { page->Button252Click(); }},
        {QStringLiteral("Button253"), QStringLiteral("Stop Reading"), [] { Button253Click(); }},
        {QStringLiteral("Button254"), QStringLiteral("Submit"), [page] { page->Button254Click(); }},
        {QStringLiteral("Button255"), QStringLiteral("Print"), [page] { page->Button255Click(); }},
        {QStringLiteral("Button256"), QStringLiteral("View the queue"), [page] { page->Button256Click(); }},
    };
    descriptor.doubleClick = [page] { page->DBGrid23DblClick(); };
    // Captures nothing and reads DataM->TPlanDS at the moment a dialog is wanted. Each call makes
    // a new dialog.
    descriptor.dialog = [](QWidget *parent) { return new TfrmWorkPlan(DataM->TPlanDS, parent); };
    return descriptor;
}

WorkPlanPage::WorkPlanPage(TmainFrm &frame) : RecordPage(frame, Describe(this))
{
    workPlanPage = this;
}

WorkPlanPage::~WorkPlanPage()
{
    // Only the page that the global names clears it, so the end of an older page does not wipe the
    // pointer to a newer one.
    if (workPlanPage == this)
        workPlanPage = nullptr;
}

void WorkPlanPage::Image36Click()
{
    OpenPage();
}

void WorkPlanPage::Button170Click()
{
    NewRecord(TfrmWorkPlan::NewCaption());
}

void WorkPlanPage::Button249Click()
{
    EditCurrent();
}

// Takes the same route as the "Edit" button, so both open the current record alike.
void WorkPlanPage::DBGrid23DblClick()
{
    EditCurrent();
}

void WorkPlanPage::CheckBox7Click()
{
    EnableFilterList(QStringLiteral("CheckBox7"));
}

void WorkPlanPage::CheckBox6Click()
{
    EnableFilterList(QStringLiteral("CheckBox6"));
}

// Goes through the "Query" handler, so a step added there also applies while the plan name is
// being typed.
void WorkPlanPage::Edit5Change()
{
    Button174Click();
}

void WorkPlanPage::Button174Click()
{
    RunQuery();
}

void WorkPlanPage::Button176Click()
{
    ShowAll();
}

void WorkPlanPage::Button250Click()
{
    DeleteSelected();
}

void WorkPlanPage::Button251Click()
{
    ClearAll();
}

void WorkPlanPage::Button252Click()
{
    ReadCurrent();
}

void WorkPlanPage::Button253Click()
{
    records_ui::StopReadAloud();
}

void WorkPlanPage::Button254Click()
{
    SendTo();
}

// Printing does not go through the base class: the form is fetched at the click and shows its own
// preview.
void WorkPlanPage::Button255Click()
{
    workplanPrintFrm()->Preview();
}

void WorkPlanPage::Button256Click()
{
    ViewQueue();
}
