#pragma once
// A peer check that lets every address send under every name: for tests and benches of the
// receivers themselves, whose senders all speak from loopback under many names.

#include "client/exchange/PeerDirectory.h"

inline PeerCheck OpenPeerCheck()
{
    return PeerCheck(
        nullptr, [](const QString &) { return true; }, [](const QString &) { return true; });
}
