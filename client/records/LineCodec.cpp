/*
 * Converts single field values between their stored form and the form used inside a ";"-joined
 * command line. Text and lists share one replacement routine, numbers share one parser and one
 * formatter, so both directions agree on the format.
 */
#include "client/records/LineCodec.h"

#include <QLocale>

#include <cmath>

namespace records {

namespace {

// A line break (CR LF, CR or LF) becomes one blank, `separator` becomes `replacement`.
QString OnOneLine(const QString &value, QChar separator, QChar replacement)
{
    QString out = value;
    // CR LF must go first; replacing CR alone beforehand would turn one break into two blanks.
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    out.replace(separator, replacement);
    return out;
}

// "12.5", or the text in this machine's own form ("12,5" under a decimal-comma locale).
std::optional<double> parseNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = trimmed.toDouble(&ok);
    if (!ok) {
        QLocale own;
        // Without this option "1,234" under an English locale would be read as 1234.
        own.setNumberOptions(QLocale::RejectGroupSeparator);
        value = own.toDouble(trimmed, &ok);
    }
    // Qt also parses "inf" and "nan", which are no usable amounts.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString lineNumber(double value)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0.3".
    return QString::number(value, 'g', 15);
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

QString NumberToLine(const QString &value)
{
    const std::optional<double> number = parseNumber(value);
    // Text that is no number may still hold ";" or a line break, so it takes the text path.
    return number ? lineNumber(*number) : LineValue(value);
}

std::optional<QString> NumberFromLine(const QString &field)
{
    const std::optional<double> number = parseNumber(field);
    if (!number)
        return std::nullopt;
    return lineNumber(*number);
}

}  // namespace records
