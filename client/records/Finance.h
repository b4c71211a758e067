#pragma once
// Finance vouchers (T_finance, command "SendFinance"): an approval record type.

#include "client/records/RecordType.h"

class PeerThread;

namespace records {

// The type's descriptor. Its reopen and counter hooks are set once at start-up.
RecordType &FinanceType();

}  // namespace records

// The send thread of the type: one run over the pending vouchers and signatures.
class TSendTFinanceThread {
public:
    static void Execute();
};

// Starts TSendTFinanceThread unless one is running.
bool StartSendTFinanceThread();

// The receiver of "SendFinance" on a connection thread.
void HandleSendFinance(PeerThread &AThread, const QString &Line);
