#pragma once
// Fetches the new mails of the account into the inbox. Called on the GUI thread, shown (the mail
// page: progress window and message boxes) or quiet (the send pump). It returns once the run has
// begun: the POP3 conversation runs on a worker thread, the database work and every window on
// the GUI thread, and MailReceiving stays set until the run has ended, so that a second call in
// the meantime does nothing.

#include <functional>

void ReceiveMail(bool ShowProgress);

// The POP3 port: 110, unless a test points the receive at a server of its own.
void SetMailPop3Port(int port);

// The refresh of the inbox preview at the end of a run; the mail page installs it and checks
// that the main window is visible, the inbox grid can take the focus and its Inbox tab is active.
void SetInboxPreviewRefresh(std::function<void()> refresh);
