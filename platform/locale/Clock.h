#pragma once
// The program's clock: every rule that depends on the time of day (reminders, appointments, the
// timed power-off, the database's date() and now()) reads it here, so that tests can fix it.

#include <QDateTime>

#include <functional>

namespace clock_now {

// The current local date and time: the system clock, or the test's clock while one is set.
QDateTime now();
QDate today();

// Test seam: a clock of the test's own; an empty function restores the system clock. Set it
// before the threads that read it start.
void setClock(std::function<QDateTime()> clock);

}  // namespace clock_now
