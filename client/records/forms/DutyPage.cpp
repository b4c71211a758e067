/*
 * Builds the attendance page by filling one descriptor for RecordPage, which supplies the
 * operations that most handlers call. A button, tick box or double click reaches the page through
 * a lambda stored in that descriptor, and the handler passes the work on. Check in and check out
 * take a longer path: they ask EnsureDutyServer first, let the records functions decide, and then
 * act on the DutyResult that comes back. The page works on the attendance query held by DataM, so
 * DataM has to exist before the page is built.
 */
#include "client/records/forms/DutyPage.h"

#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/records/Duty.h"
#include "client/records/RecordEngine.h"
#include "client/records/forms/TfrmDuty.h"
#include "client/records/forms/TfrmDutySet.h"
#include "client/records/forms/TfrmPrintDuty.h"
#include "platform/ui/MessageBox.h"

#include <memory>

DutyPage *dutyPage = nullptr;

// Runs before the RecordPage base is built, so it may store page in the lambdas but must not call
// anything on it. The lambdas can be used once construction has finished.
records_ui::PageDescriptor DutyPage::Describe(DutyPage *page)
{
    using records_ui::PageListFilter;
    records_ui::PageDescriptor descriptor;
    descriptor.panel = QStringLiteral("Panel18");
    descriptor.title = QStringLiteral("Attendance");
    descriptor.type = &records::DutyType();
    // The descriptor takes the addresses of the query and its source, not copies, so both have to
    // stay alive for as long as the page uses them.
    descriptor.query = &DataM->TDutyQuery;
    descriptor.source = &DataM->TDutyDS;
    descriptor.grid = QStringLiteral("DBGrid17");
    descriptor.columns = {
        {QStringLiteral("date"), QStringLiteral("Date")},
        {QStringLiteral("name"), QStringLiteral("Name")},
        {QStringLiteral("department"), QStringLiteral("Department")},
        {QStringLiteral("intime"), QStringLiteral("Start Time")},
        {QStringLiteral("outtime"), QStringLiteral("End Time")},
        {QStringLiteral("state"), QStringLiteral("State")},
        {QStringLiteral("checked"), QStringLiteral("Sign")},
    };
    // The condition 1=1 holds for every row and gives a where clause that can be extended with
    // "and"; without it the first filter would need different syntax from the later ones.
    descriptor.queryStatement = QStringLiteral("select top 1000 * from t_duty where 1=1");
    // Descending id makes the cap keep the highest ids: with ids 1 to 1200 the rows 1200 down to
    // 701 come back.
    descriptor.allStatement = QStringLiteral("select top 500 * from t_duty order by id desc");
    // The tick box names must match the strings the CheckBox handlers pass to EnableFilterList.
    // Department and Name take their entries from other sources and leave the item list empty.
    // State lists its own words, and the "Normal" after them is one of those words, so renaming it
    // means changing both places.
    descriptor.lists = {
        {QStringLiteral("CheckBox1"),
         QStringLiteral("Department"),
         QStringLiteral("DutyDepartmentList"),
         PageListFilter::Source::Departments,
         QStringLiteral("department"),
         {},
         {},
         [page] { page->CheckBox1Click(); }},
        {QStringLiteral("CheckBox2"),
         QStringLiteral("Name"),
         QStringLiteral("DutyNameList"),
         PageListFilter::Source::Staff,
         QStringLiteral("name"),
         {},
         {},
         [page] { page->CheckBox2Click(); }},
        {QStringLiteral("CheckBox3"),
         QStringLiteral("State"),
         QStringLiteral("DutyStateList"),
         PageListFilter::Source::Items,
         QStringLiteral("state"),
         {QStringLiteral("Late"), QStringLiteral("Leave early"), QStringLiteral("Late and leave early"),
          QStringLiteral("Absent"), QStringLiteral("Request approval"), QStringLiteral("Signed"),
          QStringLiteral("Normal")},
         QStringLiteral("Normal"),
         [page] { page->CheckBox3Click(); }},
    };
    records_ui::PageDateRange dates;
    dates.fromCheck = QStringLiteral("DutyFromCheck");
    dates.fromPicker = QStringLiteral("DutyFromDate");
    dates.toCheck = QStringLiteral("DutyToCheck");
    dates.toPicker = QStringLiteral("DutyToDate");
    descriptor.dates = dates;
    descriptor.keepDateTicks = true;
    descriptor.buttons = {
        {QStringLiteral("Button154"), QStringLiteral("Check in"), [page] { page->Button154Click(); }},
        {QStringLiteral("Button155"), QStringLiteral("Check out"), [page] { page->Button155Click(); }},
        {QStringLiteral("Button199"), QStringLiteral("Absent"), [page] { page->Button199Click(); }},
        {QStringLiteral("Button156"), QStringLiteral("Attendance set"), [page] { page->Button156Click(); }},
        {QStringLiteral("Button158"), QStringLiteral("Query"), [page] { page->Button158Click(); }},
        {QStringLiteral("Button159"), QStringLiteral("All"), [page] { page->Button159Click(); }},
        {QStringLiteral("Button266"), QStringLiteral("Delete"), [page] { page->Button266Click(); }},
        {QStringLiteral("Button267"), QStringLiteral("Clear"), [page] { page->Button267Click(); }},
        {QStringLiteral("Button157"), QStringLiteral("View the queue"), [page] { page->Button157Click(); }},
        {QStringLiteral("Button268"), QStringLiteral("Print Report"), [page] { page->Button268Click(); }},
    };
    descriptor.doubleClick = [page] { page->DBGrid17DblClick(); };
    descriptor.report = TfrmPrintDuty::Statistics();
    // Stored as a function, so frmPrintDuty() is called when the form is asked for and not while
    // the page is being built.
    descriptor.reportForm = [] { return frmPrintDuty(); };
    descriptor.dialog = [](QWidget *parent) { return new TfrmDuty(DataM->TDutyDS, parent); };
    return descriptor;
}

// Passing this to Describe is possible here because Describe is static and merely keeps the
// pointer. The global is set in the body, after the base has been built.
DutyPage::DutyPage(TmainFrm &frame) : RecordPage(frame, Describe(this))
{
    dutyPage = this;
}

DutyPage::~DutyPage()
{
    // If a second page has been built since, the global points at that one and must survive: with
    // A built and then B, deleting A leaves dutyPage at B.
    if (dutyPage == this)
        dutyPage = nullptr;
}

void DutyPage::Image35Click()
{
    OpenPage();
}

void DutyPage::Button154Click()
{
    // A false answer ends the click here, before CheckIn is reached.
    if (!EnsureDutyServer())
        return;
    switch (records::CheckIn(records::CurrentContext(), records::ProgramDutySettings())) {
    case records::DutyResult::Repeated:
        ui::message(&frame(), QStringLiteral("Please do not repeat check in!"));
        return;
    // Queued is the result that needs sending, so the query is reopened first and the sending
    // thread is started after it.
    case records::DutyResult::Queued:
        ReopenTDutyQuery();
        StartSendTDutyThread();
        return;
    default:
        return;
    }
}

void DutyPage::Button155Click()
{
    if (!EnsureDutyServer())
        return;
    // Unlike check in, this can also end in StampedLocally, which reopens the query but starts no
    // sending thread. NoCheckIn gives a message and leaves the query alone, and results not named
    // here pass silently.
    switch (records::CheckOut(records::CurrentContext(), records::ProgramDutySettings())) {
    case records::DutyResult::NoCheckIn:
        ui::message(&frame(), QStringLiteral("Please check in first!"));
        return;
    case records::DutyResult::Queued:
        ReopenTDutyQuery();
        StartSendTDutyThread();
        return;
    case records::DutyResult::StampedLocally:
        ReopenTDutyQuery();
        return;
    default:
        return;
    }
}

void DutyPage::Button156Click()
{
    // The dialog has a parent and an owner at once. The unique_ptr deletes it when the handler
    // returns, and Qt then takes it off the parent's child list, so it is not deleted twice.
    const std::unique_ptr<TfrmDutySet> dialog(new TfrmDutySet(&frame()));
    dialog->exec();
}

void DutyPage::Button199Click()
{
    // The caption is the one thing that marks this new record as an absence here; no field values
    // are passed along.
    NewRecord(TfrmDuty::AbsentCaption());
}

void DutyPage::DBGrid17DblClick()
{
    EditCurrent();
}

void DutyPage::DBGrid17TitleClick()
{
}

void DutyPage::CheckBox1Click()
{
    EnableFilterList(QStringLiteral("CheckBox1"));
}

void DutyPage::CheckBox2Click()
{
    EnableFilterList(QStringLiteral("CheckBox2"));
}

void DutyPage::CheckBox3Click()
{
    EnableFilterList(QStringLiteral("CheckBox3"));
}

void DutyPage::Button158Click()
{
    RunQuery();
}

void DutyPage::Button159Click()
{
    ShowAll();
}

void DutyPage::Button266Click()
{
    DeleteSelected();
}

void DutyPage::Button267Click()
{
    ClearAll();
}

void DutyPage::Button268Click()
{
    PrintReport();
}

void DutyPage::Button157Click()
{
    ViewQueue();
}
