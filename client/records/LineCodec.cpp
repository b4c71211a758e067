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

}  // namespace records
