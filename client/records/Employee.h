#pragma once
// Staff files (T_employee, command "SendEmployee"): the personnel data of one member of staff,
// sent to colleagues or submitted to approvers and signed back. The photo travels behind the
// record; the sender never sends to its own address; the member of staff a file describes
// never stores it.

#include "client/records/RecordType.h"

class PeerThread;

namespace db {
class Query;
}

namespace records {

// The type's descriptor. Its reopen and counter hooks are set once at start-up.
RecordType &EmployeeType();

}  // namespace records

// The send thread of the type: one run over the files and signatures waiting to be sent.
class TSendTEmployeeThread {
public:
    static void Execute();
};

// Starts TSendTEmployeeThread unless one is running.
bool StartSendTEmployeeThread();

// The row sender over the send thread's current row.
void SendEmployeeRow(const db::Query &row);

// The receiver of "SendEmployee" on a connection thread.
void HandleSendEmployee(PeerThread &AThread, const QString &Line);
