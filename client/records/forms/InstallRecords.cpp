#include "client/records/forms/InstallRecords.h"

#include "client/core/forms/TmainFrm.h"
#include "client/exchange/Counters.h"
#include "client/exchange/Notification.h"
#include "client/exchange/Reopen.h"
#include "client/exchange/forms/LaunchEntry.h"
#include "client/records/Leave.h"
#include "client/records/RecordEngine.h"
#include "client/records/forms/LeavePage.h"
#include "client/records/forms/RecordChoosers.h"

#include <QPainter>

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
    records::RecordType &leaveType = records::LeaveType();
    leaveType.reopen = ReopenTLeaveQuery;
    leaveType.counter = UpdateLeaveCounter;
    records::RegisterReceiver(leaveType);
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

    auto *leave = new LeavePage(frame);
    AddLaunchEntry(frame, QStringLiteral("leftPanel6"), "Image30", "Label84", QStringLiteral("Overtime/Leave"),
                   recordIcon(QColor(0x2e, 0x7d, 0x32)), [leave] { leave->Image30Click(); });
    frame.setPageOpener(leave->descriptor().panel, [leave] { leave->Image30Click(); });
    frame.addCreateStep(TmainFrm::CreateStep::ResetDatePickers, [leave] { leave->ResetDatePickers(); });
}
