#pragma once
// Work plans (T_Plan, command "SendPlanCMD"): a plain record type without approval. Each receiver
// keeps one copy of a plan, replaced by every later delivery; the plan's author refuses it.

#include "client/records/RecordType.h"

class PeerThread;
namespace db {
class Query;
}

namespace records {

// The type's descriptor. Its reopen and counter hooks are set once at start-up.
RecordType &PlanType();

}  // namespace records

// Starts a new plan send run on a thread of its own; every call starts one.
void StartSendPlan();
// The row sender of a plan send run, on the query's current row.
void SendPlanRow(const db::Query &row);
// The receiver of "SendPlanCMD" on a connection thread.
void HandleSendPlanCMD(PeerThread &AThread, const QString &Line);
