#pragma once
// Finance vouchers (T_finance, command "SendFinance"): an approval record type.

#include "client/records/RecordType.h"

namespace records {

// The type's descriptor.
RecordType &FinanceType();

}  // namespace records

// Starts the type's send thread unless one of the type is running.
bool StartSendTFinanceThread();
