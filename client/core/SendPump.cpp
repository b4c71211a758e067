/*
 * Holds one callable per step and runs them in enum order, testing AppClosing before each, so a
 * close begun during one stops the rest.
 */
#include "client/core/SendPump.h"

#include "client/core/Globals.h"

void SendPump::set(Step step, std::function<void()> work)
{
    steps_[std::size_t(step)] = std::move(work);
}

void SendPump::tick() const
{
    if (!LoggedIn || AppClosing)
        return;
    for (const auto &work : steps_) {
        if (AppClosing)
            return;
        if (work)
            work();
    }
}
