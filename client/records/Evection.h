#pragma once
// Business trips (T_evection, command "SendEvection"): an approval record type with two long
// texts, the purpose of the trip and the business report.

#include "client/records/RecordType.h"

namespace records {

// The type's descriptor.
RecordType &EvectionType();

}  // namespace records

// Starts the type's send thread unless one of the type is running.
bool StartSendTEvectionThread();
