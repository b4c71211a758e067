#pragma once
// Work logs (T_diary, command "SendDiaryCMD"): the twin of the work plan. A receiver keeps the
// first copy of a log it gets and refuses every later one.

#include "client/records/RecordType.h"

namespace records {

// The type's descriptor.
RecordType &DiaryType();

}  // namespace records

// Starts a new log send run on a thread of its own; every call starts one.
void StartSendDiary();
