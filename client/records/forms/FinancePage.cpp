/*
 * Sets up the finance page over incoming and outgoing amounts, with sorting and a title filter
 * besides the usual lists and dates. Describe turns these choices into a descriptor, the
 * constructor gives it to RecordPage, and user actions return through lambdas to handlers that
 * call base operations. The table names its columns ondate and status, so the filters and the
 * report have to use those names. The words "in" and "out" in the kind column divide the report
 * into its two sums. DataM must exist before the page does.
 */
#include "client/records/forms/FinancePage.h"

#include "client/core/TDataM.h"
#include "client/records/Finance.h"
#include "client/records/forms/TfrmFinance.h"

FinancePage *financePage = nullptr;

// Static, so the report can be described without a page and in time for the base constructor.
records_ui::ReportDescriptor FinancePage::RepFinance()
{
    using records_ui::ReportSummary;
    records_ui::ReportDescriptor descriptor;
    descriptor.name = QStringLiteral("RepFinance");
    descriptor.title = QStringLiteral(" Finance");
    descriptor.columns = {
        {QStringLiteral("Date"), QStringLiteral("ONDATE"), {}, 3},
        {QStringLiteral("Type"), QStringLiteral("KIND"), {}, 2},
        {QStringLiteral("Title"), QStringLiteral("TITLE"), {}, 5},
        {QStringLiteral("Money($)"), QStringLiteral("MONEY"), {}, 3},
        {QStringLiteral("State"), QStringLiteral("STATUS"), {}, 3},
        {QStringLiteral("Sign"), QStringLiteral("CHECKED"), {}, 5},
    };
    // The sums as the database gives them; no matching row leaves the figure empty.
    const QString money = QStringLiteral("money");
    // The same alias serves both sums; the condition on kind is what separates them.
    const QString alias = QStringLiteral("sumMoney");
    // Amounts of 100 and 40 marked "in" and 30 marked "out" give 140 and 30. The two stay separate
    // and no balance is worked out. A row with another kind is in neither sum.
    descriptor.summaries = {
        {QStringLiteral("Total in:"), ReportSummary::Kind::Sum, money, alias, QStringLiteral("kind='in'"), {}},
        {QStringLiteral("Total out:"), ReportSummary::Kind::Sum, money, alias, QStringLiteral("kind='out'"), {}},
    };
    return descriptor;
}

// Called from the initializer of the base class, so it treats page as an address to remember and
// not as a finished object.
records_ui::PageDescriptor FinancePage::Describe(FinancePage *page)
{
    using records_ui::PageListFilter;
    records_ui::PageDescriptor descriptor;
    descriptor.panel = QStringLiteral("Panel40");
    descriptor.title = QStringLiteral("Finance");
    descriptor.type = &records::FinanceType();
    descriptor.query = &DataM->TFinanceQuery;
    descriptor.source = &DataM->TFinanceDS;
    descriptor.grid = QStringLiteral("DBGridEh6");
    descriptor.columns = {
        {QStringLiteral("ondate"), QStringLiteral("Date")},  {QStringLiteral("kind"), QStringLiteral("Kind")},
        {QStringLiteral("title"), QStringLiteral("Title")},  {QStringLiteral("money"), QStringLiteral("Money")},
        {QStringLiteral("status"), QStringLiteral("State")}, {QStringLiteral("checked"), QStringLiteral("Sign")},
    };
    // Names columns of the table, not grid headings: the heading "Date" stands for ondate. Kind,
    // state and sign are left out of the list.
    descriptor.sortable = {QStringLiteral("ondate"), QStringLiteral("title"), QStringLiteral("money")};
    // The 1=1 term lets each filter be added in the same form, as a further "and" condition,
    // whichever of them is ticked first.
    descriptor.queryStatement = QStringLiteral("select * from t_finance where 1=1");
    descriptor.allStatement = QStringLiteral("select * from t_finance order by id desc");
    // Has neither a where clause nor an order, so an "order by" can follow directly. Taken by
    // itself it covers the whole table, without the conditions of a query.
    descriptor.sortStatement = QStringLiteral("select * from t_finance");
    // Both lists use fixed words, so no department or staff source is involved. The value after
    // each list repeats one of its items, "Signed" and "out", and has to change with it. The kind
    // words must also match the conditions in RepFinance.
    descriptor.lists = {
        {QStringLiteral("CheckBox35"),
         QStringLiteral("State"),
         QStringLiteral("ComboBox10"),
         PageListFilter::Source::Items,
         QStringLiteral("status"),
         {QStringLiteral("Request approval"), QStringLiteral("Signed")},
         QStringLiteral("Signed"),
         [page] { page->CheckBox35Click(); }},
        {QStringLiteral("CheckBox36"),
         QStringLiteral("Kind"),
         QStringLiteral("ComboBox11"),
         PageListFilter::Source::Items,
         QStringLiteral("kind"),
         {QStringLiteral("in"), QStringLiteral("out")},
         QStringLiteral("out"),
         [page] { page->CheckBox36Click(); }},
    };
    records_ui::PageTextFilter title;
    title.edit = QStringLiteral("Edit18");
    title.caption = QStringLiteral("Title");
    title.column = QStringLiteral("title");
    // Asks for an equal title and not a partial one: "Rent" is meant to find "Rent" but not "Rent
    // March".
    title.equals = true;
    descriptor.texts = {title};
    records_ui::PageDateRange dates;
    dates.fromCheck = QStringLiteral("FinanceFromCheck");
    dates.fromPicker = QStringLiteral("DateTimePicker10");
    dates.toCheck = QStringLiteral("FinanceToCheck");
    dates.toPicker = QStringLiteral("DateTimePicker9");
    // Has to be set because the table keeps its date in ondate; the other pages here leave the
    // column at its default.
    dates.column = QStringLiteral("ondate");
    descriptor.dates = dates;
    descriptor.buttons = {
        {QStringLiteral("Button223"), QStringLiteral("Add"), [page] { page->Button223Click(); }},
        {QStringLiteral("Button344"), QStringLiteral("Edit / View"), [page] { page->Button344Click(); }},
        {QStringLiteral("Button343"), QStringLiteral("Delete"), [page] { page->Button343Click(); }},
        {QStringLiteral("Button342"), QStringLiteral("Clear"), [page] { page->Button342Click(); }},
        {QStringLiteral("Button340"), QStringLiteral("Send to"), [page] { page->Button340Click(); }},
        {QStringLiteral("Button346"), QStringLiteral("Request approval"), [page] { page->Button346Click(); }},
        {QStringLiteral("Button341"), QStringLiteral("View the queue"), [page] { page->Button341Click(); }},
        {QStringLiteral("Button332"), QStringLiteral("Query"), [page] { page->Button332Click(); }},
        {QStringLiteral("Button339"), QStringLiteral("All"), [page] { page->Button339Click(); }},
        {QStringLiteral("Button345"), QStringLiteral("Print Report"), [page] { page->Button345Click(); }},
    };
    descriptor.doubleClick = [page] { page->DBGridEh6DblClick(); };
    descriptor.report = RepFinance();
    // Each call makes another dialog on the shared finance source, under the parent that the
    // caller supplies.
    descriptor.dialog = [](QWidget *parent) { return new TfrmFinance(DataM->TFinanceDS, parent); };
    return descriptor;
}

// Describe runs first, then the base constructor, and the global is set last, when the object is
// ready for use through it.
FinancePage::FinancePage(TmainFrm &frame) : RecordPage(frame, Describe(this))
{
    financePage = this;
}

FinancePage::~FinancePage()
{
    // Guards against clearing a pointer that a later page has already taken over.
    if (financePage == this)
        financePage = nullptr;
}

void FinancePage::Image55Click()
{
    OpenPage();
}

void FinancePage::Button223Click()
{
    NewRecord(TfrmFinance::AddCaption());
}

void FinancePage::Button344Click()
{
    EditCurrent();
}

void FinancePage::DBGridEh6DblClick()
{
    EditCurrent();
}

void FinancePage::Button343Click()
{
    DeleteSelected();
}

void FinancePage::Button342Click()
{
    ClearAll();
}

void FinancePage::Button340Click()
{
    SendTo();
}

void FinancePage::Button346Click()
{
    // Requesting approval is a separate base operation from SendTo, which has its own button, so
    // the two handlers are not interchangeable.
    RequestApproval();
}

void FinancePage::Button341Click()
{
    ViewQueue();
}

void FinancePage::Button332Click()
{
    RunQuery();
}

void FinancePage::Button339Click()
{
    ShowAll();
}

void FinancePage::Button345Click()
{
    PrintReport();
}

void FinancePage::CheckBox35Click()
{
    // Repeats the name of the state entry in Describe, which is how the base finds the list that
    // belongs to this tick box.
    EnableFilterList(QStringLiteral("CheckBox35"));
}

void FinancePage::CheckBox36Click()
{
    // Refers to the kind entry in the same way; renaming the tick box means changing the string
    // here and there.
    EnableFilterList(QStringLiteral("CheckBox36"));
}
