#include "client/records/LineCodec.h"

namespace records {

namespace {

// A line break (CR LF, CR or LF) becomes one blank, `separator` becomes `replacement`.
QString OnOneLine(const QString &value, QChar separator, QChar replacement)
{
    QString out = value;
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    out.replace(separator, replacement);
    return out;
}

}  // namespace

QString LineValue(const QString &value)
{
    return OnOneLine(value, QLatin1Char(';'), QChar(0xFF1B));
}

QString ListToLine(const QString &entries)
{
    return OnOneLine(entries, QLatin1Char(';'), QLatin1Char('|'));
}

QString ListFromLine(const QString &field)
{
    QString out = field;
    out.replace(QLatin1Char('|'), QLatin1Char(';'));
    return out;
}

}  // namespace records
