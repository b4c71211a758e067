/*
 * Fills two tabs: one lists the download tasks and starts, suspends, deletes or opens them, the
 * other searches shared resources and turns a chosen hit into a download task. Both bind their
 * grids to data sources shared through DataM, and the handlers for a single row read the current
 * row of the query behind the grid. Starting, suspending and searching are passed on to
 * ResourceDownloads and ResourceSearch. After a hit is added, the search tab refreshes the task
 * tab and then calls the callback that shows it.
 */
#include "client/exchange/forms/ResourceTabs.h"

#include "client/core/Globals.h"
#include "client/core/ReceiveFolder.h"
#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/exchange/ResourceDownload.h"
#include "client/exchange/ResourceSearch.h"
#include "platform/shell/Shell.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/GridBinding.h"
#include "platform/ui/OpenDocument.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QAction *item(QMenu *menu, const char *name, const QString &text)
{
    auto *a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
}

// A table view reports the menu position in the coordinates of its viewport, not of the whole
// widget, so the viewport does the mapping; otherwise the menu would be off by the size of the
// headers.
void withMenu(QTableView *grid, QMenu *menu)
{
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint &at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
}

// Worked out on each call instead of being kept, so a changed ConfigSavePath counts from the next
// use.
QString downloadFolder()
{
    return ReceiveFolder(ConfigSavePath);
}

}  // namespace

DownloadTaskTab::DownloadTaskTab(ResourceDownloads &downloads, QWidget *parent) : QWidget(parent), downloads_(downloads)
{
    setObjectName(QStringLiteral("DownloadTaskTab"));
    // Each pair is a field and its caption. The id is not among the columns, yet the handlers read
    // it from the query, so the query must go on selecting it.
    DataM->downDS.setColumns({{QStringLiteral("filename"), QStringLiteral("Title")},
                              {QStringLiteral("Author"), QStringLiteral("Author")},
                              {QStringLiteral("length"), QStringLiteral("Size")},
                              {QStringLiteral("rate"), QStringLiteral("Completed(%)")},
                              {QStringLiteral("speed"), QStringLiteral("Speed(KB/s)")},
                              {QStringLiteral("status"), QStringLiteral("Status")},
                              {QStringLiteral("kind"), QStringLiteral("Kind")}});
    DataM->downDS.setSortStatement(QStringLiteral("select * from download"));
    DBGrid15 = namedControl<QTableView>(this, "DBGrid15");
    ui::bindGrid(DBGrid15, &DataM->downDS);
    DBGrid15->horizontalHeader()->setStretchLastSection(true);
    PopDownload = new QMenu(this);
    PopDownload->setObjectName(QStringLiteral("PopDownload"));
    N4 = item(PopDownload, "N4", QStringLiteral("To start the download"));
    N6 = item(PopDownload, "N6", QStringLiteral("Download suspended"));
    N5 = item(PopDownload, "N5", QStringLiteral("All start"));
    N7 = item(PopDownload, "N7", QStringLiteral("All suspended"));
    N145 = item(PopDownload, "N145", QStringLiteral("To delete the task"));
    N152 = item(PopDownload, "N152", QStringLiteral("To delete the task and files"));
    N153 = item(PopDownload, "N153", QStringLiteral("Open the download folder"));
    N154 = item(PopDownload, "N154", QStringLiteral("Open"));
    withMenu(DBGrid15, PopDownload);
    connect(N4, &QAction::triggered, this, &DownloadTaskTab::N4Click);
    connect(N5, &QAction::triggered, this, &DownloadTaskTab::N5Click);
    connect(N6, &QAction::triggered, this, &DownloadTaskTab::N6Click);
    connect(N7, &QAction::triggered, this, &DownloadTaskTab::N7Click);
    connect(N145, &QAction::triggered, this, &DownloadTaskTab::N145Click);
    connect(N152, &QAction::triggered, this, &DownloadTaskTab::N152Click);
    connect(N153, &QAction::triggered, this, &DownloadTaskTab::N153Click);
    connect(N154, &QAction::triggered, this, &DownloadTaskTab::N154Click);
    // A double click does the same as "Open", so it has no effect on a task without a saved file.
    connect(DBGrid15, &QTableView::doubleClicked, this, &DownloadTaskTab::N154Click);
    auto *column = new QVBoxLayout(this);
    column->addWidget(DBGrid15, 1);
}

// The first call opens the query and later ones read the table again. Each handler that changes
// tasks ends with it, so that the grid shows the new state.
void DownloadTaskTab::refresh()
{
    auto &q = DataM->downQuery;
    if (q.Active())
        q.Requery();
    else
        q.Open();
}

// Gives 0 when the query is closed, is empty or has no current row, and the callers take 0 as "no
// task". The tests run in this order so that the id is read only from an existing row.
qint64 DownloadTaskTab::currentTask() const
{
    const auto &q = DataM->downQuery;
    return q.Active() && !q.IsEmpty() && q.currentRow() >= 0 ? q.asInt(QStringLiteral("id")) : 0;
}

void DownloadTaskTab::N4Click()
{
    if (const qint64 id = currentTask())
        downloads_.start(id);
    // Runs even without a current task, so the command also opens a query that is still closed.
    refresh();
}

void DownloadTaskTab::N5Click()
{
    downloads_.startAll();
    refresh();
}

void DownloadTaskTab::N6Click()
{
    if (const qint64 id = currentTask())
        downloads_.suspend(id);
    refresh();
}

void DownloadTaskTab::N7Click()
{
    downloads_.suspendAll();
    refresh();
}

// The id is read once at the start, because the refresh at the end may move the current row.
void DownloadTaskTab::N145Click()
{
    const qint64 id = currentTask();
    if (!id)
        return;
    // Suspended before the row is deleted, so that the download is not left running for a task
    // that is no longer in the table.
    downloads_.suspend(id);
    db::Query q(DataM->ADOConnection1, QStringLiteral("delete from download where id=:id"));
    q.bind(QStringLiteral("id"), id);
    q.ExecSQL();
    refresh();
}

// Everything that depends on the task is looked up before N145Click, which deletes its row.
// N145Click reads the current task again, so the query has to stay on this row until then.
void DownloadTaskTab::N152Click()
{
    const qint64 id = currentTask();
    if (!id)
        return;
    const QString title = DataM->downQuery.asText(QStringLiteral("filename"));
    // The result is not checked: a task may have no partial file, and the removal then simply
    // fails.
    QFile::remove(downloadFolder() + QLatin1Char('/') + PartialFileName(title, id));
    // Only the file the task named is its own; another of the title's name is somebody else's.
    const QString saved = downloads_.savedFile(id);
    if (!saved.isEmpty())
        QFile::remove(saved);
    N145Click();
}

void DownloadTaskTab::N153Click()
{
    shell::exploreFolder(downloadFolder());
}

void DownloadTaskTab::N154Click()
{
    // Without a current task the path stays empty and nothing is opened, just as when the task has
    // no saved file.
    const qint64 id = currentTask();
    const QString path = id ? downloads_.savedFile(id) : QString();
    if (path.isEmpty())
        return;
    // A handler set in openFile takes the place of the default way of opening.
    if (openFile)
        openFile(path);
    else
        ui::openDocument(this, path);
}

ResourceSearchTab::ResourceSearchTab(ResourceSearch &search, ResourceDownloads &downloads, DownloadTaskTab &tasks,
                                     std::function<void()> showDownloads, QWidget *parent)
    : QWidget(parent), search_(search), downloads_(downloads), tasks_(tasks), showDownloads_(std::move(showDownloads))
{
    setObjectName(QStringLiteral("ResourceSearchTab"));
    auto *kindLabel = new QLabel(QStringLiteral("Kind"), this);
    ComboBox2 = namedControl<QComboBox>(this, "ComboBox2");
    // Editable, so a kind that is not in the list can be typed; the search takes the text, not the
    // index.
    ComboBox2->setEditable(true);
    ComboBox2->addItems({QStringLiteral("All"), QStringLiteral("Music"), QStringLiteral("Video"),
                         QStringLiteral("Game"), QStringLiteral("Software"), QStringLiteral("Book"),
                         QStringLiteral("Picture"), QStringLiteral("Document"), QStringLiteral("Learn"),
                         QStringLiteral("Backup"), QStringLiteral("Other")});
    ComboBox2->setCurrentText(QStringLiteral("All"));
    kindLabel->setBuddy(ComboBox2);
    CheckBox13 = new QCheckBox(QStringLiteral("Author"), this);
    CheckBox13->setObjectName(QStringLiteral("CheckBox13"));
    DBLookupComboBox4 = namedControl<QComboBox>(this, "DBLookupComboBox4");
    // Stays disabled, and empty, until CheckBox13 is ticked; CheckBox13Click then enables and
    // fills it.
    DBLookupComboBox4->setEnabled(false);
    auto *keywordLabel = new QLabel(QStringLiteral("Keyword"), this);
    Edit1 = namedControl<QLineEdit>(this, "Edit1");
    keywordLabel->setBuddy(Edit1);
    Button122 = namedButton(this, "Button122", QStringLiteral("Search"));
    Button123 = namedButton(this, "Button123", QStringLiteral("All shared resources"));
    Button246 = namedButton(this, "Button246", QStringLiteral("Download"));

    // The query's ip field is not shown as a column, but Button246Click needs it for the download.
    DataM->netDocDS.setColumns({{QStringLiteral("title"), QStringLiteral("Title")},
                                {QStringLiteral("length"), QStringLiteral("Size")},
                                {QStringLiteral("kind"), QStringLiteral("Kind")},
                                {QStringLiteral("Author"), QStringLiteral("Author")},
                                {QStringLiteral("downcount"), QStringLiteral("Count")}});
    DataM->netDocDS.setSortStatement(QStringLiteral("select * from netdoc"));
    DBGrid14 = namedControl<QTableView>(this, "DBGrid14");
    ui::bindGrid(DBGrid14, &DataM->netDocDS);
    DBGrid14->horizontalHeader()->setStretchLastSection(true);
    menu = new QMenu(this);
    N148 = item(menu, "N148", QStringLiteral("All share"));
    N150 = item(menu, "N150", QStringLiteral("Clear"));
    N151 = item(menu, "N151", QStringLiteral("Delete"));
    N149 = item(menu, "N149", QStringLiteral("Download"));
    withMenu(DBGrid14, menu);

    // The filter bar wraps on a narrow window instead of widening it.
    auto *bar = new QWidget(this);
    auto *filters = new ui::FlowLayout(bar);
    Edit1->setMinimumWidth(200);
    filters->addWidget(kindLabel);
    filters->addWidget(ComboBox2);
    filters->addWidget(CheckBox13);
    filters->addWidget(DBLookupComboBox4);
    filters->addWidget(keywordLabel);
    filters->addWidget(Edit1);
    filters->addWidget(Button122);
    filters->addWidget(Button123);
    filters->addWidget(Button246);
    auto *column = new QVBoxLayout(this);
    column->addWidget(bar);
    column->addWidget(DBGrid14, 1);

    // N148 and N149 share their handlers with Button123 and Button246, so a change to one of these
    // handlers affects both the menu and the button.
    connect(Button122, &QPushButton::clicked, this, &ResourceSearchTab::Button122Click);
    connect(Button123, &QPushButton::clicked, this, &ResourceSearchTab::Button123Click);
    connect(N148, &QAction::triggered, this, &ResourceSearchTab::Button123Click);
    // This signal comes from a user's click and not from setChecked(), so code that ticks the box
    // itself also has to call CheckBox13Click.
    connect(CheckBox13, &QCheckBox::clicked, this, &ResourceSearchTab::CheckBox13Click);
    connect(N150, &QAction::triggered, this, &ResourceSearchTab::N150Click);
    connect(N151, &QAction::triggered, this, &ResourceSearchTab::N151Click);
    connect(Button246, &QPushButton::clicked, this, &ResourceSearchTab::Button246Click);
    connect(N149, &QAction::triggered, this, &ResourceSearchTab::Button246Click);
}

// Clearing the list loses the selection, so the chosen name is kept and set again afterwards. If
// that user is no longer listed, a box that is not editable stays on its first entry. If the query
// fails, the list is left empty.
void ResourceSearchTab::fillAuthors()
{
    const QString chosen = DBLookupComboBox4->currentText();
    DBLookupComboBox4->clear();
    db::Query q(DataM->ADOConnection1, QStringLiteral("select NAME from T_user order by ID"));
    if (q.Open()) {
        for (q.First(); !q.Eof(); q.Next())
            DBLookupComboBox4->addItem(q.asText(QStringLiteral("NAME")));
    }
    DBLookupComboBox4->setCurrentText(chosen);
}

void ResourceSearchTab::Button122Click()
{
    // Left unset when the box is not ticked, which differs from an empty name: unset means that no
    // author was asked for.
    std::optional<QString> author;
    if (CheckBox13->isChecked())
        author = DBLookupComboBox4->currentText();
    search_.StartResourceSearch(ComboBox2->currentText(), Edit1->text(), author);
}

// Ignores the filter controls without resetting them, so the next "Search" uses them as they
// stand.
void ResourceSearchTab::Button123Click()
{
    search_.StartResourceSearch(QStringLiteral("All"), QString());
}

void ResourceSearchTab::CheckBox13Click()
{
    DBLookupComboBox4->setEnabled(CheckBox13->isChecked());
    // Filled again at each ticking, so users added since the last time appear.
    if (CheckBox13->isChecked())
        fillAuthors();
}

void ResourceSearchTab::N150Click()
{
    // Only Yes goes on; any other answer leaves the list alone.
    if (ui::message(this, QStringLiteral("You sure you want to empty the list?"), {}, ui::Icon::Warning, ui::Buttons::YesNo)
        != ui::Answer::Yes)
        return;
    // There is no condition, so the whole table is emptied and not just the selected rows.
    db::Query(DataM->ADOConnection1, QStringLiteral("delete from netdoc")).ExecSQL();
    DataM->netDocQuery.Open();
}

void ResourceSearchTab::N151Click()
{
    // Works on every selected row, unlike the download below, and asks no question of its own
    // here.
    DataM->netDocDS.deleteRows(ui::selectedRows(DBGrid14));
}

// Takes the query's current row only, even if several rows are selected in the grid.
void ResourceSearchTab::Button246Click()
{
    auto &q = DataM->netDocQuery;
    if (!q.Active())
        q.Open();
    // Checked after the query has been opened, since a closed query has no row to look at.
    if (q.IsEmpty() || q.currentRow() < 0)
        return;
    // The hit holds its own copy of the fields, so it does not depend on the query staying on this
    // row.
    const NetDocHit hit{q.asText(QStringLiteral("title")),    q.asText(QStringLiteral("length")),
                        q.asText(QStringLiteral("kind")),     q.asText(QStringLiteral("Author")),
                        q.asInt(QStringLiteral("downcount")), q.asText(QStringLiteral("ip"))};
    downloads_.add(hit);
    // Refreshed after the task is added and before the tab is shown, so that the new task is
    // already in the list. The callback may be left empty; the user then stays on this tab.
    tasks_.refresh();
    if (showDownloads_)
        showDownloads_();
}
