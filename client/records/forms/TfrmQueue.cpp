#include "client/records/forms/TfrmQueue.h"

#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/records/Appoint.h"
#include "client/records/Asset.h"
#include "client/records/Diary.h"
#include "client/records/Doc.h"
#include "client/records/Duty.h"
#include "client/records/Employee.h"
#include "client/records/Evection.h"
#include "client/records/Examine.h"
#include "client/records/Expense.h"
#include "client/records/Finance.h"
#include "client/records/Leave.h"
#include "client/records/Pay.h"
#include "client/records/Plan.h"
#include "client/records/Things.h"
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

struct PageInfo {
    const char *caption;
    QString statement;
    QList<db::DataSource::Column> columns;
    std::vector<std::function<void()>> starters;
    records::RecordType &(*type)();  // whose counter runs after "Send canceled"
};

db::DataSource::Column col(const char *field, const char *title)
{
    return {QLatin1String(field), QLatin1String(title)};
}

const std::vector<PageInfo> &pageInfos()
{
    static const std::vector<PageInfo> infos = [] {
        const auto department = col("department", "Department");
        const auto name = col("name", "Name");
        const auto sendto = col("sendto", "Send to");
        const auto pending = [](const char *columns, const char *table) {
            return QStringLiteral("select ") + QLatin1String(columns) + QStringLiteral(" from ") + QLatin1String(table)
                + QStringLiteral(" where ") + records::PendingSendCondition();
        };
        std::vector<PageInfo> p;
        p.push_back({"Work Plan", pending("department,name,planname,sendto,sendstate", "t_plan"),
                     {department, name, col("planname", "Plan Name"), sendto}, {[] { StartSendPlan(); }},
                     records::PlanType});
        p.push_back({"Work Log", pending("department,name,[date],sendto,sendstate", "t_diary"),
                     {col("date", "Date"), department, name, sendto}, {[] { StartSendDiary(); }}, records::DiaryType});
        p.push_back({"Attendance", pending("department,name,[date],sendto,sendstate", "t_duty"),
                     {col("date", "Date"), department, name, sendto}, {[] { StartSendTDutyThread(); }},
                     records::DutyType});
        p.push_back({"Overtime / Leave", pending("department,name,[date],sendto,sendstate", "t_leave"),
                     {col("date", "Apply Date"), department, name, sendto}, {[] { StartSendTLeaveThread(); }},
                     records::LeaveType});
        p.push_back({"Evection", pending("department,name,[date],sendto,sendstate", "t_evection"),
                     {col("date", "Travel Date"), department, name, sendto}, {[] { StartSendTEvectionThread(); }},
                     records::EvectionType});
        p.push_back({"Expense / Loan", pending("department,name,[date],sendto,sendstate", "t_expense"),
                     {col("date", "Date"), department, name, sendto}, {[] { StartSendTExpenseThread(); }},
                     records::ExpenseType});
        p.push_back({"Asset", pending("department,name,title,sendto,sendstate", "t_asset"),
                     {col("title", "Asset Name"), department, name, sendto}, {[] { StartSendTAssetThread(); }},
                     records::AssetType});
        // Requisitions only; the purchases' queue is pushed along with them.
        p.push_back({"Office supplies", pending("department,name,title,sendto,sendstate", "t_use_things"),
                     {col("title", "Title"), department, name, sendto},
                     {[] { StartSendTUseThingsThread(); }, [] { StartSendTThingsThread(); }}, records::UseThingsType});
        p.push_back({"Meeting",
                     QStringLiteral("select subject,todate,totime,sendto,sendstate from t_appoint where sendstate like '")
                         + records::StatePendingSend + QStringLiteral("%'"),
                     {col("subject", "Subject"), col("todate", "Date"), col("totime", "Time"), sendto},
                     {[] { StartSendTAppointThread(); }}, records::AppointType});
        p.push_back({"Documents", pending("title,department,name,sendto,sendstate", "t_doc"),
                     {department, name, col("title", "Title"), sendto}, {[] { StartSendTDocThread(); }},
                     records::DocType});
        // Staff files; the evaluations' queue is pushed along with them.
        p.push_back({"Employees", pending("indate,department,name,sendto,sendstate", "t_employee"),
                     {col("indate", "Entry Date"), department, name, sendto},
                     {[] { StartSendTEmployeeThread(); }, [] { StartSendTExamineThread(); }}, records::EmployeeType});
        p.push_back({"Finance", pending("title,ondate,kind,sendto,sendstate", "t_finance"),
                     {col("ondate", "Date"), col("kind", "Kind"), col("title", "TItle"), sendto},
                     {[] { StartSendTFinanceThread(); }}, records::FinanceType});
        p.push_back({"Salary", pending("ondate,department,name,sendto,sendstate", "t_pay"),
                     {col("ondate", "Date"), department, name, sendto}, {[] { StartSendTPayThread(); }},
                     records::PayType});
        return p;
    }();
    return infos;
}

QPointer<TfrmQueue> theQueue;

}  // namespace

struct TfrmQueue::QueuePage {
    explicit QueuePage(db::Connection &connection, const QString &sql) : query(connection, sql) {}
    db::Query query;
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

    for (int i = 0; i < PageCount; ++i) {
        const PageInfo &info = pageInfos()[std::size_t(i)];
        auto page = std::make_unique<QueuePage>(DataM->ADOConnection1, info.statement);
        auto *sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        auto *sheetLayout = new QVBoxLayout(sheet);
        page->grid = new QTableView(sheet);
        const QString gridName = QStringLiteral("DBGridQueue%1").arg(i);
        page->grid->setObjectName(gridName);
        page->grid->setAccessibleName(gridName);
        page->source = new db::DataSource(page->query, this);
        page->source->setColumns(info.columns);
        ui::bindGrid(page->grid, page->source);
        ui::fitColumnsToTexts(page->grid, page->source);
        page->grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(page->grid, &QWidget::customContextMenuRequested, this,
                [grid = page->grid, popup](const QPoint &pos) { popup(grid->viewport(), pos); });
        sheetLayout->addWidget(page->grid);
        PageControl1->addTab(sheet, QLatin1String(info.caption));
        pages_.push_back(std::move(page));
    }
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmQueue::PageControl1Change);
}

TfrmQueue::~TfrmQueue() = default;

QTableView *TfrmQueue::grid(int page) const
{
    return pages_.at(std::size_t(page))->grid;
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
    if (page < 0 || page >= PageCount)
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
    if (isVisible())
        reopen(PageControl1->currentIndex());
}

void TfrmQueue::N2Click()
{
    const int page = PageControl1->currentIndex();
    if (page < 0 || page >= PageCount)
        return;
    for (const auto &start : pageInfos()[std::size_t(page)].starters)
        start();
}

void TfrmQueue::N1Click()
{
    const int page = PageControl1->currentIndex();
    if (page < 0 || page >= PageCount)
        return;
    db::Query &q = query(page);
    if (!q.Active() || q.IsEmpty())
        return;
    if (!q.Edit())
        return;
    q.setValue(QStringLiteral("sendto"), QString());
    q.setValue(QStringLiteral("sendstate"), records::StateSent);
    if (!q.Post()) {
        q.Cancel();
        return;
    }
    reopen(page);
    pageInfos()[std::size_t(page)].type().count();
}

TfrmQueue *frmQueue()
{
    if (!theQueue)
        theQueue = new TfrmQueue(mainFrm);
    return theQueue;
}

void ShowQueue(int page)
{
    TfrmQueue *viewer = frmQueue();
    {
        // The show reads the selected page; selecting it while hidden reads nothing.
        const QSignalBlocker quiet(viewer->PageControl1);
        viewer->PageControl1->setCurrentIndex(page);
    }
    viewer->exec();
}

void N159Click()
{
    frmQueue()->exec();
}

}  // namespace records_ui
