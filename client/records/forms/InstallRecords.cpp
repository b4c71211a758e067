#include "client/records/forms/InstallRecords.h"

#include "client/core/forms/TmainFrm.h"
#include "client/exchange/Counters.h"
#include "client/exchange/Notification.h"
#include "client/exchange/Reopen.h"
#include "client/exchange/PeerDispatch.h"
#include "client/exchange/forms/LaunchEntry.h"
#include "client/records/Diary.h"
#include "client/records/Duty.h"
#include "client/records/Leave.h"
#include "client/records/Plan.h"
#include "client/records/RecordEngine.h"
#include "client/records/forms/DutyPage.h"
#include "client/records/forms/LeavePage.h"
#include "client/records/forms/RecordChoosers.h"
#include "client/records/forms/WorkDiaryPage.h"
#include "client/records/forms/WorkPlanPage.h"

#include <QPainter>

#include <functional>

namespace {

// A record sheet with ruled lines in the page's colour, the image of a record page's entry.
QIcon recordIcon(const QColor &colour)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5.5, 2.5, 21, 27), 3, 3);
    p.setBrush(colour);
    p.drawRect(QRectF(5.5, 2.5, 21, 6));
    p.setPen(QPen(colour, 1.5));
    for (int y = 13; y <= 25; y += 4)
        p.drawLine(QPointF(9, y), QPointF(23, y));
    return QIcon(pixmap);
}

}  // namespace

void InstallRecords(TmainFrm &frame)
{
    struct Hooks {
        records::RecordType &type;
        void (*reopen)();
        void (*counter)();
    };
    const Hooks hooks[] = {
        {records::PlanType(), ReopenTPlanQuery, UpdatePlanCounter},
        {records::DiaryType(), ReopenTDiaryQuery, UpdateDiaryCounter},
        {records::LeaveType(), ReopenTLeaveQuery, UpdateLeaveCounter},
    };
    for (const Hooks &h : hooks) {
        h.type.reopen = h.reopen;
        h.type.counter = h.counter;
        records::RegisterReceiver(h.type);
    }
    records::DutyType().reopen = ReopenTDutyQuery;
    records::DutyType().counter = UpdateDutyCounter;
    PeerCommands().add(records::DutyType().command.toLatin1(), HandleSendDutyCMD);
    records::SetContextProvider([] {
        records::RecordContext context = records::ProgramContext();
        context.status = [](const QString &text) {
            if (mainFrm)
                mainFrm->SetStatusText(text);
        };
        context.notify = [](int kind, const QString &who) { ShowNotification(NotificationKind(kind), who); };
        return context;
    });

    records_ui::UseStaffDialogs();

    auto *plan = new WorkPlanPage(frame);
    auto *diary = new WorkDiaryPage(frame);
    auto *leave = new LeavePage(frame);
    auto *duty = new DutyPage(frame);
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
        {duty, "Image35", "Label90", "Attendance", QColor(0xc6, 0x28, 0x28), [duty] { duty->Image35Click(); }},
    };
    for (const Entry &e : entries) {
        AddLaunchEntry(frame, QStringLiteral("leftPanel6"), e.image, e.label, QString::fromLatin1(e.caption),
                       recordIcon(e.colour), e.open);
        frame.setPageOpener(e.page->descriptor().panel, e.open);
        frame.addCreateStep(TmainFrm::CreateStep::ResetDatePickers, [page = e.page] { page->ResetDatePickers(); });
    }
}
