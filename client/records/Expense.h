#pragma once
// Expenses and loans (T_expense, command "SendExpense"): an approval record type, a
// reimbursement or a loan with its amount and explanation.

#include "client/records/RecordType.h"

namespace records {

// The type's descriptor.
RecordType &ExpenseType();

}  // namespace records

// Starts the type's send thread unless one of the type is running.
bool StartSendTExpenseThread();
