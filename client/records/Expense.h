#pragma once
// Expenses and loans (T_expense, command "SendExpense"): an approval record type, a
// reimbursement or a loan with its amount and explanation.

#include "client/records/RecordType.h"

class PeerThread;

namespace records {

// The type's descriptor. Its reopen and counter hooks are set once at start-up.
RecordType &ExpenseType();

}  // namespace records

// The send thread of the type: one run over the pending applications and signatures.
class TSendTExpenseThread {
public:
    static void Execute();
};

// Starts TSendTExpenseThread unless one is running.
bool StartSendTExpenseThread();

// The receiver of "SendExpense" on a connection thread.
void HandleSendExpense(PeerThread &AThread, const QString &Line);
