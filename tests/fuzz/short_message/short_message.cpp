// A short-message datagram as the receiver reads it.

#include "support/Support.h"

#include "client/exchange/ShortMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<ShortMessageDatagram> message = ParseShortMessageDatagram(
        InputBytes(data, std::min<size_t>(size, 2048)));
    if (message) {
        // What the receiver keeps of it.
        (void)message->content.left(ShortMessageContentLimit);
    }
    return 0;
}
