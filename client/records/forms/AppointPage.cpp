/*
 * Sets up the meeting page as data and leaves the behaviour to the shared RecordPage base.
 * Describe fills a descriptor with columns, statements, filters and buttons whose callbacks lead
 * back to this page's handlers, and the handlers pass control on to the base, the print form or
 * StartParlex. Page and print form are both given DataM->TAppointQuery, so they work on the same
 * result set. DataM has to exist before a page is constructed, because Describe takes addresses
 * inside it.
 */
#include "client/records/forms/AppointPage.h"

#include "client/core/Parlex.h"
#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/records/Appoint.h"
#include "client/core/forms/RecordCards.h"
#include "client/records/forms/TfrmAppoint.h"

#include <QPointer>

AppointPage *appointPage = nullptr;

records_ui::CardReport *RepParlex()
{
    // QPointer turns null when the form is destroyed elsewhere, for instance by a parent, so the
    // next call builds a new form instead of returning a dangling pointer. While the form lives,
    // repeated calls return the same one.
    static QPointer<records_ui::CardReport> form;
    if (!form) {
        records_ui::CardDescriptor descriptor;
        descriptor.name = QStringLiteral("RepParlex");
        descriptor.title = QStringLiteral("Conference content");
        descriptor.titleBand = false;
        descriptor.heading = QStringLiteral("subject");
        descriptor.fields = {{QStringLiteral("Date:"), QStringLiteral("todate")},
                             {QStringLiteral("Time:"), QStringLiteral("totime")},
                             {QStringLiteral("Held sector:"), QStringLiteral("department")},
                             {QStringLiteral("Recorder:"), QStringLiteral("recorder")}};
        descriptor.lines = {{QStringLiteral("Invitee:"), QStringLiteral("members")},
                            {QStringLiteral("Participants:"), QStringLiteral("members2")}};
        descriptor.text = QStringLiteral("content");
        form = new records_ui::CardReport(descriptor, DataM->TAppointQuery, mainFrm);
    }
    return form;
}

// Runs before the base class is constructed, since its result is the base constructor's argument.
// It may therefore only store page in the callbacks; calling a method or reading a member through
// it here would be undefined behaviour.
records_ui::PageDescriptor AppointPage::Describe(AppointPage *page)
{
    using records_ui::PageListFilter;
    records_ui::PageDescriptor descriptor;
    descriptor.panel = QStringLiteral("Panel38");
    descriptor.title = QStringLiteral("Meeting");
    descriptor.type = &records::AppointType();
    descriptor.query = &DataM->TAppointQuery;
    descriptor.source = &DataM->TAppointDS;
    descriptor.grid = QStringLiteral("DBGridEh4");
    descriptor.columns = {
        {QStringLiteral("todate"), QStringLiteral("Date")},
        {QStringLiteral("totime"), QStringLiteral("Time")},
        {QStringLiteral("subject"), QStringLiteral("Theme")},
        {QStringLiteral("department"), QStringLiteral("Held sector")},
        {QStringLiteral("recorder"), QStringLiteral("Recorder")},
    };
    // The condition 1=1 holds for any row, so the statement is valid with no filter set and can be
    // extended with plain "and" terms. Unlike allStatement it asks for no row order.
    descriptor.queryStatement = QStringLiteral("select * from t_appoint where 1=1");
    descriptor.allStatement = QStringLiteral("select * from t_appoint order by id desc");
    // The name CheckBox29 is also what CheckBox29Click passes to EnableFilterList, so the two
    // strings must change together.
    descriptor.lists = {
        {QStringLiteral("CheckBox29"),
         QStringLiteral("Department"),
         QStringLiteral("AppointDepartmentList"),
         PageListFilter::Source::Departments,
         QStringLiteral("department"),
         {},
         {},
         [page] { page->CheckBox29Click(); }},
    };
    descriptor.texts = {{QStringLiteral("AppointSubjectEdit"), QStringLiteral("Subject"), QStringLiteral("subject"), {}}};
    records_ui::PageDateRange dates;
    dates.fromCheck = QStringLiteral("AppointFromCheck");
    dates.fromPicker = QStringLiteral("AppointFromDate");
    dates.toCheck = QStringLiteral("AppointToCheck");
    dates.toPicker = QStringLiteral("AppointToDate");
    dates.column = QStringLiteral("todate");
    descriptor.dates = dates;
    descriptor.buttons = {
        {QStringLiteral("Button319"), QStringLiteral("Meeting"), [page] { page->Button319Click(); }},
        {QStringLiteral("Button327"), QStringLiteral("Edit / View"), [page] { page->Button327Click(); }},
        {QStringLiteral("Button320"), QStringLiteral("Query"), [page] { page->Button320Click(); }},
        {QStringLiteral("Button321"), QStringLiteral("All"), [page] { page->Button321Click(); }},
        {QStringLiteral("Button323"), QStringLiteral("Send To"), [page] { page->Button323Click(); }},
        {QStringLiteral("Button326"), QStringLiteral("Delete"), [page] { page->Button326Click(); }},
        {QStringLiteral("Button325"), QStringLiteral("Clear"), [page] { page->Button325Click(); }},
        {QStringLiteral("Button324"), QStringLiteral("View the queue"), [page] { page->Button324Click(); }},
        {QStringLiteral("Button322"), QStringLiteral("Print record"), [page] { page->Button322Click(); }},
        {QStringLiteral("Button328"), QStringLiteral("Video conferencing"), [page] { page->Button328Click(); }},
    };
    descriptor.doubleClick = [page] { page->DBGridEh4DblClick(); };
    // DataM is read when the dialog is made, not when the descriptor is built. This dialog takes
    // the department and user sources besides the meetings' own.
    descriptor.dialog = [](QWidget *parent) {
        return new TfrmAppoint(DataM->TAppointDS, DataM->departmentDS, DataM->userDS, parent);
    };
    return descriptor;
}

AppointPage::AppointPage(TmainFrm &frame) : RecordPage(frame, Describe(this))
{
    appointPage = this;
}

AppointPage::~AppointPage()
{
    // A page built later takes over the pointer. If page A is followed by page B, destroying A
    // must leave appointPage on B, so a page clears the pointer only while it still holds it.
    if (appointPage == this)
        appointPage = nullptr;
}

void AppointPage::Image46Click()
{
    OpenPage();
}

void AppointPage::Button319Click()
{
    NewRecord(TfrmAppoint::NewCaption());
}

void AppointPage::DBGridEh4DblClick()
{
    EditCurrent();
}

void AppointPage::Button327Click()
{
    EditCurrent();
}

void AppointPage::CheckBox29Click()
{
    EnableFilterList(QStringLiteral("CheckBox29"));
}

void AppointPage::Button320Click()
{
    RunQuery();
}

void AppointPage::Button321Click()
{
    ShowAll();
}

void AppointPage::Button323Click()
{
    SendTo();
}

void AppointPage::Button326Click()
{
    DeleteSelected();
}

void AppointPage::Button325Click()
{
    ClearAll();
}

void AppointPage::Button324Click()
{
    ViewQueue();
}

void AppointPage::Button322Click()
{
    // The print form is built on the first preview, not together with the page.
    RepParlex()->Preview();
}

void AppointPage::Button328Click()
{
    StartParlex(true);
}
