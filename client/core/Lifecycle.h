#pragma once
// The modules of velbo hook their own work into the main window's creation and closing, so that
// the core never includes them. Steps run in the order of their phase, then of registration.

#include <functional>

namespace lifecycle {

// Closing of the main window, after AppClosing is set.
enum class ClosePhase {
    RefuseFileOffer,    // a file offer waiting for the user's answer is refused
    StopNetwork,        // after the window is hidden and the pause: client and server go down
    CloseSharedMemory,  // the "linkmans" block
    RunUpdate,          // a verified update program is started
    FreeResources,      // tray icon, notification window, lyric lines, voice
};

void onClose(ClosePhase phase, std::function<void()> step);
// Runs every step of a phase; an exception in a step ends that step quietly.
void runClose(ClosePhase phase);

// Every activation of the main window, after the login guard, in order of registration
// (the command server is made active, then the queue counters run).
void onActivate(std::function<void()> step);
void runActivate();

// The main window's close, in its order: AppClosing set, the close phases with the window hidden
// by `hideWindow` after RefuseFileOffer and a second's pause for the running send loops to see
// AppClosing, RunUpdate only when an update is ready.
void closeProgram(const std::function<void()> &hideWindow);
// Ends the process at once (the activation guard), releasing the shared memory first.
[[noreturn]] void terminateProgram();

// For tests: forget every registered step.
void reset();

}  // namespace lifecycle
