#pragma once
// Staff evaluations (T_Examine, command "SendExamine"): the assessment of one member of staff,
// passed to chosen colleagues with its explanation and one attached file; no approval chain.

#include "client/records/RecordType.h"

class PeerThread;

namespace records {

// The type's descriptor. Its reopen hook is set once at start-up; it has no counter.
RecordType &ExamineType();

}  // namespace records

// The send thread of the type: one run over the evaluations waiting to be sent.
class TSendTExamineThread {
public:
    static void Execute();
};

// Starts TSendTExamineThread unless one is running.
bool StartSendTExamineThread();

// The receiver of "SendExamine" on a connection thread.
void HandleSendExamine(PeerThread &AThread, const QString &Line);
