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

}  // namespace

void onClose(ClosePhase phase, std::function<void()> step)
{
    closeSteps()[phase].push_back(std::move(step));
}

void runClose(ClosePhase phase)
{
    const auto it = closeSteps().find(phase);
    if (it == closeSteps().end())
        return;
    for (const auto &step : it->second) {
        try {
            step();
        } catch (...) {
        }
    }
}

void reset()
{
    closeSteps().clear();
}

}  // namespace lifecycle
