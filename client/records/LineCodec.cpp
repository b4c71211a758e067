#include "client/records/LineCodec.h"

namespace records {

QString LineValue(const QString &value)
{
    QString out = value;
    out.replace(QLatin1Char(';'), QChar(0xFF1B));
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

QString ListToLine(const QString &entries)
{
    QString out = entries;
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    out.replace(QLatin1Char(';'), QLatin1Char('|'));
    return out;
}

QString ListFromLine(const QString &field)
{
    QString out = field;
    out.replace(QLatin1Char('|'), QLatin1Char(';'));
    return out;
}

qint64 ParseLength(const QString &field)
{
    constexpr qint64 Limit = 64LL * 1024 * 1024;
    if (field.isEmpty() || field.size() > 9)
        return -1;
    qint64 value = 0;
    for (const QChar c : field) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value <= Limit ? value : -1;
}

}  // namespace records
