/*
 * Shows the send queues as tabs, each with its own query, data source and grid, and lets the user
 * push a queue or give up a row. Tab number, index in pages_ and place in QueueTypes are the same
 * number, and the methods rely on that. A page's rows are read again when the viewer is shown,
 * when the user changes tabs and after a row is given up. All of these go through reopen.
 */
#include "client/records/forms/TfrmQueue.h"

#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/records/RecordEngine.h"
#include "client/records/RecordTypes.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/GridBinding.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

namespace records_ui {

namespace {

QList<db::DataSource::Column> gridColumns(const records::QueuePage &page)
{
    QList<db::DataSource::Column> columns;
    for (const records::GridColumn &column : page.columns)
        columns.push_back({column.field, column.title});
    return columns;
}

QPointer<TfrmQueue> theQueue;

}  // namespace

// Held by unique_ptr so that its address stays fixed while pages_ grows; the data source is built
// on the query inside it.
struct TfrmQueue::QueuePage {
    QueuePage(db::Connection &connection, const QString &sql, const records::RecordType &type)
        : query(connection, sql), type(type)
    {
    }
    db::Query query;
    const records::RecordType &type;
    db::DataSource *source = nullptr;
    QTableView *grid = nullptr;
};

TfrmQueue::TfrmQueue(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQueue"));
    setWindowTitle(QStringLiteral("Send Queue"));
    resize(900, 440);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N2 = PopupMenu1->addAction(QStringLiteral("Send immediately"));
    N2->setObjectName(QStringLiteral("N2"));
    N1 = PopupMenu1->addAction(QStringLiteral("Send canceled"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(N2, &QAction::triggered, this, &TfrmQueue::N2Click);
    connect(N1, &QAction::triggered, this, &TfrmQueue::N1Click);

    // The popup menu belongs to the page control, so it is the same on every page.
    const auto popup = [this](QWidget *where, const QPoint &pos) { PopupMenu1->popup(where->mapToGlobal(pos)); };
    PageControl1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PageControl1, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &pos) { popup(PageControl1, pos); });

    const auto types = records::QueueTypes();
    for (int i = 0; i < int(types.size()); ++i) {
        const records::RecordType &type = *types[std::size_t(i)];
        // DataM is used without a check here, so the data module must exist before the viewer is
        // first made.
        auto page = std::make_unique<QueuePage>(DataM->ADOConnection1, type.queueStatement(), type);
        auto *sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        auto *sheetLayout = new QVBoxLayout(sheet);
        page->grid = new QTableView(sheet);
        const QString gridName = QStringLiteral("DBGridQueue%1").arg(i);
        page->grid->setObjectName(gridName);
        page->grid->setAccessibleName(gridName);
        page->source = new db::DataSource(page->query, this);
        page->source->setColumns(gridColumns(*type.queue));
        ui::bindGrid(page->grid, page->source);
        ui::fitColumnsToTexts(page->grid, page->source);
        page->grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // A table view reports this position in viewport coordinates, so it is mapped from the
        // viewport and not from the grid. The popup lambda is captured by copy because it is local
        // to the constructor.
        connect(page->grid, &QWidget::customContextMenuRequested, this,
                [grid = page->grid, popup](const QPoint &pos) { popup(grid->viewport(), pos); });
        sheetLayout->addWidget(page->grid);
        PageControl1->addTab(sheet, type.queue->caption);
        pages_.push_back(std::move(page));
    }
    // Connected after the tabs are added, since adding the first tab already changes the current
    // index.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmQueue::PageControl1Change);
}

// Defined here, where QueuePage is complete; the header only declares it, and unique_ptr needs the
// full type to delete it.
TfrmQueue::~TfrmQueue() = default;

int TfrmQueue::pageOf(const records::RecordType &type) const
{
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        // Types are compared by address, so the caller must pass the same object that QueueTypes
        // points to, not a copy.
        if (&pages_[i]->type == &type)
            return int(i);
    }
    return -1;
}

QTableView *TfrmQueue::grid(const records::RecordType &type) const
{
    return pages_.at(std::size_t(pageOf(type)))->grid;
}

db::Query &TfrmQueue::query(int page) const
{
    return pages_.at(std::size_t(page))->query;
}

void TfrmQueue::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmQueue::reopen(int page)
{
    // The current index is -1 when there are no tabs.
    if (page < 0 || page >= int(pages_.size()))
        return;
    // A failure leaves the page empty and the viewer open.
    db::Query &q = query(page);
    q.Close();
    q.Open();
}

void TfrmQueue::FormShow()
{
    reopen(PageControl1->currentIndex());
}

void TfrmQueue::PageControl1Change()
{
    // A tab change while hidden reads nothing, because the next show reads the selected page
    // anyway.
    if (isVisible())
        reopen(PageControl1->currentIndex());
}

void TfrmQueue::N2Click()
{
    const int page = PageControl1->currentIndex();
    if (page < 0 || page >= int(pages_.size()))
        return;
    const records::RecordType &type = pages_[std::size_t(page)]->type;
    records::StartSend(type);
    // Some queues send further record types along; the entries are functions that return the type.
    for (const auto also : type.queue->alsoSends)
        records::StartSend(also());
}

void TfrmQueue::N1Click()
{
    const int page = PageControl1->currentIndex();
    if (page < 0 || page >= int(pages_.size()))
        return;
    db::Query &q = query(page);
    // The query may be closed if its last open failed, so this is checked before the current row
    // is touched.
    if (!q.Active() || q.IsEmpty())
        return;
    if (!q.Edit())
        return;
    q.setValue(QStringLiteral("sendto"), QString());
    q.setValue(QStringLiteral("sendstate"), records::StateSent);
    if (!q.Post()) {
        // A failed post must not leave the row in edit state; the page is then not read again and
        // the counter does not run.
        q.Cancel();
        return;
    }
    reopen(page);
    pages_[std::size_t(page)]->type.count();
}

TfrmQueue *frmQueue()
{
    if (!theQueue)
        theQueue = new TfrmQueue(mainFrm);
    return theQueue;
}

void ShowQueue(const records::RecordType &type)
{
    TfrmQueue *viewer = frmQueue();
    const int page = viewer->pageOf(type);
    {
        // The show reads the selected page; selecting it while hidden reads nothing.
        const QSignalBlocker quiet(viewer->PageControl1);
        viewer->PageControl1->setCurrentIndex(page);
    }
    // The blocker is gone by now, so tab changes made while the viewer is open are handled again.
    viewer->exec();
}

void N159Click()
{
    frmQueue()->exec();
}

}  // namespace records_ui
