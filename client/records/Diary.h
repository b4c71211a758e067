#pragma once
// Work logs (T_diary, command "SendDiaryCMD"): the twin of the work plan. A receiver keeps the
// first copy of a log it gets and refuses every later one.

#include "client/records/RecordType.h"

class PeerThread;
namespace db {
class Query;
}

namespace records {

// The type's descriptor. Its reopen and counter hooks are set once at start-up.
RecordType &DiaryType();

}  // namespace records

// Starts a new log send run on a thread of its own; every call starts one.
void StartSendDiary();
// The row sender of a log send run, on the query's current row.
void SendDiaryRow(const db::Query &row);
// The receiver of "SendDiaryCMD" on a connection thread.
void HandleSendDiaryCMD(PeerThread &AThread, const QString &Line);
