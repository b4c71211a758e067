#pragma once
// Documents (T_doc, command "SendDoc"): an approval record type whose file travels with it as
// the attachment trailer; only its author sends it.

#include "client/records/RecordType.h"

class PeerThread;

namespace records {

// The type's descriptor. Its reopen and counter hooks are set once at start-up.
RecordType &DocType();

}  // namespace records

// The send thread of the type: one run over the pending documents and signatures.
class TSendTDocThread {
public:
    static void Execute();
};

// Starts TSendTDocThread unless one is running.
bool StartSendTDocThread();

// The receiver of "SendDoc" on a connection thread.
void HandleSendDoc(PeerThread &AThread, const QString &Line);
