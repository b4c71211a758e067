#pragma once
// Staff files (T_employee, command "SendEmployee"): the personnel data of one member of staff,
// sent to colleagues or submitted to approvers and signed back. The photo travels behind the
// record; the sender never sends to its own address; the member of staff a file describes
// never stores it.

#include "client/records/RecordType.h"

namespace records {

// The type's descriptor.
RecordType &EmployeeType();

}  // namespace records

// Starts the type's send thread unless one of the type is running.
bool StartSendTEmployeeThread();
