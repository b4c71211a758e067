#pragma once
// Business trips (T_evection, command "SendEvection"): an approval record type with two long
// texts, the purpose of the trip and the business report.

#include "client/records/RecordType.h"

class PeerThread;

namespace records {

// The type's descriptor. Its reopen and counter hooks are set once at start-up.
RecordType &EvectionType();

}  // namespace records

// The send thread of the type: one run over the pending applications and signatures.
class TSendTEvectionThread {
public:
    static void Execute();
};

// Starts TSendTEvectionThread unless one is running.
bool StartSendTEvectionThread();

// The receiver of "SendEvection" on a connection thread.
void HandleSendEvection(PeerThread &AThread, const QString &Line);
