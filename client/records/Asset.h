#pragma once
// Assets (T_asset, command "SendAsset"): the asset register, sent to colleagues without approval;
// a receiver finds its copy by the asset's name and number.

#include "client/records/RecordType.h"

class PeerThread;

namespace records {

// The type's descriptor. Its reopen and counter hooks are set once at start-up.
RecordType &AssetType();

}  // namespace records

// The send thread of the type: one run over the rows waiting to be sent.
class TSendTAssetThread {
public:
    static void Execute();
};

// Starts TSendTAssetThread unless one is running.
bool StartSendTAssetThread();

// The receiver of "SendAsset" on a connection thread.
void HandleSendAsset(PeerThread &AThread, const QString &Line);
