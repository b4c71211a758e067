#pragma once
// The one locale of every workstation: short date "yyyy-MM-dd", long time "hh:mm:ss" (24 h).
// Stored and exchanged dates are texts in these forms, so every peer writes and reads alike.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

namespace locale_fmt {

inline constexpr char DateSeparator = '-';
inline constexpr char TimeSeparator = ':';

QString DateToStr(const QDate &date);
QString TimeToStr(const QTime &time);
QString DateTimeToStr(const QDateTime &dateTime);

// Parsers accept what the formatters write; surrounding blanks are ignored. A date-time text may
// also be a date alone (midnight). Anything else gives nullopt.
std::optional<QDate> StrToDate(const QString &text);
std::optional<QTime> StrToTime(const QString &text);
std::optional<QDateTime> StrToDateTime(const QString &text);

}  // namespace locale_fmt
