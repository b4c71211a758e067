#pragma once
// Assets (T_asset, command "SendAsset"): the asset register, sent to colleagues without approval;
// a receiver finds its copy by the asset's name and number.

#include "client/records/RecordType.h"

namespace records {

// The type's descriptor.
RecordType &AssetType();

}  // namespace records

// Starts the type's send thread unless one of the type is running.
bool StartSendTAssetThread();
