/*
 * Hands out local time from one replaceable function kept in a function-local static, which is
 * read and replaced without a lock.
 */
#include "platform/locale/Clock.h"

namespace clock_now {

namespace {

std::function<QDateTime()> &testClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

}  // namespace

QDateTime now()
{
    const auto &clock = testClock();
    return clock ? clock() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setClock(std::function<QDateTime()> clock)
{
    testClock() = std::move(clock);
}

}  // namespace clock_now
