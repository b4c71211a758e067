/*
 * Sets up the work log page, which lists logs and lets the user filter, write, edit, delete, read
 * aloud, print and submit them. Unlike the office supplies page, this class is itself a record
 * page: Describe prepares the descriptor for the base constructor, and the click methods call
 * inherited operations. Printing and stopping the reading are the exceptions, as they go to the
 * print form and to WorkPlanPage.
 */
#include "client/records/forms/WorkDiaryPage.h"

#include "client/core/TDataM.h"
#include "client/records/Diary.h"
#include "client/core/forms/RecordCards.h"
#include "client/records/forms/TfrmWorkDiary.h"
#include "client/records/forms/WorkPlanPage.h"

WorkDiaryPage *workDiaryPage = nullptr;

namespace {

// The content column, over which the grid writes "Double-click to view".
constexpr int ContentColumn = 3;

}  // namespace

// Called before the base class of `page` is constructed, so it may only store the pointer in the
// lambdas and must not use the object. DataM has to exist already, since the addresses of its
// query and data source are taken here.
records_ui::PageDescriptor WorkDiaryPage::Describe(WorkDiaryPage *page)
{
    using records_ui::PageListFilter;
    records_ui::PageDescriptor descriptor;
    descriptor.panel = QStringLiteral("Panel25");
    descriptor.title = QStringLiteral("Work Log");
    descriptor.type = &records::DiaryType();
    descriptor.query = &DataM->TDiaryQuery;
    descriptor.source = &DataM->TDiaryDS;
    descriptor.grid = QStringLiteral("DBGrid24");
    descriptor.columns = {
        {QStringLiteral("date"), QStringLiteral("Date")},
        {QStringLiteral("department"), QStringLiteral("Department")},
        {QStringLiteral("name"), QStringLiteral("Name")},
        {QStringLiteral("content"), QStringLiteral("Content")},
    };
    // Counted from zero over the columns above: date 0, department 1, name 2, content 3. Adding or
    // moving a column before the content means changing ContentColumn.
    descriptor.hintColumn = ContentColumn;
    // A filtered query returns at most 100 logs, the full list at most 500. With 1200 logs, "All"
    // shows the 500 with the highest ids.
    descriptor.queryStatement = QStringLiteral("select top 100 * from t_diary where 1=1");
    descriptor.allStatement = QStringLiteral("select top 500 * from t_diary order by id desc");
    descriptor.deleteAsks = true;
    descriptor.lists = {
        {QStringLiteral("CheckBox4"),
         QStringLiteral("Department"),
         QStringLiteral("DiaryDepartmentList"),
         PageListFilter::Source::Departments,
         QStringLiteral("department"),
         {},
         {},
         [page] { page->CheckBox4Click(); }},
        {QStringLiteral("CheckBox14"),
         QStringLiteral("Name"),
         QStringLiteral("DiaryNameList"),
         PageListFilter::Source::Staff,
         QStringLiteral("name"),
         {},
         {},
         [page] { page->CheckBox14Click(); }},
    };
    records_ui::PageDateRange dates;
    dates.fromCheck = QStringLiteral("DiaryFromCheck");
    dates.fromPicker = QStringLiteral("DiaryFromDate");
    dates.toCheck = QStringLiteral("DiaryToCheck");
    dates.toPicker = QStringLiteral("DiaryToDate");
    descriptor.dates = dates;
    // "Stop Reading" captures no page because it calls a static method of WorkPlanPage. The other
    // buttons go through `page`.
    descriptor.buttons = {
        {QStringLiteral("Button185"), QStringLiteral("Write"), [page] { page->Button185Click(); }},
        {QStringLiteral("Button257"), QStringLiteral("Edit"), [page] { page->Button257Click(); }},
        {QStringLiteral("Button186"), QStringLiteral("Query"), [page] { page->Button186Click(); }},
        {QStringLiteral("Button198"), QStringLiteral("All"), [page] { page->Button198Click(); }},
        {QStringLiteral("Button258"), QStringLiteral("Delete"), [page] { page->Button258Click(); }},
        {QStringLiteral("Button259"), QStringLiteral("Clear"), [page] { page->Button259Click(); }},
        {QStringLiteral("Button260"), QStringLiteral("Reading"), [page] { page->Button260Click(); }},
        {QStringLiteral("Button261"), QStringLiteral("Stop Reading"), [] { WorkPlanPage::Button253Click(); }},
        {QStringLiteral("Button262"), QStringLiteral("Print Report"), [page] { page->Button262Click(); }},
        {QStringLiteral("Button263"), QStringLiteral("Submit"), [page] { page->Button263Click(); }},
        {QStringLiteral("Button264"), QStringLiteral("View the queue"), [page] { page->Button264Click(); }},
    };
    descriptor.doubleClick = [page] { page->DBGrid24DblClick(); };
    // Shares the data source with the grid, so the dialog opens on the grid's current row.
    descriptor.dialog = [](QWidget *parent) { return new TfrmWorkDiary(DataM->TDiaryDS, parent); };
    return descriptor;
}

WorkDiaryPage::WorkDiaryPage(TmainFrm &frame) : RecordPage(frame, Describe(this))
{
    // Set only after the base constructor has finished, so the global does not point to a
    // half-built page.
    workDiaryPage = this;
}

WorkDiaryPage::~WorkDiaryPage()
{
    // A newer page may have taken over the global; in that case it is left alone.
    if (workDiaryPage == this)
        workDiaryPage = nullptr;
}

void WorkDiaryPage::Image37Click()
{
    OpenPage();
}

void WorkDiaryPage::Button185Click()
{
    // TfrmWorkDiary fills in date, department and name only when it finds this caption.
    NewRecord(TfrmWorkDiary::NewCaption());
}

void WorkDiaryPage::Button257Click()
{
    EditCurrent();
}

void WorkDiaryPage::DBGrid24DblClick()
{
    EditCurrent();
}

void WorkDiaryPage::CheckBox4Click()
{
    // Must match the check box name in descriptor.lists.
    EnableFilterList(QStringLiteral("CheckBox4"));
}

void WorkDiaryPage::CheckBox14Click()
{
    EnableFilterList(QStringLiteral("CheckBox14"));
}

void WorkDiaryPage::Button186Click()
{
    RunQuery();
}

void WorkDiaryPage::Button198Click()
{
    ShowAll();
}

void WorkDiaryPage::Button258Click()
{
    DeleteSelected();
}

void WorkDiaryPage::Button259Click()
{
    ClearAll();
}

void WorkDiaryPage::Button260Click()
{
    ReadCurrent();
}

void WorkDiaryPage::Button262Click()
{
    // Goes to the same print form as the dialog's "Print" button. The descriptor sets no report,
    // so the inherited PrintReport is not used here.
    frmWorkDiaryPrint()->Preview();
}

void WorkDiaryPage::Button263Click()
{
    SendTo();
}

void WorkDiaryPage::Button264Click()
{
    ViewQueue();
}
