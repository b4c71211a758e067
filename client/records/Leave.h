#pragma once
// Overtime and leave applications (T_leave, command "SendLeave"): an approval record type.

#include "client/records/RecordType.h"

class PeerThread;

namespace records {

// The type's descriptor. Its reopen and counter hooks are set once at start-up.
RecordType &LeaveType();

}  // namespace records

// The send thread of the type: one run over the pending applications and signatures.
class TSendTLeaveThread {
public:
    static void Execute();
};

// Starts TSendTLeaveThread unless one is running.
bool StartSendTLeaveThread();

// The receiver of "SendLeave" on a connection thread.
void HandleSendLeave(PeerThread &AThread, const QString &Line);
