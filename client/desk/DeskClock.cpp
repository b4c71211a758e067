/*
 * Holds one process-wide time function, empty until set, that Now() consults before falling back
 * to the system clock.
 */
#include "client/desk/DeskClock.h"

namespace desk {
namespace {

std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> now;
    return now;
}

}  // namespace

QDateTime Now()
{
    return source() ? source()() : QDateTime::currentDateTime();
}

void setNowSource(std::function<QDateTime()> now)
{
    source() = std::move(now);
}

}  // namespace desk
