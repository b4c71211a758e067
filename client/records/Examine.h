#pragma once
// Staff evaluations (T_Examine, command "SendExamine"): the assessment of one member of staff,
// passed to chosen colleagues with its explanation and one attached file; no approval chain.

#include "client/records/RecordType.h"

namespace records {

// The type's descriptor. Its reopen hook is set once at start-up; it has no counter.
RecordType &ExamineType();

}  // namespace records

// Starts the type's send thread unless one of the type is running.
bool StartSendTExamineThread();
