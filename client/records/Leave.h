#pragma once
// Overtime and leave applications (T_leave, command "SendLeave"): an approval record type.

#include "client/records/RecordType.h"

namespace records {

// The type's descriptor.
RecordType &LeaveType();

}  // namespace records

// Starts the type's send thread unless one of the type is running.
bool StartSendTLeaveThread();
