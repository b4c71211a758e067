/*
 * Keeps lists of callbacks that other modules register, and runs them when the main window is
 * activated or closed. Registration appends to function-local statics; the run functions walk a
 * list in order and pass each step through one guard, so a step that throws does not stop those
 * after it. closeProgram fixes the order of the closing phases.
 */
#include "client/core/Lifecycle.h"

#include "client/core/Globals.h"
#include "platform/thread/GuiThread.h"

#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace lifecycle {
namespace {

std::map<ClosePhase, std::vector<std::function<void()>>> &closeSteps()
{
    // Built on first use, so a static initialiser in another source file can already register a
    // step.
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
    // A step must not call onActivate itself: push_back could invalidate this iteration.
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
    // find leaves the map unchanged for a phase without steps, where operator[] would add an empty
    // entry.
    if (it == closeSteps().end())
        return;
    for (const auto &step : it->second)
        runGuarded(step);
}

void closeProgram(const std::function<void()> &hideWindow)
{
    AppClosing = true;
    gui_thread::beginShutdown();
    runClose(ClosePhase::RefuseFileOffer);
    if (hideWindow)
        hideWindow();
    // The GUI thread blocks for a second so that running send loops see AppClosing first.
    QThread::msleep(1000);
    runClose(ClosePhase::StopNetwork);
    runClose(ClosePhase::CloseSharedMemory);
    if (UpdateReady)
        runClose(ClosePhase::RunUpdate);
    runClose(ClosePhase::FreeResources);
}

void terminateProgram()
{
    // Has to come first, since std::_Exit runs no destructor that could release the block.
    runClose(ClosePhase::CloseSharedMemory);
    // At once: std::exit would run the destructors of the statics while workers may still use them.
    std::fflush(nullptr);
    std::_Exit(0);
}

void reset()
{
    closeSteps().clear();
    activateSteps().clear();
}

}  // namespace lifecycle
