#pragma once
// Meetings (T_appoint, command "SendAppoint"): a plain record type without approval, whose
// minutes travel as the body and whose one attached file follows as the attachment trailer. A
// recipient keeps one copy per subject and meeting date, replaced by each later delivery; the
// meeting's recorder refuses it.

#include "client/records/RecordType.h"

namespace records {

// The type's descriptor.
RecordType &AppointType();

}  // namespace records

// Starts the type's send thread unless one of the type is running.
bool StartSendTAppointThread();
