/*
 * Runs the local library: a category tree and a grid over the table doc, with commands to add,
 * remove, search, open, share, clear and delete. The constructor shapes the data source and
 * registers build(), which makes the widgets when the panel is first needed. A tree click stores
 * its category in LibraryCategory, and adding, searching and clearing work from that value.
 * Category views and searches replace the statement of the shared docQuery, while bulk changes go
 * through the connection and are followed by a Requery so that the grid shows them.
 */
#include "client/desk/forms/LibraryPage.h"

#include "client/core/Globals.h"
#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/PageMaker.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/Library.h"
#include "client/desk/Playlist.h"
#include "client/desk/forms/InstallPlayer.h"
#include "client/desk/forms/PlayerPage.h"
#include "client/exchange/SharedResources.h"
#include "client/desk/forms/BrowserPage.h"
#include "platform/shell/Shell.h"
#include "platform/ui/OpenDocument.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/GridBinding.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The query belongs to the data module, not to the page, so its statement and current row are
// shared with whatever else uses docQuery.
db::Query &doc()
{
    return DataM->docQuery;
}

const QString ChooseCategory = QStringLiteral("Please select a category!");
// The page maker is registered, run and shown under this one name; build() would not be reached if
// those places differed.
const QString PanelName = QStringLiteral("Panel12");

}  // namespace

LibraryPage::LibraryPage(TmainFrm &frame, QWidget *parent) : QWidget(parent), frame_(frame)
{
    setObjectName(QStringLiteral("LibraryPage"));
    // The data source is shaped now, whether or not the page is ever shown; the grid made later
    // only binds to it, and leaves the statement of a category shown before alone.
    DataM->docDS.setColumns({{QStringLiteral("title"), QStringLiteral("Title")},
                             {QStringLiteral("path"), QStringLiteral("Save Path")},
                             {QStringLiteral("kind"), QStringLiteral("Kind")},
                             {QStringLiteral("share"), QStringLiteral("Share")},
                             {QStringLiteral("downcount"), QStringLiteral("Count")}});
    // Sorting needs a base statement before any category is clicked; until then it is the one for
    // the default, "Music".
    DataM->docDS.setSortStatement(LibraryStatement(LibraryCategory));
    addPageMakerOf(frame_, PanelName, this, &LibraryPage::build);
}

// PageControl2 doubles as the mark that build() has run, so a later call does nothing. The method
// can be const because it asks the frame to run the registered maker and changes no member itself.
void LibraryPage::make() const
{
    if (!PageControl2)
        frame_.makePage(PanelName);
}

// The wish is also kept in treeExpanded_, so a call made before the tree exists is carried out by
// build().
void LibraryPage::ExpandTree()
{
    treeExpanded_ = true;
    if (TreeView2)
        TreeView2->expandAll();
}

// Called through the page maker registered in the constructor. It has no check of its own against
// a second run; make() tests PageControl2 before asking for it. Widgets come first, then the
// connections, then the layouts, since each stage uses the pointers set by the one before.
void LibraryPage::build()
{
    fillPanel(parentWidget(), this);
    PageControl2 = namedControl<QTabWidget>(this, "PageControl2");
    auto *local = new QWidget(PageControl2);
    local->setObjectName(QStringLiteral("TabSheet"));

    TreeView2 = namedControl<QTreeWidget>(local, "TreeView2");
    TreeView2->setHeaderHidden(true);
    // The root carries the text AllCategory and the categories hang below it, so a click on the
    // root passes that text on just like a category name.
    auto *root = new QTreeWidgetItem(TreeView2, {AllCategory});
    for (const QString &c : LibraryCategories())
        new QTreeWidgetItem(root, {c});
    TreeView2->setMaximumWidth(160);
    if (treeExpanded_)
        TreeView2->expandAll();
    connect(TreeView2, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { TreeView2Click(node); });

    Button105 = namedButton(local, "Button105", QStringLiteral("All"));
    Button86 = namedButton(local, "Button86", QStringLiteral("Add directory"));
    Button87 = namedButton(local, "Button87", QStringLiteral("Add file"));
    Button88 = namedButton(local, "Button88", QStringLiteral("Remove"));
    auto *titleLabel = new QLabel(QStringLiteral("Title"), local);
    etFileName = namedControl<QLineEdit>(local, "etFileName");
    titleLabel->setBuddy(etFileName);
    btSearch = namedButton(local, "btSearch", QStringLiteral("Query"));
    Button241 = namedButton(local, "Button241", QStringLiteral("Open"));
    Button242 = namedButton(local, "Button242", QStringLiteral("Open Folder"));
    Button243 = namedButton(local, "Button243", QStringLiteral("Share"));
    Button244 = namedButton(local, "Button244", QStringLiteral("Cancel"));
    Button245 = namedButton(local, "Button245", QStringLiteral("Cancel All"));

    DBGrid6 = namedControl<QTableView>(local, "DBGrid6");
    ui::bindGrid(DBGrid6, &DataM->docDS);
    DBGrid6->horizontalHeader()->setStretchLastSection(true);
    // The signal's index is dropped: the handler opens the query's current row, exactly as the
    // button does.
    connect(DBGrid6, &QTableView::doubleClicked, this, &LibraryPage::Button241Click);

    menu = new QMenu(this);
    struct Item {
        const char *name;
        const char *text;
        void (LibraryPage::*handler)();
    };
    // Commands that also have a button name the same handler here, so a change to one serves both.
    // Clear and Delete File have no button on this page.
    const Item items[] = {
        {"N_AddDirectory", "Add directory", &LibraryPage::Button86Click},
        {"N_AddFile", "Add file", &LibraryPage::Button87Click},
        {"N_Remove", "Remove", &LibraryPage::Button88Click},
        {"N_Open", "Open", &LibraryPage::Button241Click},
        {"N_OpenFolder", "Open the folder where the", &LibraryPage::Button242Click},
        {"N_Share", "Share", &LibraryPage::Button243Click},
        {"N_ShareCancel", "Share cancellation", &LibraryPage::Button244Click},
        {"N_CancelAll", "All sharing abolition of", &LibraryPage::Button245Click},
        {"N_Clear", "Clear", &LibraryPage::ClearClick},
        {"N_DeleteFile", "Delete File", &LibraryPage::DeleteFileClick},
    };
    for (const Item &i : items) {
        QAction *a = menu->addAction(QString::fromLatin1(i.text));
        a->setObjectName(QLatin1String(i.name));
        connect(a, &QAction::triggered, this, i.handler);
    }
    DBGrid6->setContextMenuPolicy(Qt::CustomContextMenu);
    // A table view reports this position in viewport coordinates, so it is mapped through the
    // viewport. Mapping it through the grid would shift the menu by the size of the headers.
    connect(DBGrid6, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { menu->popup(DBGrid6->viewport()->mapToGlobal(at)); });

    // The table copies the button pointers, so it has to stand after the buttons are made; earlier
    // it would hold nulls.
    const std::pair<QPushButton *, void (LibraryPage::*)()> buttons[] = {
        {Button105, &LibraryPage::Button105Click}, {Button86, &LibraryPage::Button86Click},
        {Button87, &LibraryPage::Button87Click},   {Button88, &LibraryPage::Button88Click},
        {btSearch, &LibraryPage::btSearchClick},   {Button241, &LibraryPage::Button241Click},
        {Button242, &LibraryPage::Button242Click}, {Button243, &LibraryPage::Button243Click},
        {Button244, &LibraryPage::Button244Click}, {Button245, &LibraryPage::Button245Click},
    };
    for (const auto &[button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, handler);
    // Each change of the text runs the search again, so the list narrows while the user types and
    // "Query" merely repeats it.
    connect(etFileName, &QLineEdit::textChanged, this, &LibraryPage::btSearchClick);

    // The button rows wrap on a narrow window instead of widening it.
    auto *searchBar = new QWidget(local);
    auto *searchRow = new ui::FlowLayout(searchBar);
    etFileName->setMinimumWidth(200);
    searchRow->addWidget(Button105);
    searchRow->addWidget(Button86);
    searchRow->addWidget(Button87);
    searchRow->addWidget(Button88);
    searchRow->addWidget(titleLabel);
    searchRow->addWidget(etFileName);
    searchRow->addWidget(btSearch);
    auto *commandBar = new QWidget(local);
    auto *commands = new ui::FlowLayout(commandBar);
    for (QPushButton *b : {Button241, Button242, Button243, Button244, Button245})
        commands->addWidget(b);
    auto *right = new QVBoxLayout;
    right->addWidget(searchBar);
    // The stretch factor gives the spare height to the grid, and the two button bars keep the
    // height their wrapped rows need.
    right->addWidget(DBGrid6, 1);
    right->addWidget(commandBar);
    auto *row = new QHBoxLayout(local);
    row->addWidget(TreeView2);
    row->addLayout(right, 1);

    PageControl2->addTab(local, QStringLiteral("Local Resources"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(PageControl2);
}

// ShowPage comes first because it is what gets the widgets made; PageControl2 may be null before
// it. The query is opened only if it is inactive, so coming back to the page keeps the category or
// search shown before.
void LibraryPage::Image24Click()
{
    frame_.ShowPage(frame_.page(PanelName));
    PageControl2->setCurrentIndex(0);
    if (!doc().Active())
        doc().Open();
}

// The data source gets the same statement as the query, so that a later sort by a column title
// stays within this category. Without the first line a title click would sort the rows of the
// statement set before.
void LibraryPage::showCategory(const QString &category)
{
    DataM->docDS.setSortStatement(LibraryStatement(category));
    doc().setSQL(LibraryStatement(category));
    doc().Open();
}

// Clicking "Music" sets LibraryCategory to "Music" and lists that kind. Clicking the root stores
// AllCategory, after which the two add commands ask for a real category.
void LibraryPage::TreeView2Click(QTreeWidgetItem *node)
{
    if (!node)
        return;
    LibraryCategory = node->text(0);
    showCategory(LibraryCategory);
}

void LibraryPage::Button105Click()
{
    showCategory(AllCategory);
}

// New rows are filed under LibraryCategory, so a real category must be chosen first; AllCategory
// is not a kind a file can have. A cancelled folder dialog gives an empty path and changes
// nothing. The scan works on the connection, not on docQuery, hence the Requery at the end.
void LibraryPage::Button86Click()
{
    if (LibraryCategory == AllCategory) {
        ui::inform(this, ChooseCategory);
        return;
    }
    const QString folder = ui::getExistingDirectory(this, QStringLiteral("Select"));
    if (folder.isEmpty())
        return;
    ScanFolderIntoLibrary(DataM->ADOConnection1, folder, QStringLiteral("all"), LibraryCategory);
    doc().Requery();
}

// Follows the same steps as adding a directory, for a single file: category check, dialog, insert
// through the connection, Requery.
void LibraryPage::Button87Click()
{
    if (LibraryCategory == AllCategory) {
        ui::inform(this, ChooseCategory);
        return;
    }
    const QString file = ui::getOpenFileName(this);
    if (file.isEmpty())
        return;
    AddFileToLibrary(DataM->ADOConnection1, file, LibraryCategory);
    doc().Requery();
}

// The rows to remove come from the grid's selection, and DBGrid6 is null until the widgets are
// made, hence make().
void LibraryPage::Button88Click()
{
    make();
    DataM->docDS.deleteRows(ui::selectedRows(DBGrid6));
}

// The text is bound as a parameter between two percent signs, so quotes in it cannot break the
// statement: typing "love" binds "%love%" and matches titles containing it. An empty box binds
// "%%", which matches any title that is not null. The value is bound after setSQL because it
// belongs to the new statement, and before Open, which runs it.
void LibraryPage::btSearchClick()
{
    make();
    const QString statement = LibrarySearchStatement(LibraryCategory);
    DataM->docDS.setSortStatement(statement);
    doc().setSQL(statement);
    doc().bind(QStringLiteral("title"), QLatin1Char('%') + etFileName->text() + QLatin1Char('%'));
    doc().Open();
}

// An empty string means that there is no file to act on: the query is closed, has no rows or has
// no current row. The callers test for it before they go on. Otherwise the path is joined from the
// row's path and fname fields.
QString LibraryPage::currentFile() const
{
    if (!doc().Active() || doc().IsEmpty() || doc().currentRow() < 0)
        return {};
    return DocFilePath(doc().asText(QStringLiteral("path")), doc().asText(QStringLiteral("fname")));
}

// The order of the tests decides where a file goes. An audio file is handed to the player only if
// the player page exists; without one it falls through to the browser page and then to the
// desktop, like any other file.
void OpenLibraryFile(const QString &file)
{
    if (file.isEmpty())
        return;
    // Audio plays in the music player (its lyrics beside it); pages and texts open in the browser
    // page's current tab; every other kind goes to the desktop, which never runs a program.
    if (PlayerPage *player = playerPage(); player && IsAudioFile(QFileInfo(file).fileName(), ConfigAudioKinds)) {
        player->PlayLibraryFile(file);
        return;
    }
    if (desk_ui::OpenFileInBrowserPage(file))
        return;
    ui::openDocument(nullptr, file);
}

void LibraryPage::Button241Click()
{
    OpenLibraryFile(currentFile());
}

void LibraryPage::Button242Click()
{
    const QString file = currentFile();
    if (!file.isEmpty())
        shell::exploreFolderOf(file);
}

// Edit, setValue and Post run in that order, and the first one to fail stops the chain; Cancel
// then drops the pending change so that the query is not left in the middle of an edit.
void LibraryPage::setShare(const QString &value)
{
    if (!doc().Active() || doc().IsEmpty())
        return;
    // Errors are swallowed: the list keeps its last state.
    if (!doc().Edit() || !doc().setValue(QStringLiteral("share"), value) || !doc().Post())
        doc().Cancel();
}

void LibraryPage::Button243Click()
{
    setShare(QStringLiteral("Shared"));
}

void LibraryPage::Button244Click()
{
    setShare(QStringLiteral("No"));
}

// Changes every row of doc, not just the category shown, by one statement on a separate query. The
// open docQuery still holds the old values then, so it is read again if the update succeeds.
void LibraryPage::Button245Click()
{
    if (ui::message(this, QStringLiteral("Are you sure you want to cancel all share?"), {}, ui::Icon::Warning,
                    ui::Buttons::YesNo)
        != ui::Answer::Yes)
        return;
    frame_.SetStatusText(QStringLiteral("Now the abolition of all to share, please wait ......"));
    if (db::Query(DataM->ADOConnection1, QStringLiteral("update doc set share='No'")).ExecSQL())
        doc().Requery();
    frame_.SetStatusText(QStringLiteral("Completed!"));
}

// Starts from the statement that empties the whole table and narrows it when a real category is
// current: with "Music" it deletes the rows whose kind is "Music". Rows go from the table, but the
// files themselves stay on disk.
void LibraryPage::ClearClick()
{
    if (ui::message(this, QStringLiteral("Are you sure you want to empty these resources?"), {}, ui::Icon::Warning,
                    ui::Buttons::YesNo)
        != ui::Answer::Yes)
        return;
    db::Query clear(DataM->ADOConnection1, QStringLiteral("delete from doc"));
    if (LibraryCategory != AllCategory) {
        clear.setSQL(QStringLiteral("delete from doc where kind=:kind"));
        clear.bind(QStringLiteral("kind"), LibraryCategory);
    }
    clear.ExecSQL();
    doc().Requery();
}

// The path is read before the row is deleted, because it is built from the current row, which is
// gone or a different one afterwards.
void LibraryPage::DeleteFileClick()
{
    const QString file = currentFile();
    if (file.isEmpty())
        return;
    if (ui::message(this, QStringLiteral("Really delete this file?"), {}, ui::Icon::Question, ui::Buttons::YesNo)
        == ui::Answer::No)
        return;
    doc().Delete();
    QFile::remove(file);
}
