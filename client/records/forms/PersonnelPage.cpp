/*
 * Provides the two tabs of the personnel panel, staff records and assessments, as separate
 * RecordPage classes with their own query, grid and filters. Both descriptors name the same panel
 * and heading and differ in the tab. The click handlers pass to the base class, with two
 * exceptions: the staff page's navigation click also opens the assessments' query, and its print
 * button previews a card instead of a list report.
 */
#include "client/records/forms/PersonnelPage.h"

#include "client/core/TDataM.h"
#include "client/records/Employee.h"
#include "client/records/Examine.h"
#include "client/core/forms/RecordCards.h"
#include "client/records/forms/TfrmEmployee.h"
#include "client/records/forms/TfrmExamine.h"
#include "client/core/forms/TmainFrm.h"
#include "platform/db/Query.h"
#include "platform/ui/MessageBox.h"

#include <QPointer>

EmployeePage *employeePage = nullptr;
ExaminePage *examinePage = nullptr;

namespace {

// Shared by both descriptors: the pages belong together because they give the same panel name, so
// a change here moves both tabs.
const QString Panel = QStringLiteral("Panel42");
const QString Heading = QStringLiteral("Personnel Management");

// Shortens the button tables below. The name is read as Latin-1 and the caption as UTF-8, so a
// caption may hold any script while a name should stay plain ASCII. The hint is empty unless
// given.
records_ui::PageButton pageButton(const char *name, const char *caption, std::function<void()> click,
                                  const QString &hint = {})
{
    return {QString::fromLatin1(name), QString::fromUtf8(caption), std::move(click), hint};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Staff information

records_ui::CardReport *EmployeePage::RepEmployee()
{
    using records_ui::CardField;
    // A QPointer turns null by itself when the report is deleted, so the next call makes a new
    // one; a plain static pointer would be left dangling. While the report lives, the same object
    // is returned and the descriptor below is not built again.
    static QPointer<records_ui::CardReport> report;
    if (report)
        return report;
    // Makes a card field that stays on the current line, without a unit unless one is given, as
    // for height and weight.
    auto field = [](const char *caption, const char *column, const char *unit = "", bool newLine = false) {
        return CardField{QString::fromUtf8(caption), QString::fromLatin1(column), QString::fromLatin1(unit), newLine};
    };
    // Same as field, but starts a new line of the card.
    auto first = [&field](const char *caption, const char *column) { return field(caption, column, "", true); };
    // The order of the fields is the layout. The seven calls of first() open seven lines: the
    // first holds five fields, from the staff number to the current position. "Promotion process"
    // has an empty column name, so it serves as a caption for the three posts that follow on its
    // line. Inserting a first() in the middle of a group splits that line.
    records_ui::CardDescriptor descriptor{
        QStringLiteral("RepEmployee"),
        QStringLiteral("Staff information"),
        {},
        {
            first("No. staff", "NO"),
            field("Join Date", "indate"),
            field("Full Name", "name"),
            field("Department", "department"),
            field("----> Current position", "position"),
            first("Birthday", "birthday"),
            field("Sex", "sex"),
            field("Height", "high", "cm"),
            field("Weight", "weight", "lbs"),
            field("Native place", "homeplace"),
            first("ID card", "cardid"),
            field("Married", "marry"),
            field("Phone", "tel"),
            field("Email", "email"),
            first("Address", "address"),
            first("Promotion process", ""),
            field("Post 1", "position1"),
            field("Post 2", "position2"),
            field("Post 3", "position3"),
            first("Father Name", "father"),
            field("Mother Name", "mother"),
            field("Family Phone", "tel2"),
            first("School", "school"),
            field("Graduation time", "outdate"),
        },
        {},
    };
    // Made on first use and kept, as the report form is.
    report = new records_ui::CardReport(descriptor, DataM->TEmployeeQuery, mainFrm);
    return report;
}

// As with the leave page, this runs before the base class is constructed, so the page pointer is
// captured for later clicks and not used here. DataM must exist by then.
records_ui::PageDescriptor EmployeePage::Describe(EmployeePage *page)
{
    using records_ui::PageListFilter;
    records_ui::PageDescriptor d;
    d.panel = Panel;
    d.title = Heading;
    d.tab = QStringLiteral("Staff information");
    d.tabName = QStringLiteral("TabSheet13");
    d.type = &records::EmployeeType();
    d.query = &DataM->TEmployeeQuery;
    d.source = &DataM->TEmployeeDS;
    d.grid = QStringLiteral("DBGridEh9");
    d.columns = {
        {QStringLiteral("indate"), QStringLiteral("Entry Date")},
        {QStringLiteral("department"), QStringLiteral("Department")},
        {QStringLiteral("position"), QStringLiteral("Position")},
        {QStringLiteral("name"), QStringLiteral("Name")},
        {QStringLiteral("sex"), QStringLiteral("Sex")},
        {QStringLiteral("XL"), QStringLiteral("Education")},
        {QStringLiteral("homeplace"), QStringLiteral("Native place")},
        {QStringLiteral("tel"), QStringLiteral("Phone")},
        {QStringLiteral("address"), QStringLiteral("Address")},
        {QStringLiteral("status"), QStringLiteral("State")},
    };
    // There is no row cap here, so "All" loads the whole staff table, newest id first. The query
    // statement ends in a condition that is true for every row, so that filters can be added
    // behind it.
    d.queryStatement = QStringLiteral("select * from t_employee where 1=1");
    d.allStatement = QStringLiteral("select * from t_employee order by id desc");
    d.sortStatement = QStringLiteral("select * from t_employee");
    // Names columns of the grid by field name; the two entries must match names in d.columns
    // above.
    d.sortable = {QStringLiteral("indate"), QStringLiteral("name")};
    // Staff state is kept in the column status, not state as on the leave page. The five items are
    // compared with stored values, so rewording one here would stop it from finding existing
    // records.
    d.lists = {
        {QStringLiteral("CheckBox39"),
         QStringLiteral("Name"),
         QStringLiteral("DBLookupComboBox28"),
         PageListFilter::Source::Staff,
         QStringLiteral("name"),
         {},
         {},
         [page] { page->CheckBox39Click(); }},
        {QStringLiteral("CheckBox38"),
         QStringLiteral("State"),
         QStringLiteral("ComboBox14"),
         PageListFilter::Source::Items,
         QStringLiteral("status"),
         {QStringLiteral("On-the-job"), QStringLiteral("Left"), QStringLiteral("Entry registration"),
          QStringLiteral("Request approval"), QStringLiteral("Signed")},
         QStringLiteral("On-the-job"),
         [page] { page->CheckBox38Click(); }},
    };
    d.texts = {{QStringLiteral("Edit22"), QStringLiteral("No. staff"), QStringLiteral("NO"), {}, true}};
    // The range applies to the entry date, so both the column and the first caption are set
    // explicitly.
    records_ui::PageDateRange dates;
    dates.fromCheck = QStringLiteral("EmployeeFromCheck");
    dates.fromPicker = QStringLiteral("DateTimePicker13");
    dates.toCheck = QStringLiteral("EmployeeToCheck");
    dates.toPicker = QStringLiteral("DateTimePicker14");
    dates.column = QStringLiteral("indate");
    dates.fromCaption = QStringLiteral("Entry from");
    d.dates = dates;
    // Hint text meaning "this month", given to the two buttons that send records on; the other
    // buttons keep the empty default.
    const QString month = QStringLiteral("本月");
    d.buttons = {
        pageButton("Button370", "Register", [page] { page->Button370Click(); }),
        pageButton("Button381", "Edit / View", [page] { page->Button381Click(); }),
        pageButton("Button354", "Query", [page] { page->Button354Click(); }),
        pageButton("Button365", "All", [page] { page->Button365Click(); }),
        pageButton(
            "Button367", "Submitted for approval", [page] { page->Button367Click(); }, month),
        pageButton(
            "Button373", "Send to", [page] { page->Button373Click(); }, month),
        pageButton("Button369", "Delete", [page] { page->Button369Click(); }),
        pageButton("Button371", "Clear", [page] { page->Button371Click(); }),
        pageButton("Button366", "View the queue", [page] { page->Button366Click(); }),
        pageButton("Button368", "Print", [page] { page->Button368Click(); }),
    };
    d.doubleClick = [page] { page->DBGridEh9DblClick(); };
    // Called for each dialog needed; the form shares TEmployeeDS with the grid and so works on the
    // record selected there.
    d.dialog = [](QWidget *parent) { return new TfrmEmployee(DataM->TEmployeeDS, parent); };
    return d;
}

// The descriptor is complete before the base class starts, and employeePage is set once that has
// finished.
EmployeePage::EmployeePage(TmainFrm &frame) : RecordPage(frame, Describe(this))
{
    employeePage = this;
}

EmployeePage::~EmployeePage()
{
    // Clears the global only if it still refers to this object, so a replacement page stays
    // reachable.
    if (employeePage == this)
        employeePage = nullptr;
}

void EmployeePage::Image52Click()
{
    // Must come first: the test below reads the staff query's state as this call left it.
    OpenPage();
    // The evaluations' tab opens with the page; one message for a database that fails both.
    db::Query &evaluations = DataM->TExamineQuery;
    // The conditions are tested from left to right. An assessments query that is already active is
    // left alone and not reopened. If it is closed, Open() is tried, and a failure is reported
    // only when the staff query is active. With the staff query closed as well, nothing is shown
    // here, which keeps a dead connection to a single message.
    if (!evaluations.Active() && !evaluations.Open() && query().Active())
        ui::message(&frame(), QStringLiteral("Database connection failure!"));
}

void EmployeePage::Button370Click()
{
    // Passes no preset fields, unlike the leave page, where the kind must be known before the
    // dialog opens.
    NewRecord(TfrmEmployee::NewCaption());
}

void EmployeePage::DBGridEh9DblClick()
{
    EditCurrent();
}

void EmployeePage::Button381Click()
{
    EditCurrent();
}

void EmployeePage::CheckBox39Click()
{
    // Must equal the first string of the matching filter in Describe(); the same goes for
    // CheckBox38 below.
    EnableFilterList(QStringLiteral("CheckBox39"));
}

void EmployeePage::CheckBox38Click()
{
    EnableFilterList(QStringLiteral("CheckBox38"));
}

void EmployeePage::Button354Click()
{
    RunQuery();
}

void EmployeePage::Button365Click()
{
    ShowAll();
}

void EmployeePage::Button367Click()
{
    RequestApproval();
}

void EmployeePage::Button373Click()
{
    SendTo();
}

void EmployeePage::Button369Click()
{
    DeleteSelected();
}

void EmployeePage::Button371Click()
{
    ClearAll();
}

void EmployeePage::Button366Click()
{
    ViewQueue();
}

void EmployeePage::Button368Click()
{
    // The descriptor sets no report for this page, so printing bypasses PrintReport() and goes to
    // the card. The first click creates it, and later clicks reuse it.
    RepEmployee()->Preview();
}

// ---------------------------------------------------------------------------------------------
// Assessment records

records_ui::ReportDescriptor ExaminePage::RepExamine()
{
    records_ui::ReportDescriptor r;
    r.name = QStringLiteral("RepExamine");
    r.title = QStringLiteral("Staff Assessment");
    r.fixedTitle = true;
    // The second string is the field name in the assessments query. The score's format groups
    // thousands and shows no decimals: 1234 prints as 1,234 and 0 as 0.
    r.columns = {
        {QStringLiteral("Date"), QStringLiteral("ondate"), {}, 3},
        {QStringLiteral("No. staff"), QStringLiteral("no"), {}, 2},
        {QStringLiteral("Department"), QStringLiteral("department"), {}, 3},
        {QStringLiteral("Name"), QStringLiteral("name"), {}, 3},
        {QStringLiteral("Evaluation theme"), QStringLiteral("title"), {}, 5},
        {QStringLiteral("Score"), QStringLiteral("score"), QStringLiteral("#,##0"), 2},
        {QStringLiteral("State"), QStringLiteral("status"), {}, 4},
    };
    // No field and no condition are given, so the count covers the report's rows without a split.
    r.summaries = {{QStringLiteral("Count:"), records_ui::ReportSummary::Kind::Count, {}, {}, {}, {}}};
    return r;
}

// Follows the staff page's pattern with a smaller set: no date range, no sort statement and no
// approval or queue button. The same rule applies to the page pointer, which must not be used
// before construction is over.
records_ui::PageDescriptor ExaminePage::Describe(ExaminePage *page)
{
    using records_ui::PageListFilter;
    records_ui::PageDescriptor d;
    d.panel = Panel;
    d.title = Heading;
    d.tab = QStringLiteral("Assessment records");
    d.tabName = QStringLiteral("TabSheet14");
    d.type = &records::ExamineType();
    d.query = &DataM->TExamineQuery;
    d.source = &DataM->TExamineDS;
    d.grid = QStringLiteral("DBGridEh10");
    d.columns = {
        {QStringLiteral("ondate"), QStringLiteral("Date")},
        {QStringLiteral("no"), QStringLiteral("No. staff")},
        {QStringLiteral("department"), QStringLiteral("Department")},
        {QStringLiteral("name"), QStringLiteral("Name")},
        {QStringLiteral("title"), QStringLiteral("Evaluation theme")},
        {QStringLiteral("score"), QStringLiteral("Score")},
        {QStringLiteral("status"), QStringLiteral("Sate")},
    };
    d.queryStatement = QStringLiteral("select * from t_examine where 1=1");
    d.allStatement = QStringLiteral("select * from t_examine order by id desc");
    // The check box name is repeated in CheckBox40Click, which finds the filter by it.
    d.lists = {
        {QStringLiteral("CheckBox40"),
         QStringLiteral("Name"),
         QStringLiteral("DBLookupComboBox29"),
         PageListFilter::Source::Staff,
         QStringLiteral("name"),
         {},
         {},
         [page] { page->CheckBox40Click(); }},
    };
    d.texts = {
        {QStringLiteral("Edit23"), QStringLiteral("No. staff"), QStringLiteral("no"), {}, true},
        {QStringLiteral("Edit24"), QStringLiteral("TItle"), QStringLiteral("title"), {}, false},
    };
    d.buttons = {
        pageButton("Button376", "Evaluation", [page] { page->Button376Click(); }),
        pageButton("Button377", "Edit / View", [page] { page->Button377Click(); }),
        pageButton("Button374", "Query", [page] { page->Button374Click(); }),
        pageButton("Button375", "All", [page] { page->Button375Click(); }),
        pageButton("Button382", "Send to", [page] { page->Button382Click(); }),
        pageButton("Button378", "Delete", [page] { page->Button378Click(); }),
        pageButton("Button379", "Clear", [page] { page->Button379Click(); }),
        pageButton("Button380", "Print", [page] { page->Button380Click(); }),
    };
    d.doubleClick = [page] { page->DBGridEh10DblClick(); };
    // A received evaluation stays "新": no counter counts evaluations.
    d.openingMarksRead = false;
    // The list report is stored in the descriptor, where PrintReport() takes it from; the staff
    // page has no such entry.
    d.report = RepExamine();
    d.dialog = [](QWidget *parent) { return new TfrmExamine(DataM->TExamineDS, parent); };
    return d;
}

// This class has no navigation handler. Its query is opened by EmployeePage::Image52Click, so the
// tab relies on the staff page being present as well.
ExaminePage::ExaminePage(TmainFrm &frame) : RecordPage(frame, Describe(this))
{
    examinePage = this;
}

ExaminePage::~ExaminePage()
{
    // Same guard as in the staff page: a later ExaminePage keeps its registration.
    if (examinePage == this)
        examinePage = nullptr;
}

void ExaminePage::Button376Click()
{
    NewRecord(TfrmExamine::NewCaption());
}

void ExaminePage::DBGridEh10DblClick()
{
    // Double-click and "Edit / View" both end in EditCurrent(), so a change to how a record opens
    // belongs there and not in one handler.
    EditCurrent();
}

void ExaminePage::Button377Click()
{
    EditCurrent();
}

void ExaminePage::CheckBox40Click()
{
    EnableFilterList(QStringLiteral("CheckBox40"));
}

void ExaminePage::Button374Click()
{
    RunQuery();
}

void ExaminePage::Button375Click()
{
    ShowAll();
}

void ExaminePage::Button382Click()
{
    SendTo();
}

void ExaminePage::Button378Click()
{
    DeleteSelected();
}

void ExaminePage::Button379Click()
{
    ClearAll();
}

void ExaminePage::Button380Click()
{
    // Prints the report of RepExamine(), which Describe() placed in the descriptor when the page
    // was made.
    PrintReport();
}
