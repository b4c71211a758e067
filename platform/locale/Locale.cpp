/*
 * Turns dates and times into fixed-form texts and back. The date and time parsers trim their text,
 * match it whole against a pattern and then let Qt check the numbers, so "2024-02-30" passes the
 * pattern and still gives nullopt. The date-time parser only splits at the first blank and leaves
 * both halves to them.
 */
#include "platform/locale/Locale.h"

#include <QRegularExpression>

namespace locale_fmt {

QString DateToStr(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString TimeToStr(const QTime &time)
{
    return time.toString(QStringLiteral("hh:mm:ss"));
}

QString DateTimeToStr(const QDateTime &dateTime)
{
    return DateToStr(dateTime.date()) + QLatin1Char(' ') + TimeToStr(dateTime.time());
}

std::optional<QDate> StrToDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QTime> StrToTime(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // The seconds group is empty when the text has none, so "7:05" becomes 07:05:00.
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    if (!t.isValid())
        return std::nullopt;
    return t;
}

std::optional<QDateTime> StrToDateTime(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    if (space < 0) {
        const auto d = StrToDate(t);
        if (!d)
            return std::nullopt;
        return QDateTime(*d, QTime(0, 0));
    }
    const auto d = StrToDate(t.left(space));
    // StrToTime trims again, so further blanks between date and time do not matter.
    const auto tm = StrToTime(t.mid(space + 1));
    if (!d || !tm)
        return std::nullopt;
    return QDateTime(*d, *tm);
}

}  // namespace locale_fmt
