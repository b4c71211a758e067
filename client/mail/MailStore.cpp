#include "client/mail/MailStore.h"

#include <QStringList>
#include <vector>

// Kept in memory until the database layer is in.
namespace {
std::vector<InboxMail> rows;
QStringList ids;
}  // namespace

std::optional<bool> MailIdKnown(const QString &messageId)
{
    return ids.contains(messageId);
}

bool StoreInboxMail(const InboxMail &mail, const QString &messageId)
{
    rows.push_back(mail);
    if (ids.size() > 300)
        ids.erase(ids.begin(), ids.begin() + 101);
    if (!messageId.isEmpty())
        ids.append(messageId);
    return true;
}

void ReopenMailQuery() {}
