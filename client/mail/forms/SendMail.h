#pragma once
// The outbox thread as the mail window, the mail page and the send pump start it. At most one
// run at a time: a start during a run only switches its progress window on or off
// (MailShowProgress). The progress window is made by the first start and kept.

class TprogressFrm;

void StartSendMail(bool ShowProgress);

// Whether a run is going on.
bool SendMailRunning();
// The outbox's progress window (nothing before the first start).
TprogressFrm *SendMailProgressWindow();
// The SMTP port: 25, unless a test points the outbox at a server of its own.
void SetMailSmtpPort(int port);
