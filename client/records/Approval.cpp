#include "client/records/Approval.h"

#include "client/core/Helpers.h"
#include "client/exchange/PeerSender.h"
#include "platform/locale/Locale.h"

#include <QDate>


namespace records {

QString ApprovalRule(const QString &checker, const QString &checked)
{
    QString rest = checker;
    while (!rest.isEmpty()) {
        const QString entry = CutField(rest);
        if (entry.isEmpty() || !checked.contains(entry))
            return QStringLiteral("Request approval");
    }
    return QStringLiteral("Signed");
}

QString AddSignature(const QString &checked, const QString &identity)
{
    if (checked.contains(identity))
        return checked;
    if (checked.isEmpty())
        return identity;
    return checked + QLatin1Char(';') + identity;
}

bool IsApprover(const QString &checker, const QString &identity)
{
    if (identity.isEmpty())
        return false;
    return checker.split(QLatin1Char(';')).contains(identity);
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
