#pragma once
// Every record type of the program, in the order in which the send pump starts their runs.

#include "client/records/RecordType.h"

#include <span>

namespace records {

std::span<RecordType *const> RecordTypes();
// The types with a page in the send-queue viewer, in the order of its pages, which puts staff
// files before finance vouchers and wage records, unlike the send pump.
std::span<RecordType *const> QueueTypes();
// Makes every type's command word live in the program's dispatch table, with its receiver.
void RegisterRecordCommands();

}  // namespace records
