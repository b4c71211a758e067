#pragma once
// Work plans (T_Plan, command "SendPlanCMD"): a plain record type without approval. Each receiver
// keeps one copy of a plan, replaced by every later delivery; the plan's author refuses it.

#include "client/records/RecordType.h"

namespace records {

// The type's descriptor.
RecordType &PlanType();

}  // namespace records

// Starts a new plan send run on a thread of its own; every call starts one.
void StartSendPlan();
