#pragma once
// The inbox in the local database: table `mail` through the data module's mailQuery, and table
// `mailid`, the Message-IDs of the mails stored so far. GUI thread only (the data module's
// datasets belong to it).

#include "client/mail/InboxMail.h"

#include <QString>

#include <optional>

// Whether a mail of this Message-ID has been stored (exact comparison, case included); nothing
// when the database could not be read.
std::optional<bool> MailIdKnown(const QString &messageId);

// Appends the row through mailQuery, trims `mailid` (more than 300 rows: the oldest 101 go) and
// adds the Message-ID unless it is empty, all in one transaction. False on a database failure.
bool StoreInboxMail(const InboxMail &mail, const QString &messageId);

// Closes and reopens mailQuery on the statement it has (the folder the mail page shows).
void ReopenMailQuery();
