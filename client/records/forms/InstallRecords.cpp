#include "client/records/forms/InstallRecords.h"

#include "client/core/forms/TmainFrm.h"
#include "client/exchange/Counters.h"
#include "client/exchange/Notification.h"
#include "client/exchange/Reopen.h"
#include "client/records/Leave.h"
#include "client/records/RecordEngine.h"
#include "client/records/forms/LaunchEntry.h"
#include "client/records/forms/LeavePage.h"
#include "client/records/forms/RecordChoosers.h"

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
    records_ui::AddLaunchEntry(frame, QStringLiteral("leftPanel6"), QStringLiteral("Image30"),
                               QStringLiteral("Label84"), QStringLiteral("Overtime/Leave"), QColor(0x2e, 0x7d, 0x32),
                               [leave] { leave->Image30Click(); });
    frame.setPageOpener(leave->descriptor().panel, [leave] { leave->Image30Click(); });
    frame.addCreateStep(TmainFrm::CreateStep::ResetDatePickers, [leave] { leave->ResetDatePickers(); });
}
