#pragma once
// The reminder machinery of the personal desk without any window: when an appointment or a
// reminder falls due, what one tick of the one-minute timer announces and changes in the tables
// `appointment` and `awake`, the timed power-off's schedule, and the figures of the status lines.
// Every rule takes the current time from its caller, so the rules run under any clock.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <map>
#include <optional>

namespace db {
class Connection;
}

namespace desk {

// The kinds of a reminder, as stored in `awake.KIND`.
inline const QString KindOnce = QStringLiteral("Only a reminder");
inline const QString KindDaily = QStringLiteral("Daily reminder");
inline const QString KindMonFri = QStringLiteral("Mon-Fri");
inline const QString KindMonSat = QStringLiteral("Mondays to Saturdays");

// A dated item is due when today is after its day, or it is its day and its time has come.
bool DueAt(const QDate &date, const QTime &time, const QDateTime &now);
// A repeating reminder of `kind` fires on this day of the week, in the 61 seconds from its time.
// False for a one-time reminder and for a kind that is none of the four texts.
bool RepeatFires(const QString &kind, const QTime &time, const QDateTime &now);

// One tick's announcement: each due text followed by a carriage return, in the order of the
// appointments first, then the reminders.
struct TickResult {
    QString text;
    bool remindersChanged = false;     // a reminder fired or was deleted: its page re-queries
    bool appointmentsChanged = false;  // an appointment was announced and disabled
};

// The appointment and reminder steps of the timer's tick. Due appointments of today are announced
// once and disabled; a due one-time reminder is announced and deleted; a repeating reminder is
// announced at most once a day for its time, however the ticks fall into its window. Rows whose
// date or time text does not convert are skipped.
class ReminderTick {
public:
    TickResult run(db::Connection &connection, const QDateTime &now);

private:
    struct Fired {
        QDate day;
        QString time;
    };
    std::map<qint64, Fired> fired_;  // by rowid of `awake`
};

// The timed power-off: "Set" arms it for today at a time of day, "Cancel" disarms it, and a tick
// after that moment fires it once.
class PowerOffSchedule {
public:
    void Set(const QTime &time, const QDateTime &now);
    void Cancel() { armed_ = false; }
    bool armed() const { return armed_; }
    QDateTime at() const { return at_; }
    // True once when armed and the time has passed; the schedule is then disarmed.
    bool takeDue(const QDateTime &now);

private:
    bool armed_ = false;
    QDateTime at_;
};

// The status lines' figures and texts.
// Whole days from now to the realize date of the first plan ending after now; none without one.
std::optional<int> PlanDaysLeft(db::Connection &connection, const QDateTime &now);
bool RemindersSet(db::Connection &connection);
int AppointmentsToday(db::Connection &connection);
int NewShortMessages(db::Connection &connection);

QString PlanStatusText(int daysLeft);
QString RemindStatusText(bool set);
QString AppointmentStatusText(int count);
QString MessageStatusText(int count);

}  // namespace desk
