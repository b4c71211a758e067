/*
 * Builds the record pages and ties them to the main window, the command table, the workflow engine
 * and the send pump. The pages are created first, because the table that follows captures their
 * pointers in its openers. A loop then hands each opener both to the left bar and to the frame's
 * registry of panel openers, so a click on an entry and a request for the panel by name run the
 * same code. The office supplies page goes through the same steps outside the table. Last come the
 * three entry points of the send-queue viewer, which share one handler.
 */
#include "client/records/forms/InstallRecords.h"

#include "client/core/Parlex.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/Notification.h"
#include "client/exchange/PeerDispatch.h"
#include "client/exchange/forms/LaunchEntry.h"
#include "client/exchange/forms/NotifyLabels.h"
#include "client/records/Asset.h"
#include "client/records/Appoint.h"
#include "client/records/Diary.h"
#include "client/records/Doc.h"
#include "client/records/Evection.h"
#include "client/records/Expense.h"
#include "client/records/Employee.h"
#include "client/records/Examine.h"
#include "client/records/Finance.h"
#include "client/records/Pay.h"
#include "client/records/Duty.h"
#include "client/records/Leave.h"
#include "client/records/Plan.h"
#include "client/records/Things.h"
#include "client/records/RecordEngine.h"
#include "client/records/RecordPump.h"
#include "client/records/RecordTypes.h"
#include "client/records/forms/AssetPage.h"
#include "client/records/forms/DocPage.h"
#include "client/records/forms/EvectionPage.h"
#include "client/records/forms/ExpensePage.h"
#include "client/records/forms/AppointPage.h"
#include "client/records/forms/FinancePage.h"
#include "client/records/forms/DutyPage.h"
#include "client/records/forms/LeavePage.h"
#include "client/records/forms/PersonnelPage.h"
#include "client/records/forms/RecordChoosers.h"
#include "client/records/forms/ThingsPage.h"
#include "client/records/forms/TfrmQueue.h"
#include "client/records/forms/SalaryPage.h"
#include "client/records/forms/WorkDiaryPage.h"
#include "client/records/forms/WorkPlanPage.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <QStyle>

#include <functional>

// Meant to run once per frame: a second call would make a second set of pages, entries and menu
// items, and globals such as leavePage would move to the newer page. The frame's menus, Panel30
// and send pump must already exist, since they are used directly without a null check.
void InstallRecords(TmainFrm &frame)
{
    records::RegisterRecordCommands();
    // The provider builds a new context at each call from ProgramContext() and adds the two hooks
    // that need the user interface. The status hook reads the global mainFrm when a text arrives,
    // not when the context is made, so a text that comes while mainFrm is null is dropped.
    records::SetContextProvider([] {
        records::RecordContext context = records::ProgramContext();
        context.status = [](const QString &text) {
            if (mainFrm)
                mainFrm->SetStatusText(text);
        };
        context.notify = ShowNotification;
        return context;
    });

    records_ui::UseStaffDialogs();

    auto *plan = new WorkPlanPage(frame);
    auto *diary = new WorkDiaryPage(frame);
    auto *leave = new LeavePage(frame);
    auto *evection = new EvectionPage(frame);
    auto *expense = new ExpensePage(frame);
    auto *asset = new AssetPage(frame);
    auto *doc = new DocPage(frame);
    auto *appoint = new AppointPage(frame);
    auto *employees = new EmployeePage(frame);
    // Needs no variable, as it gets no entry of its own: it is a second tab on Panel42, and the
    // "Employees" entry opens the queries of both tabs.
    new ExaminePage(frame);
    auto *finance = new FinancePage(frame);
    auto *salary = new SalaryPage(frame);
    new WageInfoPage(frame);
    auto *duty = new DutyPage(frame);
    // One row per page with an entry. The image and label members become the object names of the
    // two widgets; the caption is read as Latin-1, so a caption outside that set would come out
    // garbled.
    struct Entry {
        records_ui::RecordPage *page;
        const char *image;
        const char *label;
        const char *caption;
        QColor colour;
        std::function<void()> open;
    };
    const Entry entries[] = {
        {plan, "Image36", "Label111", "Work Plan", QColor(0x15, 0x65, 0xc0), [plan] { plan->Image36Click(); }},
        {diary, "Image37", "Label112", "Work Log", QColor(0x6a, 0x1b, 0x9a), [diary] { diary->Image37Click(); }},
        {leave, "Image30", "Label84", "Overtime/Leave", QColor(0x2e, 0x7d, 0x32), [leave] { leave->Image30Click(); }},
        {evection, "Image31", "Label85", "Evection", QColor(0x00, 0x83, 0x8f), [evection] { evection->Image31Click(); }},
        {expense, "Image32", "Label87", "Expense/Loan", QColor(0xc6, 0x28, 0x28), [expense] { expense->Image32Click(); }},
        {asset, "Image34", "Label89", "Asset", QColor(0x5d, 0x40, 0x37), [asset] { asset->Image34Click(); }},
        {doc, "Image47", "Label179", "Documents", QColor(0xef, 0x6c, 0x00), [doc] { doc->Image47Click(); }},
        {appoint, "Image46", "Label178", "Meeting", QColor(0x00, 0x83, 0x8f), [appoint] { appoint->Image46Click(); }},
        {employees, "Image52", "Label213", "Employees", QColor(0xad, 0x14, 0x57),
         [employees] { employees->Image52Click(); }},
        {finance, "Image55", "Label220", "Finance", QColor(0x00, 0x83, 0x8f), [finance] { finance->Image55Click(); }},
        {salary, "Image53", "Label214", "Salary", QColor(0xc6, 0x28, 0x28), [salary] { salary->Image53Click(); }},
        {duty, "Image35", "Label90", "Attendance", QColor(0xc6, 0x28, 0x28), [duty] { duty->Image35Click(); }},
    };
    // The array dies when this function returns, so whatever outlives the loop must be a copy: the
    // opener is copied into the entry and again into the registry.
    for (const Entry &e : entries) {
        AddLaunchEntry(frame, QStringLiteral("leftPanel6"), e.image, e.label, QString::fromLatin1(e.caption),
                       SheetIcon(e.colour), e.open);
        // The key is the panel name from the page's own descriptor. For the leave page that is
        // "Panel19", so opening Panel19 by name runs Image30Click just as its entry does.
        frame.setPageOpener(e.page->descriptor().panel, e.open);
        // Captures the page pointer by value; capturing e by reference would leave the stored step
        // pointing into the destroyed array.
        frame.addCreateStep(TmainFrm::CreateStep::ResetDatePickers, [page = e.page] { page->ResetDatePickers(); });
    }

    auto *things = new ThingsPage(frame);
    // Written once and passed to both the entry and the registry below, where the panel name is
    // spelled out instead of being read from a descriptor.
    const auto openThings = [things] { things->Image54Click(); };
    AddLaunchEntry(frame, QStringLiteral("leftPanel6"), "Image54", "Label219", QStringLiteral("Office supplies"),
                   SheetIcon(QColor(0xef, 0x6c, 0x00)), openThings);
    frame.setPageOpener(QStringLiteral("Panel37"), openThings);
    frame.addCreateStep(TmainFrm::CreateStep::ResetDatePickers, [things] { things->ResetDatePickers(); });

    // The video meeting: the staff directory republished for parlex, then parlex started.
    AddLaunchEntry(frame, QStringLiteral("leftPanel3"), "Image18", "Label48", QStringLiteral("Remote Assistance"),
                   frame.style()->standardIcon(QStyle::SP_ComputerIcon), [] { StartParlex(true); });

    // The send pump retries every record queue.
    FillRecordPumpSteps(frame.sendPump);

    // The send-queue viewer: the pages' "View the queue" select their page; the tray item shows
    // the window first, the File menu item and the top panel's shortcut open the viewer directly.
    records_ui::SetQueueViewer(records_ui::ShowQueue);
    auto *trayQueue = new QAction(QStringLiteral("View the queue"), frame.pmPopIcon);
    trayQueue->setObjectName(QStringLiteral("N160"));
    // Inserted before N2, so the item's place in the tray menu depends on N2 being in that menu.
    frame.pmPopIcon->insertAction(frame.N2, trayQueue);
    // The frame is the connection's context object, so the connection ends with the frame and the
    // captured reference is not used after it.
    QObject::connect(trayQueue, &QAction::triggered, &frame, [&frame] {
        frame.WMTrayIcon(TmainFrm::WM_LBUTTONDOWN);
        records_ui::N159Click();
    });
    auto *fileQueue = new QAction(QStringLiteral("View the queue"), frame.fileMenu);
    fileQueue->setObjectName(QStringLiteral("N159"));
    frame.fileMenu->insertAction(frame.N128, fileQueue);
    QObject::connect(fileQueue, &QAction::triggered, &frame, [] { records_ui::N159Click(); });
    auto *queueLabel = new ClickLabel(QStringLiteral("Label223"), QStringLiteral("View the queue"), frame.Panel30);
    frame.Panel30Lines->addWidget(queueLabel, 0, Qt::AlignRight);
    QObject::connect(queueLabel, &ClickLabel::clicked, &frame, [] { records_ui::N159Click(); });
}
