#include "client/records/Approval.h"

#include "client/exchange/PeerSender.h"
#include "platform/locale/Locale.h"

#include <QDate>

namespace records {
namespace {

// The entries of a list joined by ";" (or by "|" as a line carries them), as CutField walks it:
// a separator at the end closes the last entry, one at the start stands after an empty entry.
QStringList Entries(const QString &list)
{
    if (list.isEmpty())
        return {};
    QString joined = list;
    joined.replace(QLatin1Char('|'), QLatin1Char(';'));
    if (joined.endsWith(QLatin1Char(';')))
        joined.chop(1);
    return joined.split(QLatin1Char(';'));
}

// True when `entry` stands whole in `list`: a name that only begins or ends another entry is not
// in the list.
bool HasEntry(const QString &list, const QString &entry)
{
    return !entry.isEmpty() && Entries(list).contains(entry);
}

}  // namespace

QString ApprovalRule(const QString &checker, const QString &checked)
{
    for (const QString &entry : Entries(checker)) {
        if (!HasEntry(checked, entry))
            return QStringLiteral("Request approval");
    }
    return QStringLiteral("Signed");
}

QString AddSignature(const QString &checked, const QString &identity)
{
    if (HasEntry(checked, identity))
        return checked;
    if (checked.isEmpty())
        return identity;
    return checked + QLatin1Char(';') + identity;
}

bool IsApprover(const QString &checker, const QString &identity)
{
    return HasEntry(checker, identity);
}

QString NewMsgID()
{
    return locale_fmt::DateToStr(QDate::currentDate()) + QString::number(TickCount());
}

QString RecipientList(const QStringList &ips)
{
    return ips.join(QLatin1Char(';'));
}

}  // namespace records
