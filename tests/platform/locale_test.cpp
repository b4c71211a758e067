/*
 * Pins the text forms of dates and times by formatting fixed values, parsing them back and
 * checking that malformed or impossible texts yield no value.
 */
#include "platform/locale/Locale.h"

#include <gtest/gtest.h>

using namespace locale_fmt;

TEST(Locale, FormatsAndParsesTheFixedForms)
{
    const QDateTime dt(QDate(2026, 3, 7), QTime(9, 5, 1));
    EXPECT_EQ(DateToStr(dt.date()), QStringLiteral("2026-03-07"));
    EXPECT_EQ(TimeToStr(dt.time()), QStringLiteral("09:05:01"));
    EXPECT_EQ(DateTimeToStr(dt), QStringLiteral("2026-03-07 09:05:01"));
    EXPECT_EQ(StrToDateTime(DateTimeToStr(dt)), dt);
    // Parsing is looser than formatting: outer blanks and a one-digit month or day are accepted.
    EXPECT_EQ(StrToDate(QStringLiteral(" 2026-3-7 ")), QDate(2026, 3, 7));
    EXPECT_EQ(StrToDateTime(QStringLiteral("2026-03-07")), QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
    EXPECT_EQ(StrToTime(QStringLiteral("17:30")), QTime(17, 30));
}

TEST(Locale, RejectsOtherTexts)
{
    // "2026-02-30" has the right shape but names no real day, so shape alone is not enough.
    for (const char *bad : {"", "2026/03/07", "07-03-2026", "2026-02-30", "25:00:00", "abc", "2026-03-07 x"}) {
        EXPECT_FALSE(StrToDateTime(QString::fromLatin1(bad)).has_value()) << bad;
    }
    EXPECT_FALSE(StrToTime(QStringLiteral("12:61")).has_value());
}
