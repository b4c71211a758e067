/*
 * Presents reimbursements and loans as one table, told apart by the text in the kind column. The
 * two add buttons write that text into a new record, and the report later uses the same text to
 * split its counts and sums, so both ends must agree. The rest follows the descriptor pattern:
 * Describe gathers statements, filters, buttons and dialog, the constructor passes them to
 * RecordPage, and the handlers call back into the base. The expense query and its source belong to
 * DataM, which has to exist first.
 */
#include "client/records/forms/ExpensePage.h"

#include "client/core/TDataM.h"
#include "client/records/Expense.h"
#include "client/records/forms/TfrmExpense.h"

ExpensePage *expensePage = nullptr;

// Needs no page object, which lets Describe call it before the base class has been constructed.
records_ui::ReportDescriptor ExpensePage::RepExpense()
{
    using records_ui::ReportSummary;
    records_ui::ReportDescriptor descriptor;
    descriptor.name = QStringLiteral("RepExpense");
    descriptor.title = QStringLiteral(" Reimbursement / loan statistics");
    descriptor.columns = {
        {QStringLiteral("Apply Date"), QStringLiteral("DATE"), {}, 3},
        {QStringLiteral("Type"), QStringLiteral("Kind"), {}, 3},
        {QStringLiteral("Money($)"), QStringLiteral("MONEY"), {}, 2},
        {QStringLiteral("Department"), QStringLiteral("DEPARTMENT"), {}, 3},
        {QStringLiteral("Full Name"), QStringLiteral("NAME"), {}, 3},
        {QStringLiteral("State"), QStringLiteral("STATE"), {}, 4},
        {QStringLiteral("Sign"), QStringLiteral("CHECKED"), {}, 5},
    };
    // The two conditions rest on the exact kind values that Button167Click and Button161Click give
    // to new records. Changing a word in one place alone would leave new records out of the
    // figures.
    const QString reimbursement = QStringLiteral("kind='Reimbursement'");
    const QString loan = QStringLiteral("kind='Loan'");
    const QString money = QStringLiteral("money");
    // Both sums use this alias, so they are told apart by their label and condition and not by the
    // name of the result.
    const QString alias = QStringLiteral("sumMoney");
    // A count and a sum for each kind. Reimbursements of 100 and 50 with one loan of 200 give 2
    // and 150 for the first pair, then 1 and 200 for the second. A record of another kind enters
    // none of the four figures, and no total over both kinds is formed.
    descriptor.summaries = {
        {QStringLiteral("Reimbursements:"), ReportSummary::Kind::Count, {}, {}, reimbursement, {}},
        {QStringLiteral("Money:"), ReportSummary::Kind::Sum, money, alias, reimbursement, {}},
        {QStringLiteral("Loans:"), ReportSummary::Kind::Count, {}, {}, loan, {}},
        {QStringLiteral("Loan Money:"), ReportSummary::Kind::Sum, money, alias, loan, {}},
    };
    return descriptor;
}

// Collects the whole setup of the page without touching the page itself; the pointer is just
// captured for later clicks.
records_ui::PageDescriptor ExpensePage::Describe(ExpensePage *page)
{
    using records_ui::PageListFilter;
    records_ui::PageDescriptor descriptor;
    descriptor.panel = QStringLiteral("Panel21");
    descriptor.title = QStringLiteral("Reimbursement and Loan");
    descriptor.type = &records::ExpenseType();
    descriptor.query = &DataM->TExpenseQuery;
    descriptor.source = &DataM->TExpenseDS;
    descriptor.grid = QStringLiteral("DBGrid20");
    descriptor.columns = {
        {QStringLiteral("department"), QStringLiteral("Department")},
        {QStringLiteral("name"), QStringLiteral("Name")},
        {QStringLiteral("date"), QStringLiteral("Date")},
        {QStringLiteral("kind"), QStringLiteral("kind")},
        {QStringLiteral("money"), QStringLiteral("Money($)")},
        {QStringLiteral("checked"), QStringLiteral("Sign")},
        {QStringLiteral("state"), QStringLiteral("State")},
    };
    // Carries no row limit, unlike the statement below. On a table of 400 rows it selects 400
    // before any filter is added, while the other stops at 300.
    descriptor.queryStatement = QStringLiteral("select * from t_expense where 1=1");
    // The descending order decides which 300 rows are kept, namely those with the highest ids.
    // Without it the database could choose any 300.
    descriptor.allStatement = QStringLiteral("select top 300 * from t_expense order by id desc");
    // Departments and staff names come from their own sources, so those entries hold no items. The
    // state entry spells out its two words and then repeats "Request approval", which has to
    // remain one of them. There is no filter on kind, so reimbursements and loans are listed
    // together.
    descriptor.lists = {
        {QStringLiteral("CheckBox17"),
         QStringLiteral("Department"),
         QStringLiteral("ExpenseDepartmentList"),
         PageListFilter::Source::Departments,
         QStringLiteral("department"),
         {},
         {},
         [page] { page->CheckBox17Click(); }},
        {QStringLiteral("CheckBox18"),
         QStringLiteral("Name"),
         QStringLiteral("ExpenseNameList"),
         PageListFilter::Source::Staff,
         QStringLiteral("name"),
         {},
         {},
         [page] { page->CheckBox18Click(); }},
        {QStringLiteral("CheckBox19"),
         QStringLiteral("State"),
         QStringLiteral("ExpenseStateList"),
         PageListFilter::Source::Items,
         QStringLiteral("state"),
         {QStringLiteral("Request approval"), QStringLiteral("Signed")},
         QStringLiteral("Request approval"),
         [page] { page->CheckBox19Click(); }},
    };
    records_ui::PageDateRange dates;
    dates.fromCheck = QStringLiteral("ExpenseFromCheck");
    dates.fromPicker = QStringLiteral("ExpenseFromDate");
    dates.toCheck = QStringLiteral("ExpenseToCheck");
    dates.toPicker = QStringLiteral("ExpenseToDate");
    descriptor.dates = dates;
    // The two add buttons come first and lead to different handlers, though both open the same
    // dialog type. The lambdas hold a plain pointer to the page, so they must not be run after the
    // page is gone.
    descriptor.buttons = {
        {QStringLiteral("Button167"), QStringLiteral("Reimbursement"), [page] { page->Button167Click(); }},
        {QStringLiteral("Button161"), QStringLiteral("Loan"), [page] { page->Button161Click(); }},
        {QStringLiteral("Button284"), QStringLiteral("Edit / View"), [page] { page->Button284Click(); }},
        {QStringLiteral("Button172"), QStringLiteral("Query"), [page] { page->Button172Click(); }},
        {QStringLiteral("Button173"), QStringLiteral("All"), [page] { page->Button173Click(); }},
        {QStringLiteral("Button288"), QStringLiteral("Send to"), [page] { page->Button288Click(); }},
        {QStringLiteral("Button285"), QStringLiteral("Delete"), [page] { page->Button285Click(); }},
        {QStringLiteral("Button286"), QStringLiteral("Clear"), [page] { page->Button286Click(); }},
        {QStringLiteral("Button289"), QStringLiteral("View the queue"), [page] { page->Button289Click(); }},
        {QStringLiteral("Button287"), QStringLiteral("Print Report"), [page] { page->Button287Click(); }},
    };
    descriptor.doubleClick = [page] { page->DBGrid20DblClick(); };
    descriptor.report = RepExpense();
    // One dialog class serves both kinds; the choice between them is made by the field values
    // given to NewRecord, not here.
    descriptor.dialog = [](QWidget *parent) { return new TfrmExpense(DataM->TExpenseDS, parent); };
    return descriptor;
}

ExpensePage::ExpensePage(TmainFrm &frame) : RecordPage(frame, Describe(this))
{
    expensePage = this;
}

ExpensePage::~ExpensePage()
{
    // With two pages alive the global names the later one, and the check keeps it when the earlier
    // one is destroyed.
    if (expensePage == this)
        expensePage = nullptr;
}

void ExpensePage::Image32Click()
{
    OpenPage();
}

void ExpensePage::Button167Click()
{
    // The preset kind is what makes this a reimbursement, since the caption is the same as for a
    // loan. The word must equal the one in the conditions of RepExpense.
    NewRecord(TfrmExpense::ApplyCaption(), {{QStringLiteral("kind"), QStringLiteral("Reimbursement")}});
}

void ExpensePage::Button161Click()
{
    // Differs from the reimbursement handler in the kind value alone, which moves the record to
    // the loan count and loan sum of the report.
    NewRecord(TfrmExpense::ApplyCaption(), {{QStringLiteral("kind"), QStringLiteral("Loan")}});
}

void ExpensePage::DBGrid20DblClick()
{
    EditCurrent();
}

void ExpensePage::Button284Click()
{
    EditCurrent();
}

void ExpensePage::CheckBox17Click()
{
    EnableFilterList(QStringLiteral("CheckBox17"));
}

void ExpensePage::CheckBox18Click()
{
    EnableFilterList(QStringLiteral("CheckBox18"));
}

void ExpensePage::CheckBox19Click()
{
    EnableFilterList(QStringLiteral("CheckBox19"));
}

void ExpensePage::Button172Click()
{
    RunQuery();
}

void ExpensePage::Button173Click()
{
    ShowAll();
}

void ExpensePage::Button288Click()
{
    SendTo();
}

void ExpensePage::Button285Click()
{
    DeleteSelected();
}

void ExpensePage::Button286Click()
{
    ClearAll();
}

void ExpensePage::Button289Click()
{
    ViewQueue();
}

void ExpensePage::Button287Click()
{
    PrintReport();
}
