#pragma once
// Every record type of the program, in the order in which the send pump starts their runs.

#include "client/records/RecordType.h"

#include <span>

namespace records {

std::span<RecordType *const> RecordTypes();

}  // namespace records
