#include "client/core/Lifecycle.h"

#include <map>
#include <vector>

namespace lifecycle {
namespace {

std::map<ClosePhase, std::vector<std::function<void()>>> &closeSteps()
{
    static std::map<ClosePhase, std::vector<std::function<void()>>> steps;
    return steps;
}

std::vector<std::function<void()>> &activateSteps()
{
    static std::vector<std::function<void()>> steps;
    return steps;
}

void runGuarded(const std::function<void()> &step)
{
    try {
        step();
    } catch (...) {
    }
}

}  // namespace

void onActivate(std::function<void()> step)
{
    activateSteps().push_back(std::move(step));
}

void runActivate()
{
    for (const auto &step : activateSteps())
        runGuarded(step);
}

void onClose(ClosePhase phase, std::function<void()> step)
{
    closeSteps()[phase].push_back(std::move(step));
}

void runClose(ClosePhase phase)
{
    const auto it = closeSteps().find(phase);
    if (it == closeSteps().end())
        return;
    for (const auto &step : it->second)
        runGuarded(step);
}

void reset()
{
    closeSteps().clear();
    activateSteps().clear();
}

}  // namespace lifecycle
