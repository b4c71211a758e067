#pragma once
// The time the desk controls (calendar, clock) show. Tests fix it; the program reads the system
// clock.

#include <QDateTime>

#include <functional>

namespace desk {

QDateTime Now();

// Test seam: while a source is set, Now() returns its time; an empty function restores the
// system clock.
void setNowSource(std::function<QDateTime()> source);

}  // namespace desk
