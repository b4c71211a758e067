#include "client/records/RecordPump.h"

#include "client/core/SendPump.h"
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

void FillRecordPumpSteps(SendPump &pump)
{
    using Step = SendPump::Step;
    pump.set(Step::StartSendPlan, [] { StartSendPlan(); });
    pump.set(Step::StartSendDiary, [] { StartSendDiary(); });
    pump.set(Step::StartSendTDutyThread, [] { StartSendTDutyThread(); });
    pump.set(Step::StartSendTLeaveThread, [] { StartSendTLeaveThread(); });
    pump.set(Step::StartSendTEvectionThread, [] { StartSendTEvectionThread(); });
    pump.set(Step::StartSendTExpenseThread, [] { StartSendTExpenseThread(); });
    pump.set(Step::StartSendTAssetThread, [] { StartSendTAssetThread(); });
    pump.set(Step::StartSendTUseThingsThread, [] { StartSendTUseThingsThread(); });
    pump.set(Step::StartSendTThingsThread, [] { StartSendTThingsThread(); });
    pump.set(Step::StartSendTAppointThread, [] { StartSendTAppointThread(); });
    pump.set(Step::StartSendTDocThread, [] { StartSendTDocThread(); });
    pump.set(Step::StartSendTFinanceThread, [] { StartSendTFinanceThread(); });
    pump.set(Step::StartSendTPayThread, [] { StartSendTPayThread(); });
    pump.set(Step::StartSendTEmployeeThread, [] { StartSendTEmployeeThread(); });
    pump.set(Step::StartSendTExamineThread, [] { StartSendTExamineThread(); });
}
