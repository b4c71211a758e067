#pragma once
// Office supplies: purchases (T_things, command "SendThings") and requisitions (T_use_things,
// command "SendUseThings"), two plain record types without approval, body or file. A recipient
// keeps the first copy of a record and refuses every later one, whatever changed.

#include "client/records/RecordType.h"

class PeerThread;

namespace records {

// The types' descriptors. Their reopen and counter hooks are set once at start-up.
RecordType &ThingsType();
RecordType &UseThingsType();

}  // namespace records

// The send threads of the types: one run over the purchases or requisitions "待发送".
class TSendTThingsThread {
public:
    static void Execute();
};
class TSendTUseThingsThread {
public:
    static void Execute();
};

// Start the type's send thread unless one of that type is running.
bool StartSendTThingsThread();
bool StartSendTUseThingsThread();

// The receivers of "SendThings" and "SendUseThings" on a connection thread.
void HandleSendThings(PeerThread &AThread, const QString &Line);
void HandleSendUseThings(PeerThread &AThread, const QString &Line);
