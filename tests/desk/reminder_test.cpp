// The reminder rules over a real database file under a fixed clock: when appointments and the
// four kinds of reminder fire, what a tick changes in the tables, the power-off schedule and the
// status lines' figures.

#include "../db/TestDatabase.h"

#include "client/desk/AddressBook.h"
#include "client/desk/Reminders.h"
#include "platform/locale/Clock.h"

#include <gtest/gtest.h>

namespace {

// 2026-12-19 is a Saturday, 2026-12-20 a Sunday, 2026-12-21 a Monday.
QDateTime at(const char *text)
{
    // Text that does not match this pattern gives an invalid QDateTime and no error, so a mistyped
    // moment in a test shows only through the results it spoils.
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// googletest builds a new fixture object for each test, so no test sees rows or tick state left by
// another. Within one test all ticks go through the same ReminderTick and database, which is what
// lets the tests check that something is announced only once.
class ReminderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(database.ok()) << database.error().toStdString(); }
    // The clock is set through a free function and outlives the fixture, so it is dropped here;
    // otherwise the next test would start at this one's last moment.
    void TearDown() override { clock_now::setClock(nullptr); }

    // One tick at `now`, with the database's date() and now() at the same moment.
    desk::TickResult tickAt(const QDateTime &now)
    {
        // The moment is captured by value because the clock stays installed after this helper
        // returns, until the next tick or TearDown.
        clock_now::setClock([now] { return now; });
        return tick.run(database.connection, now);
    }

    void addReminder(const QString &date, const QString &time, const QString &kind, const QString &content,
                     bool enable = true)
    {
        // The texts are pasted between quotes as they stand, so they must contain no single quote.
        // A failed ASSERT leaves only this helper; the calling test is marked failed but runs on.
        ASSERT_TRUE(database.exec(QStringLiteral("insert into awake ([DATE],[TIME],KIND,CONTENT,ENABLE) "
                                                 "values ('%1','%2','%3','%4',%5)")
                                      .arg(date, time, kind, content)
                                      .arg(enable ? 1 : 0)))
            << database.error().toStdString();
    }

    TestDatabase database;
    desk::ReminderTick tick;
};

struct RepeatCase {
    const char *kind;
    const char *now;
    bool fires;
};

TEST_F(ReminderTest, RepeatingKindsFireOnTheirDaysInTheMinuteAfterTheirTime)
{
    const RepeatCase cases[] = {
        {"Daily reminder", "2026-12-20 08:00:00", true},         // Sunday, at the time
        {"Daily reminder", "2026-12-21 08:01:00", true},         // 60 s after
        {"Daily reminder", "2026-12-21 08:01:01", false},        // 61 s after
        {"Daily reminder", "2026-12-21 07:59:59", false},        // before
        {"Mon-Fri", "2026-12-21 08:00:30", true},                // Monday
        {"Mon-Fri", "2026-12-19 08:00:30", false},               // Saturday
        {"Mon-Fri", "2026-12-20 08:00:30", false},               // Sunday
        {"Mondays to Saturdays", "2026-12-19 08:00:30", true},   // Saturday
        {"Mondays to Saturdays", "2026-12-20 08:00:30", false},  // Sunday
        {"Only a reminder", "2026-12-21 08:00:30", false},       // not a repeating kind
        {"Weekly", "2026-12-21 08:00:30", false},                // none of the four texts
    };
    // The set time is 08:00 for every row, so only the kind, the weekday and the distance from
    // 08:00 decide. The window includes both ends: 08:00:00 and 08:01:00 fire, 08:01:01 does not.
    // The kind goes in as plain text, which allows unknown kinds to be tried.
    for (const RepeatCase &c : cases)
        EXPECT_EQ(desk::RepeatFires(QLatin1String(c.kind), QTime(8, 0), at(c.now)), c.fires) << c.kind << " " << c.now;
}

TEST_F(ReminderTest, ADailyReminderIsAnnouncedOnceADayThoughTwoTicksFallIntoItsWindow)
{
    // The date of a repeating reminder plays no part, even one in the future.
    addReminder(QStringLiteral("2027-03-01"), QStringLiteral("08:00:00"), desk::KindDaily, QStringLiteral("早会"));
    EXPECT_EQ(tickAt(at("2026-12-21 08:00:00")).text, QStringLiteral("早会\r"));
    // 59 seconds after the set time is still inside the window, so the window alone would let the
    // reminder fire again; the empty text shows that the day's announcement is remembered.
    EXPECT_TRUE(tickAt(at("2026-12-21 08:00:59")).text.isEmpty());
    EXPECT_EQ(tickAt(at("2026-12-22 08:00:20")).text, QStringLiteral("早会\r"));
    // It stays enabled.
    EXPECT_EQ(database.rows(QStringLiteral("select ENABLE from awake")), QStringList{QStringLiteral("1")});
}

TEST_F(ReminderTest, OneTimeRemindersFireOnceWhenDueAndAreDeleted)
{
    // One row for each outcome: overdue since yesterday, due at this very second, due one second
    // later, overdue but disabled, and enabled with a date that cannot be read.
    addReminder(QStringLiteral("2026-12-20"), QStringLiteral("23:00:00"), desk::KindOnce, QStringLiteral("昨天"));
    addReminder(QStringLiteral("2026-12-21"), QStringLiteral("09:00:00"), desk::KindOnce, QStringLiteral("now"));
    addReminder(QStringLiteral("2026-12-21"), QStringLiteral("09:00:01"), desk::KindOnce, QStringLiteral("later"));
    addReminder(QStringLiteral("2026-12-20"), QStringLiteral("08:00:00"), desk::KindOnce, QStringLiteral("off"), false);
    addReminder(QStringLiteral("no date"), QStringLiteral("08:00:00"), desk::KindOnce, QStringLiteral("bad"));

    const desk::TickResult first = tickAt(at("2026-12-21 09:00:00"));
    // One-time reminders have no one-minute window: the first row is ten hours late and still
    // fires. A time equal to the tick counts as due, and each text ends in a carriage return.
    EXPECT_EQ(first.text, QStringLiteral("昨天\rnow\r"));
    EXPECT_TRUE(first.remindersChanged);
    // Only the two announced rows are deleted. The disabled row and the one with the unreadable
    // date are neither announced nor removed.
    EXPECT_EQ(database.rows(QStringLiteral("select CONTENT from awake order by rowid")),
              (QStringList{QStringLiteral("later"), QStringLiteral("off"), QStringLiteral("bad")}));
    EXPECT_EQ(tickAt(at("2026-12-21 09:01:00")).text, QStringLiteral("later\r"));
    EXPECT_TRUE(tickAt(at("2026-12-21 09:02:00")).text.isEmpty());
}

TEST_F(ReminderTest, TodaysDueAppointmentsAreAnnouncedOnceAndDisabled)
{
    ASSERT_TRUE(database.exec(QStringLiteral(
        "insert into appointment (LINKMAN,ADATE,[TIME],CONTENT,ENABLE) values "
        "('王', '2026-12-21', '10:00:00', '见王经理', 1), ('李', '2026-12-21', '15:00:00', 'later', 1),"
        "('赵', '2026-12-20', '10:00:00', 'yesterday', 1), ('钱', '2026-12-21', '09:00:00', 'off', 0)")));
    const desk::TickResult result = tickAt(at("2026-12-21 10:00:05"));
    EXPECT_EQ(result.text, QStringLiteral("见王经理\r"));
    EXPECT_TRUE(result.appointmentsChanged);
    // Only the announced row goes from 1 to 0. Yesterday's appointment is skipped and stays
    // enabled, unlike an overdue one-time reminder, which would still fire.
    EXPECT_EQ(database.rows(QStringLiteral("select LINKMAN, ENABLE from appointment order by rowid")),
              (QStringList{QStringLiteral("王|0"), QStringLiteral("李|1"), QStringLiteral("赵|1"),
                           QStringLiteral("钱|0")}));
    EXPECT_TRUE(tickAt(at("2026-12-21 10:01:05")).text.isEmpty());
    // Appointments come first, then reminders, in one announcement.
    addReminder(QStringLiteral("2026-12-21"), QStringLiteral("15:00:00"), desk::KindOnce, QStringLiteral("提醒"));
    EXPECT_EQ(tickAt(at("2026-12-21 15:00:30")).text, QStringLiteral("later\r提醒\r"));
}

TEST_F(ReminderTest, PowerOffFiresOnceAfterItsTimeOfToday)
{
    struct Case {
        const char *armedAt;
        QTime time;
        const char *tickAt;
        bool fires;
    };
    const Case cases[] = {
        {"2026-12-21 10:00:00", QTime(9, 0), "2026-12-21 10:01:00", true},  // today's 09:00 has passed
        {"2026-12-21 23:00:00", QTime(1, 0), "2026-12-21 23:01:00", true},  // so has today's 01:00
        {"2026-12-21 10:00:00", QTime(10, 30), "2026-12-21 10:29:00", false},
        {"2026-12-21 10:00:00", QTime(10, 30), "2026-12-21 10:30:01", true},
    };
    for (const Case &c : cases) {
        desk::PowerOffSchedule schedule;
        schedule.Set(c.time, at(c.armedAt));
        EXPECT_EQ(schedule.takeDue(at(c.tickAt)), c.fires) << c.armedAt << " " << c.tickAt;
        // Asking again at the same moment gives false in every case: a due power-off was used up
        // by the first call, and the 10:29 case is still a minute early.
        EXPECT_FALSE(schedule.takeDue(at(c.tickAt)));
    }
    desk::PowerOffSchedule cancelled;
    // The same times as the first case above, which does fire at 10:01, so the false result can
    // only come from Cancel.
    cancelled.Set(QTime(9, 0), at("2026-12-21 10:00:00"));
    cancelled.Cancel();
    EXPECT_FALSE(cancelled.takeDue(at("2026-12-21 10:01:00")));
}

TEST_F(ReminderTest, StatusLineFigures)
{
    // AppointmentsToday is given no moment, so its idea of today has to come from this clock; with
    // the real date the count below would differ.
    clock_now::setClock([] { return at("2026-12-21 12:00:00"); });
    // With no plan in the table the result tests as false, which is distinct from a plan with a
    // number of days left.
    EXPECT_FALSE(desk::PlanDaysLeft(database.connection, at("2026-12-21 12:00:00")));
    ASSERT_TRUE(database.exec(QStringLiteral("insert into plan (NAME, TODATE) values ('old', '2026-12-01'), "
                                             "('next', '2026-12-31'), ('later', '2027-01-31')")));
    // From noon to the 31st at midnight: 9.5 days, the fraction dropped.
    EXPECT_EQ(desk::PlanDaysLeft(database.connection, at("2026-12-21 12:00:00")), 9);
    EXPECT_FALSE(desk::RemindersSet(database.connection));
    addReminder(QStringLiteral("2026-12-21"), QStringLiteral("08:00:00"), desk::KindDaily, QStringLiteral("x"));
    EXPECT_TRUE(desk::RemindersSet(database.connection));
    ASSERT_TRUE(database.exec(QStringLiteral("insert into appointment (ADATE, ENABLE) values "
                                             "('2026-12-21', 0), ('2026-12-21', 1), ('2026-12-22', 1)")));
    // Both rows of the 21st count, the disabled one too; the row of the 22nd does not.
    EXPECT_EQ(desk::AppointmentsToday(database.connection), 2);
    ASSERT_TRUE(database.exec(QStringLiteral("insert into message (state) values ('New'), ('New'), ('Read')")));
    EXPECT_EQ(desk::NewShortMessages(database.connection), 2);
    EXPECT_EQ(desk::MessageStatusText(2), QStringLiteral("You have 2 new Short Message"));
    EXPECT_EQ(desk::MessageStatusText(0), QStringLiteral("You do not have a new Short Message"));
}

TEST_F(ReminderTest, AddressBookReadsEveryContact)
{
    ASSERT_TRUE(database.exec(QStringLiteral("insert into linkman (NAME, EMAIL, KIND) values "
                                             "('张伟', 'zw@example.com', 'Friend'), ('Ann', NULL, 'Guest')")));
    const QList<Contact> contacts = ReadAddressBook(database.connection);
    // This must be an ASSERT, since the lines below index the list and would read past its end if
    // a contact were missing.
    ASSERT_EQ(contacts.size(), 2);
    EXPECT_EQ(contacts[0].name, QStringLiteral("张伟"));
    EXPECT_EQ(contacts[0].email, QStringLiteral("zw@example.com"));
    // A NULL address reads as an empty string. QString compares null and empty as equal, so this
    // check does not tell the two apart.
    EXPECT_EQ(contacts[1].email, QString());
    EXPECT_EQ(contacts[1].kind, QStringLiteral("Guest"));
}

}  // namespace
