#pragma once
// The POP3 part of a mail receive, run on a worker thread over one connection: USER and PASS,
// STAT, then for each message LIST n and TOP n 0, and for a message not seen before RETR n,
// then DELE n unless copies stay on the server, and QUIT. A message larger than
// MailMessageLimit stays on the server untouched; an answer larger than its message's size
// allows, a line too long or an answer past its deadline ends the session without QUIT, so
// that the server deletes nothing of it. What the run reports and what it
// stores goes through a listener, which the caller hands on to the GUI thread.

#include "client/mail/InboxMail.h"

#include <QString>

struct ReceiveAccount {
    QString host;
    int port = 110;
    QString user;
    QString password;
    // Received mails stay on the server.
    bool keepCopy = true;
    // The server offered TLS before: no session without it.
    bool requireTls = false;
};

class ReceiveListener {
public:
    virtual ~ReceiveListener() = default;
    // Logged in; `count` messages wait on the server.
    virtual void receiving(int count) = 0;
    // Message `index` of `count` is done. `fetched` is false when its header or its text could
    // not be fetched: it is left on the server for the next run.
    virtual void messageDone(int index, int count, bool fetched) = 0;
    // Whether a mail of this Message-ID is stored already (never asked for an empty one).
    virtual bool knownMessageId(const QString &messageId) = 0;
    // Appends the row and remembers its Message-ID (unless empty). False, or an exception, when
    // the database failed: the run ends there.
    virtual bool storeMail(const InboxMail &mail, const QString &messageId) = 0;
    // The program is closing: the run stops before the next message.
    virtual bool stopping() = 0;
};

// Thrown by a listener that can no longer answer (the program is closing): the run ends at once
// and leaves the current message on the server.
struct ReceiveStopped {};

struct ReceiveResult {
    // Connected and logged in, and the server gave its message count.
    bool connected = false;
    int newCount = 0;
    // The run ended at a database failure.
    bool storeFailed = false;
    // Mails left on the server because an attachment could not be saved, and the last reason.
    int unsavedCount = 0;
    QString unsaved;
    // The session ran over TLS.
    bool secure = false;
    // Mails left on the server because they are larger than MailMessageLimit.
    int tooLargeCount = 0;
    // Why the session was refused or ended early by a bound or the TLS rule; empty otherwise.
    QString ended;
    // Mails stored without an attachment this file system never takes, and the last reason.
    int leftOutCount = 0;
    QString leftOut;
};

// The most a message's answer may hold when the server gave its size as `announced` bytes
// (-1: no size): twice that, for servers that count line ends as one byte, and a margin, never
// more than MailMessageLimit.
qint64 MessageAnswerLimit(qint64 announced);

// The status of the receive's outcome past the count of new mails: what stayed on the server
// as too large and why the session ended early. Empty when neither happened.
QString ReceiveBoundsText(const ReceiveResult &result);

ReceiveResult RunMailReceive(const ReceiveAccount &account, ReceiveListener &listener);
