#pragma once
// Documents (T_doc, command "SendDoc"): an approval record type whose file travels with it as
// the attachment trailer; only its author sends it.

#include "client/records/RecordType.h"

namespace records {

// The type's descriptor.
RecordType &DocType();

}  // namespace records

// Starts the type's send thread unless one of the type is running.
bool StartSendTDocThread();
