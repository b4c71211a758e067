#include "client/records/forms/InstallRecords.h"

#include "client/core/forms/TmainFrm.h"
#include "client/records/Leave.h"
#include "client/records/RecordEngine.h"
#include "client/records/forms/LaunchEntry.h"
#include "client/records/forms/LeavePage.h"

void InstallRecords(TmainFrm &frame)
{
    records::RegisterReceiver(records::LeaveType());
    records::SetContextProvider([] {
        records::RecordContext context = records::ProgramContext();
        context.status = [](const QString &text) {
            if (mainFrm)
                mainFrm->SetStatusText(text);
        };
        return context;
    });

    auto *leave = new LeavePage(frame);
    records_ui::AddLaunchEntry(frame, QStringLiteral("leftPanel6"), QStringLiteral("Image30"),
                               QStringLiteral("Label84"), QStringLiteral("Overtime/Leave"), QColor(0x2e, 0x7d, 0x32),
                               [leave] { leave->Image30Click(); });
    frame.addCreateStep(TmainFrm::CreateStep::ResetDatePickers, [leave] { leave->ResetDatePickers(); });
}
