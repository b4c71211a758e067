#pragma once
// Office supplies: purchases (T_things, command "SendThings") and requisitions (T_use_things,
// command "SendUseThings"), two plain record types without approval, body or file. A recipient
// keeps the first copy of a record and refuses every later one, whatever changed.

#include "client/records/RecordType.h"

namespace records {

// The types' descriptors.
RecordType &ThingsType();
RecordType &UseThingsType();

}  // namespace records

// Start the type's send thread unless one of that type is running.
bool StartSendTThingsThread();
bool StartSendTUseThingsThread();
