#pragma once
// Intranet chat, short messages and the direct file transfer in the main window: UDP1 (chat)
// and UDP2 (short messages) bound from the window's creation to exit, the "SendFileCMD" handler,
// the chat page on Panel13 and the short-message page on Panel26 with their entries in the
// "Network" category, "Send files" in the tray and File menus, and the steps at closing (the
// waiting offer refused, the sockets closed). Needs DataM and InstallExchange before it.

#include "client/exchange/ChatDatagram.h"
#include "client/exchange/PeerDirectory.h"
#include "client/exchange/PeerServer.h"
#include "client/exchange/ShortMessage.h"

#include <functional>
#include <memory>

class ChatPage;
class ShortMessagePage;
class TmainFrm;

struct ChatOptions {
    quint16 chatPort = ChatPort;
    quint16 messagePort = ShortMessagePort;
    quint16 commandPort = PeerCommandServer::DefaultPort;  // the peers' port the chat probe tries
    // Who may send datagrams; by default this machine and the staff directory of the database.
    std::shared_ptr<const PeerDirectory> directory;
};

void InstallChat(TmainFrm &frame, const ChatOptions &options = {});

// The installed pages; null before InstallChat or after the window is gone.
ChatPage *chatPage();
ShortMessagePage *shortMessagePage();

// TmainFrm.UpdateMessageStatus, the status line that announces unread short messages: its owner
// installs the routine; the short messages run it after an arrival, an opening or a deletion.
void SetUpdateMessageStatus(std::function<void()> routine);
