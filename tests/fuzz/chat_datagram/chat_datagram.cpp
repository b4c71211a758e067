// A chat datagram as the receiver reads it and the log shows it.

#include "support/Support.h"

#include "client/exchange/ChatDatagram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The receiver reads at most the limit of one datagram.
    const QByteArray payload = InputBytes(data, std::min<size_t>(size, ChatDatagramLimit));
    const ReceivedChat chat = ReadChatDatagram(payload);
    const ChatLogEntry entry = PeerChatEntry(chat);
    for (const ChatLogPiece &piece : entry)
        (void)ChatLogLine(piece.text);
    return 0;
}
