/*
 * Decides, from a time the caller passes in, which appointments, reminders and power-off are due,
 * and produces the figures and texts of the status lines. ReminderTick::run gathers the due texts
 * and makes sure they are not announced again: appointments are disabled and one-time reminders
 * deleted in the database, while repeating ones are noted in `fired_`. That note lives in memory,
 * so the same ReminderTick object has to serve successive ticks. PowerOffSchedule works
 * independently of the tables.
 */
#include "client/desk/Reminders.h"

#include "platform/db/JetDialect.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"

#include <QList>

namespace desk {

namespace {

// Days of the week as the reminders count them: Qt's Monday 1 .. Sunday 7 -> Sunday 1 .. Saturday 7.
int dayOfWeek(const QDate &date)
{
    return date.dayOfWeek() % 7 + 1;
}

}  // namespace

bool DueAt(const QDate &date, const QTime &time, const QDateTime &now)
{
    const QDate today = now.date();
    // Once the day is past, the time of day no longer counts: an item for yesterday 23:00 is due
    // at 08:00 today.
    return today > date || (today == date && now.time() >= time);
}

bool RepeatFires(const QString &kind, const QTime &time, const QDateTime &now)
{
    const int day = dayOfWeek(now.date());
    // Counting from Sunday as 1, Monday to Friday is 2 to 6 and Saturday is 7. An unknown kind
    // leaves this false.
    bool onThisDay = false;
    if (kind == KindDaily)
        onThisDay = true;
    else if (kind == KindMonFri)
        onThisDay = day >= 2 && day <= 6;
    else if (kind == KindMonSat)
        onThisDay = day >= 2 && day <= 7;
    if (!onThisDay)
        return false;
    const QTime current = now.time();
    // The division drops the fraction, so 60.9 seconds after the time still fires and 61 does not.
    // The window does not cross midnight: for 23:59:30, a tick at 00:00:10 finds the current time
    // smaller and returns false.
    return current >= time && time.msecsTo(current) / 1000 <= 60;
}

TickResult ReminderTick::run(db::Connection &connection, const QDateTime &now)
{
    TickResult result;
    auto announce = [&result](const QString &content) { result.text += content + QLatin1Char('\r'); };

    db::Query appointments(connection, QStringLiteral("select rowid as rid, * from appointment "
                                                      "where cdate(adate)=date() and enable=true"));
    if (appointments.Open()) {
        for (appointments.First(); !appointments.Eof(); appointments.Next()) {
            const auto date = locale_fmt::StrToDate(appointments.asText(QStringLiteral("ADATE")));
            const auto time = locale_fmt::StrToTime(appointments.asText(QStringLiteral("TIME")));
            if (!date || !time || !DueAt(*date, *time, now))
                continue;
            announce(appointments.asText(QStringLiteral("CONTENT")));
            // The disabled row drops out of the "enable=true" filter above, which keeps later
            // ticks from announcing it again.
            db::Query disable(connection, QStringLiteral("update appointment set ENABLE=0 where rowid=:rid"));
            disable.bind(QStringLiteral("rid"), appointments.asInt(QStringLiteral("rid")));
            disable.ExecSQL();
            result.appointmentsChanged = true;
        }
    }

    db::Query reminders(connection, QStringLiteral("select rowid as rid, * from awake where enable=true"));
    // Appointments announced above are still returned when this query fails.
    if (!reminders.Open())
        return result;
    for (reminders.First(); !reminders.Eof(); reminders.Next()) {
        const qint64 rowid = reminders.asInt(QStringLiteral("rid"));
        const QString kind = reminders.asText(QStringLiteral("KIND"));
        const QString timeText = reminders.asText(QStringLiteral("TIME"));
        const auto time = locale_fmt::StrToTime(timeText);
        if (!time)
            continue;
        // A one-time reminder has no window: if its moment passed without a tick, the next tick
        // announces it, even days later. Deleting the row makes a `fired_` entry unnecessary.
        if (kind == KindOnce) {
            const auto date = locale_fmt::StrToDate(reminders.asText(QStringLiteral("DATE")));
            if (!date || !DueAt(*date, *time, now))
                continue;
            announce(reminders.asText(QStringLiteral("CONTENT")));
            db::Query remove(connection, QStringLiteral("delete from awake where rowid=:rid"));
            remove.bind(QStringLiteral("rid"), rowid);
            remove.ExecSQL();
            result.remindersChanged = true;
            continue;
        }
        if (!RepeatFires(kind, *time, now))
            continue;
        // The window is 61 seconds wide and the ticks come about 60 seconds apart, so two ticks
        // can fall into it: the reminder is announced on the first only.
        const auto it = fired_.find(rowid);
        // For 08:00:00, ticks at 0.4 and 60.6 seconds past the time both pass RepeatFires; the
        // entry from the first stops the second. The time text is compared as well, so a reminder
        // moved to a later time can fire again on the same day.
        if (it != fired_.end() && it->second.day == now.date() && it->second.time == timeText)
            continue;
        // Overwrites the entry of an earlier day, so the map holds at most one entry per row.
        fired_[rowid] = {now.date(), timeText};
        announce(reminders.asText(QStringLiteral("CONTENT")));
        result.remindersChanged = true;
    }
    return result;
}

void PowerOffSchedule::Set(const QTime &time, const QDateTime &now)
{
    // The date is that of `now`, with no roll-over to tomorrow: setting 07:00 at 09:00 is due at
    // the next tick.
    at_ = QDateTime(now.date(), time);
    armed_ = true;
}

bool PowerOffSchedule::takeDue(const QDateTime &now)
{
    // The comparison is strict, so a tick at exactly the set moment does not fire yet.
    if (!armed_ || !(now > at_))
        return false;
    // Disarming before reporting makes later ticks return false until Set is called again.
    armed_ = false;
    return true;
}

std::optional<int> PlanDaysLeft(db::Connection &connection, const QDateTime &now)
{
    // The time is given once, as Jet reads Now() once a query: SQLite would ask now() anew for
    // every plan of the table, each a look at the time zone.
    db::Query plans(connection, QStringLiteral("select * from plan where cdate(todate)>:moment"));
    plans.bind(QStringLiteral("moment"), db::jetSerial(now));
    if (!plans.Open() || plans.IsEmpty())
        return std::nullopt;
    plans.First();
    const auto end = locale_fmt::StrToDate(plans.asText(QStringLiteral("TODATE")));
    if (!end)
        return std::nullopt;
    // Counts to the midnight that begins the end date and drops the part day: from June 1, 18:00
    // to June 4 is 54 hours, 194400 / 86400, so 2. A plan ending tomorrow gives 0.
    return int(now.secsTo(QDateTime(*end, QTime(0, 0))) / 86400);
}

bool RemindersSet(db::Connection &connection)
{
    db::Query q(connection, QStringLiteral("select * from awake where enable=true"));
    // A query that does not open counts as no reminder set.
    return q.Open() && !q.IsEmpty();
}

int AppointmentsToday(db::Connection &connection)
{
    db::Query q(connection, QStringLiteral("select * from appointment where cdate(adate)=date()"));
    // A failed query gives 0 as well, so the status line shows it like a day without appointments.
    return q.Open() ? q.RecordCount() : 0;
}

int NewShortMessages(db::Connection &connection)
{
    db::Query q(connection, QStringLiteral("select id from message where state='New'"));
    return q.Open() ? q.RecordCount() : 0;
}

QString PlanStatusText(int daysLeft)
{
    return QStringLiteral("Distance of your Plan's Realize have %1 days").arg(daysLeft);
}

QString RemindStatusText(bool set)
{
    return set ? QStringLiteral("You have been setup to remind") : QStringLiteral("You do not setup any remind");
}

QString AppointmentStatusText(int count)
{
    return QStringLiteral("Today you have %1 appointments").arg(count);
}

QString MessageStatusText(int count)
{
    return count > 0 ? QStringLiteral("You have %1 new Short Message").arg(count)
                     : QStringLiteral("You do not have a new Short Message");
}

}  // namespace desk
