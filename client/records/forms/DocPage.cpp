/*
 * Describes the documents page and routes its buttons to the shared RecordPage operations. As with
 * other record pages, Describe supplies the columns, statements, filters and callbacks, and the
 * handlers are thin calls into the base. What is particular here is the file behind each record:
 * currentPath reads it from the current row of the page's query, and the two open buttons hand it
 * to the base. The query lives in DataM, which must exist before the page is constructed.
 */
#include "client/records/forms/DocPage.h"

#include "client/core/TDataM.h"
#include "client/records/Doc.h"
#include "client/records/forms/TfrmDoc.h"
#include "platform/db/Query.h"

DocPage *docPage = nullptr;

// Called while the base class is still waiting for its argument, so page may be captured in the
// callbacks but not used until construction is over.
records_ui::PageDescriptor DocPage::Describe(DocPage *page)
{
    using records_ui::PageListFilter;
    records_ui::PageDescriptor descriptor;
    descriptor.panel = QStringLiteral("Panel39");
    descriptor.title = QStringLiteral("Documents");
    descriptor.type = &records::DocType();
    descriptor.query = &DataM->TDocQuery;
    descriptor.source = &DataM->TDocDS;
    descriptor.grid = QStringLiteral("DBGridEh5");
    descriptor.columns = {
        {QStringLiteral("department"), QStringLiteral("Department")},
        {QStringLiteral("name"), QStringLiteral("Author")},
        {QStringLiteral("title"), QStringLiteral("Title")},
        {QStringLiteral("kind"), QStringLiteral("Type")},
        {QStringLiteral("checked"), QStringLiteral("Sign")},
        {QStringLiteral("status"), QStringLiteral("State")},
    };
    descriptor.queryStatement = QStringLiteral("select * from T_doc where 1=1");
    descriptor.allStatement = QStringLiteral("select * from t_doc order by id desc");
    // The State filter works on the status column, not on checked, which the grid shows as "Sign".
    // The Type values come from TfrmDoc::Kinds(), and taking front() requires that list to hold at
    // least one kind.
    descriptor.lists = {
        {QStringLiteral("CheckBox28"),
         QStringLiteral("Department"),
         QStringLiteral("DocDepartmentList"),
         PageListFilter::Source::Departments,
         QStringLiteral("department"),
         {},
         {},
         [page] { page->CheckBox28Click(); }},
        {QStringLiteral("CheckBox30"),
         QStringLiteral("Name"),
         QStringLiteral("DocNameList"),
         PageListFilter::Source::Staff,
         QStringLiteral("name"),
         {},
         {},
         [page] { page->CheckBox30Click(); }},
        {QStringLiteral("CheckBox31"),
         QStringLiteral("State"),
         QStringLiteral("DocStateList"),
         PageListFilter::Source::Items,
         QStringLiteral("status"),
         {QStringLiteral("Request approval"), QStringLiteral("Signed")},
         QStringLiteral("Request approval"),
         [page] { page->CheckBox31Click(); }},
        {QStringLiteral("CheckBox32"), QStringLiteral("Type"), QStringLiteral("DocKindList"),
         PageListFilter::Source::Items, QStringLiteral("kind"), TfrmDoc::Kinds(), TfrmDoc::Kinds().front(),
         [page] { page->CheckBox32Click(); }},
    };
    descriptor.texts = {{QStringLiteral("DocTitleEdit"), QStringLiteral("Title"), QStringLiteral("title"), {}}};
    descriptor.buttons = {
        {QStringLiteral("Button329"), QStringLiteral("Add"), [page] { page->Button329Click(); }},
        {QStringLiteral("Button337"), QStringLiteral("Edit / View"), [page] { page->Button337Click(); }},
        {QStringLiteral("Button330"), QStringLiteral("Query"), [page] { page->Button330Click(); }},
        {QStringLiteral("Button331"), QStringLiteral("All"), [page] { page->Button331Click(); }},
        {QStringLiteral("Button333"), QStringLiteral("Send to"), [page] { page->Button333Click(); }},
        {QStringLiteral("Button139"), QStringLiteral("Request approval"), [page] { page->Button139Click(); }},
        {QStringLiteral("Button336"), QStringLiteral("Remove"), [page] { page->Button336Click(); }},
        {QStringLiteral("Button335"), QStringLiteral("Clear"), [page] { page->Button335Click(); }},
        {QStringLiteral("Button338"), QStringLiteral("Open"), [page] { page->Button338Click(); }},
        {QStringLiteral("Button141"), QStringLiteral("Open Folder"), [page] { page->Button141Click(); }},
        {QStringLiteral("Button334"), QStringLiteral("View the queue"), [page] { page->Button334Click(); }},
    };
    descriptor.doubleClick = [page] { page->DBGridEh5DblClick(); };
    // The callback captures nothing and looks up DataM at the time a dialog is requested.
    descriptor.dialog = [](QWidget *parent) { return new TfrmDoc(DataM->TDocDS, parent); };
    return descriptor;
}

DocPage::DocPage(TmainFrm &frame) : RecordPage(frame, Describe(this))
{
    docPage = this;
}

DocPage::~DocPage()
{
    // The comparison matters when two pages overlap: after a second page has taken over docPage,
    // the end of the first must not reset it.
    if (docPage == this)
        docPage = nullptr;
}

// Gives the stored path of the document in the current row, or an empty string when there is no
// row to read. The file itself is not checked here, so a returned path need not exist on disk.
QString DocPage::currentPath() const
{
    // The order counts: a query that is not active is rejected before it is asked whether it has
    // rows, and filepath is read only when both tests have passed.
    if (!query().Active() || query().IsEmpty())
        return {};
    return query().asText(QStringLiteral("filepath"));
}

void DocPage::Image47Click()
{
    OpenPage();
}

void DocPage::Button329Click()
{
    NewRecord(TfrmDoc::AddCaption());
}

void DocPage::Button337Click()
{
    EditCurrent();
}

void DocPage::DBGridEh5DblClick()
{
    EditCurrent();
}

void DocPage::CheckBox28Click()
{
    EnableFilterList(QStringLiteral("CheckBox28"));
}

void DocPage::CheckBox30Click()
{
    EnableFilterList(QStringLiteral("CheckBox30"));
}

void DocPage::CheckBox31Click()
{
    EnableFilterList(QStringLiteral("CheckBox31"));
}

void DocPage::CheckBox32Click()
{
    EnableFilterList(QStringLiteral("CheckBox32"));
}

void DocPage::Button330Click()
{
    // A statement the database rejects is ignored.
    RunQuery();
}

void DocPage::Button331Click()
{
    ShowAll();
}

void DocPage::Button333Click()
{
    SendTo();
}

// Takes a different base operation from the "Send to" button. The caption "Request approval" also
// occurs as a status value in the State filter, but the two strings are independent, so rewording
// the button does not alter the filter.
void DocPage::Button139Click()
{
    RequestApproval();
}

void DocPage::Button336Click()
{
    DeleteSelected();
}

void DocPage::Button335Click()
{
    ClearAll();
}

void DocPage::Button338Click()
{
    // The path is fetched anew on each click, so it follows the row that is current at that
    // moment. It may be empty and is passed on as it is.
    OpenDocumentFile(currentPath());
}

void DocPage::Button141Click()
{
    // Receives the path of the document file, not of its folder, from the same source as
    // Button338Click.
    OpenDocumentFolder(currentPath());
}

void DocPage::Button334Click()
{
    ViewQueue();
}
