#pragma once
// What every company record type shares: the approval rule, the signing of a row, the record
// identity and the recipient list built from the chooser's result.

#include <QString>
#include <QStringList>

namespace records {

// "Signed" when every entry of `checker` stands whole among the entries of `checked`, else
// "Request approval". Entries are joined by ";" (or "|"); "(Sales)Li" is not "(Sales)Lin". An
// empty entry never counts; an empty `checker` is signed.
QString ApprovalRule(const QString &checker, const QString &checked);

// `checked` with `identity` appended once (alone when empty, else after ";"); it is there already
// only when it stands whole as one of the entries.
QString AddSignature(const QString &checked, const QString &identity);

// True when `identity` is one of the approvers of `checker` (entries joined by ";").
bool IsApprover(const QString &checker, const QString &identity);

// A new record identity: today's short date text followed by the decimal millisecond tick count.
QString NewMsgID();

// The recipients' IPs joined by ";" (no trailing ";"); empty when none.
QString RecipientList(const QStringList &ips);

}  // namespace records
