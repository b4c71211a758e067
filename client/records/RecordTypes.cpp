/*
 * Gathers the descriptors of the record types into two fixed lists and registers a receiver for
 * each type in the longer one.
 */
#include "client/records/RecordTypes.h"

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
#include "client/records/RecordEngine.h"
#include "client/records/Things.h"

#include <array>

namespace records {

std::span<RecordType *const> RecordTypes()
{
    // Static storage keeps the returned span valid after the call. The size must match the
    // entries: with 16 slots and 15 entries the last pointer would be null, and
    // RegisterRecordCommands would dereference it.
    static const std::array<RecordType *, 15> types = {
        &PlanType(),    &DiaryType(),   &DutyType(),      &LeaveType(),    &EvectionType(),
        &ExpenseType(), &AssetType(),   &UseThingsType(), &ThingsType(),   &AppointType(),
        &DocType(),     &FinanceType(), &PayType(),       &EmployeeType(), &ExamineType(),
    };
    return types;
}

std::span<RecordType *const> QueueTypes()
{
    // ThingsType and ExamineType are the two left out; purchases have no page here because
    // UseThingsType names ThingsType in its alsoSends.
    static const std::array<RecordType *, 13> types = {
        &PlanType(),      &DiaryType(),   &DutyType(), &LeaveType(),    &EvectionType(), &ExpenseType(), &AssetType(),
        &UseThingsType(), &AppointType(), &DocType(),  &EmployeeType(), &FinanceType(),  &PayType(),
    };
    return types;
}

void RegisterRecordCommands()
{
    for (const RecordType *type : RecordTypes())
        RegisterReceiver(*type);
}

}  // namespace records
