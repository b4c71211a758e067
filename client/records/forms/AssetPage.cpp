/*
 * Describes the asset page and its printed register, and connects the page's controls to the
 * shared RecordPage operations. The constructor hands the result of Describe to the base; later a
 * click runs a callback from that descriptor, which calls the handler here, which in turn calls
 * one base method. The four asset states appear both in the state filter and in the register's
 * counts, and the two sets have to agree. DataM must be in place before the page is made, since
 * the descriptor keeps addresses of its query and data source.
 */
#include "client/records/forms/AssetPage.h"

#include "client/core/TDataM.h"
#include "client/records/Asset.h"
#include "client/records/forms/TfrmAsset.h"

AssetPage *assetPage = nullptr;

namespace {

// Zero-based position of "description" in the column list of Describe: no is 0, title 1,
// department 2, name 3, description 4. Adding, removing or moving a column before it means
// changing this number.
constexpr int DescriptionColumn = 4;

}  // namespace

// Static and independent of any page object, so Describe can call it while the page is still being
// constructed.
records_ui::ReportDescriptor AssetPage::RepAsset()
{
    using records_ui::ReportSummary;
    records_ui::ReportDescriptor descriptor;
    descriptor.name = QStringLiteral("RepAsset");
    descriptor.title = QStringLiteral("Asset register");
    descriptor.fixedTitle = true;
    descriptor.columns = {
        {QStringLiteral("NO."), QStringLiteral("NO"), {}, 3},
        {QStringLiteral("Asset Name"), QStringLiteral("Title"), {}, 4},
        {QStringLiteral("Department"), QStringLiteral("DEPARTMENT"), {}, 3},
        {QStringLiteral("User"), QStringLiteral("NAME"), {}, 3},
        {QStringLiteral("State"), QStringLiteral("STATE"), {}, 3},
    };
    // This first count carries no condition, while the loop below adds one conditional count per
    // state. A row with a different or empty state raises only the total, so the four counts can
    // add up to less than it.
    descriptor.summaries = {{QStringLiteral("Total:"), ReportSummary::Kind::Count, {}, {}, {}, {}}};
    // For "Normal" this gives the label "Normal:" and the condition state='Normal'. The name is
    // placed between the quotes unescaped, so it must not contain a quote itself. A state added
    // here belongs in the CheckBox8 list as well.
    for (const char *state : {"Normal", "Maintenance", "Stock", "Damaged"}) {
        descriptor.summaries.append({QLatin1String(state) + QLatin1Char(':'),
                                     ReportSummary::Kind::Count,
                                     {},
                                     {},
                                     QStringLiteral("state='%1'").arg(QLatin1String(state)),
                                     {}});
    }
    return descriptor;
}

// The page is not yet constructed at this point: the pointer is captured for later clicks and must
// not be dereferenced in the body.
records_ui::PageDescriptor AssetPage::Describe(AssetPage *page)
{
    using records_ui::PageListFilter;
    records_ui::PageDescriptor descriptor;
    descriptor.panel = QStringLiteral("Panel23");
    descriptor.title = QStringLiteral("Asset");
    descriptor.type = &records::AssetType();
    descriptor.query = &DataM->TAssetQuery;
    descriptor.source = &DataM->TAssetDS;
    descriptor.grid = QStringLiteral("DBGrid22");
    descriptor.columns = {
        {QStringLiteral("no"), QStringLiteral("NO.")},
        {QStringLiteral("title"), QStringLiteral("Asset Name")},
        {QStringLiteral("department"), QStringLiteral("department")},
        {QStringLiteral("name"), QStringLiteral("Users")},
        {QStringLiteral("description"), QStringLiteral("Description")},
        {QStringLiteral("state"), QStringLiteral("State")},
    };
    descriptor.hintColumn = DescriptionColumn;
    descriptor.queryStatement = QStringLiteral("select * from T_asset where 1=1");
    descriptor.allStatement = QStringLiteral("select * from t_asset order by id desc");
    descriptor.texts = {
        {QStringLiteral("AssetTitleEdit"), QStringLiteral("Asset Name"), QStringLiteral("title"), {}},
        {QStringLiteral("AssetNoEdit"), QStringLiteral("NO."), QStringLiteral("no"), {}},
    };
    // Each entry starts with the check box name that its click handler gives to EnableFilterList.
    // The Departments and Staff entries leave their values empty, while the Items entry spells out
    // its own and names Normal once more after them.
    descriptor.lists = {
        {QStringLiteral("CheckBox23"),
         QStringLiteral("Department"),
         QStringLiteral("AssetDepartmentList"),
         PageListFilter::Source::Departments,
         QStringLiteral("department"),
         {},
         {},
         [page] { page->CheckBox23Click(); }},
        {QStringLiteral("CheckBox24"),
         QStringLiteral("Name"),
         QStringLiteral("AssetNameList"),
         PageListFilter::Source::Staff,
         QStringLiteral("name"),
         {},
         {},
         [page] { page->CheckBox24Click(); }},
        {QStringLiteral("CheckBox8"),
         QStringLiteral("State"),
         QStringLiteral("AssetStateList"),
         PageListFilter::Source::Items,
         QStringLiteral("state"),
         {QStringLiteral("Normal"), QStringLiteral("Maintenance"), QStringLiteral("Stock"), QStringLiteral("Damaged")},
         QStringLiteral("Normal"),
         [page] { page->CheckBox8Click(); }},
    };
    descriptor.buttons = {
        {QStringLiteral("Button188"), QStringLiteral("Add"), [page] { page->Button188Click(); }},
        {QStringLiteral("Button302"), QStringLiteral("Edit / View"), [page] { page->Button302Click(); }},
        {QStringLiteral("Button189"), QStringLiteral("Query"), [page] { page->Button189Click(); }},
        {QStringLiteral("Button190"), QStringLiteral("All"), [page] { page->Button190Click(); }},
        {QStringLiteral("Button298"), QStringLiteral("Send to"), [page] { page->Button298Click(); }},
        {QStringLiteral("Button301"), QStringLiteral("Delete"), [page] { page->Button301Click(); }},
        {QStringLiteral("Button300"), QStringLiteral("Clear"), [page] { page->Button300Click(); }},
        {QStringLiteral("Button299"), QStringLiteral("View the queue"), [page] { page->Button299Click(); }},
        {QStringLiteral("Button297"), QStringLiteral("Print Report"), [page] { page->Button297Click(); }},
    };
    descriptor.doubleClick = [page] { page->DBGrid22DblClick(); };
    // The register layout is built together with the page and kept in the descriptor, as
    // PrintReport is called without an argument.
    descriptor.report = RepAsset();
    descriptor.dialog = [](QWidget *parent) { return new TfrmAsset(DataM->TAssetDS, parent); };
    return descriptor;
}

AssetPage::AssetPage(TmainFrm &frame) : RecordPage(frame, Describe(this))
{
    // Assigned after the base constructor has returned, so code that runs during base construction
    // does not see this page through assetPage yet.
    assetPage = this;
}

AssetPage::~AssetPage()
{
    // If a newer page has registered itself in the meantime, destroying this one leaves the
    // pointer on the newer page.
    if (assetPage == this)
        assetPage = nullptr;
}

void AssetPage::Image34Click()
{
    OpenPage();
}

void AssetPage::Button188Click()
{
    NewRecord(TfrmAsset::RegisterCaption());
}

void AssetPage::DBGrid22DblClick()
{
    EditCurrent();
}

void AssetPage::Button302Click()
{
    EditCurrent();
}

void AssetPage::CheckBox8Click()
{
    EnableFilterList(QStringLiteral("CheckBox8"));
}

void AssetPage::CheckBox23Click()
{
    EnableFilterList(QStringLiteral("CheckBox23"));
}

void AssetPage::CheckBox24Click()
{
    EnableFilterList(QStringLiteral("CheckBox24"));
}

void AssetPage::Button189Click()
{
    // A statement the database rejects is ignored.
    RunQuery();
}

void AssetPage::Button190Click()
{
    ShowAll();
}

void AssetPage::Button298Click()
{
    SendTo();
}

void AssetPage::Button301Click()
{
    DeleteSelected();
}

void AssetPage::Button300Click()
{
    ClearAll();
}

void AssetPage::Button299Click()
{
    ViewQueue();
}

void AssetPage::Button297Click()
{
    PrintReport();
}
