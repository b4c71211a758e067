#pragma once
// Meetings (T_appoint, command "SendAppoint"): a plain record type without approval, whose
// minutes travel as the body and whose one attached file follows as the attachment trailer. A
// recipient keeps one copy per subject and meeting date, replaced by each later delivery; the
// meeting's recorder refuses it.

#include "client/records/RecordType.h"

class PeerThread;

namespace records {

// The type's descriptor. Its reopen and counter hooks are set once at start-up.
RecordType &AppointType();

}  // namespace records

// The send thread of the type: one run over the meetings "待发送".
class TSendTAppointThread {
public:
    static void Execute();
};

// Starts TSendTAppointThread unless one is running.
bool StartSendTAppointThread();

// The receiver of "SendAppoint" on a connection thread.
void HandleSendAppoint(PeerThread &AThread, const QString &Line);
