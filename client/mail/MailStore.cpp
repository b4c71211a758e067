/*
 * Keeps received mails and their Message-IDs in the local database. MailIdKnown answers whether a
 * mail is new, StoreInboxMail writes the mail row and its ID together, and ReopenMailQuery runs
 * the page's query again. All of them work through the shared data module and do nothing without
 * it.
 */
#include "client/mail/MailStore.h"

#include "client/core/TDataM.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

std::optional<bool> MailIdKnown(const QString &messageId)
{
    if (!DataM)
        return std::nullopt;
    // The column compares exactly (no case folding), as the look-up must.
    db::Query query(DataM->ADOConnection1, QStringLiteral("select msgid from mailid where msgid = :id"));
    query.bind(QStringLiteral("id"), messageId);
    if (!query.Open())
        return std::nullopt;
    return !query.IsEmpty();
}

bool StoreInboxMail(const InboxMail &mail, const QString &messageId)
{
    if (!DataM)
        return false;
    // Begun before the first write, so that the mail row and its Message-ID are committed together
    // by the last line.
    db::Transaction transaction(DataM->ADOConnection1);
    if (!transaction.ok())
        return false;

    // kind and ReadFlag are left to their column defaults, "0" and "New".
    db::Query &inbox = DataM->mailQuery;
    if (!inbox.Active() && !inbox.Open())
        return false;
    if (!inbox.Append())
        return false;
    const std::pair<const char *, QVariant> values[] = {
        {"from", mail.from},       {"to", mail.to},     {"cc", mail.cc},     {"subject", mail.subject},
        {"content", mail.content}, {"date", mail.date}, {"size", mail.size},
    };
    for (const auto &[field, value] : values)
        inbox.setValue(QLatin1String(field), value);
    if (!mail.attach.isEmpty())
        inbox.setValue(QStringLiteral("attach"), mail.attach);
    // mailQuery outlives this call, so a row that could not be posted is cancelled and not left
    // pending in it.
    if (!inbox.Post()) {
        inbox.Cancel();
        return false;
    }

    // mailid never holds more than 301 rows: past 300 the oldest 101 make room.
    db::Query ids(DataM->ADOConnection1, QStringLiteral("select count(*) as n from mailid"));
    if (!ids.Open())
        return false;
    // At 300 rows nothing is deleted and the insert makes 301; the next call finds 301, deletes
    // the 101 lowest rowids and inserts again, which leaves 201.
    if (ids.asInt(QStringLiteral("n")) > 300) {
        ids.setSQL(
            QStringLiteral("delete from mailid where rowid in (select rowid from mailid order by rowid limit 101)"));
        if (!ids.ExecSQL())
            return false;
    }
    if (!messageId.isEmpty()) {
        ids.setSQL(QStringLiteral("insert into mailid (msgid) values (:id)"));
        ids.bind(QStringLiteral("id"), messageId);
        if (!ids.ExecSQL())
            return false;
    }
    return transaction.commit();
}

void ReopenMailQuery()
{
    if (!DataM)
        return;
    DataM->mailQuery.Close();
    DataM->mailQuery.Open();
}
