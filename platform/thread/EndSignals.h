#pragma once
// The signals that ask a program to end: SIGTERM (a system shutting down), SIGINT (Ctrl+C in a
// terminal) and SIGHUP (a session logging out). The first one runs the program's own orderly
// end on the GUI thread, from its event loop; a second one, while that end runs, ends the
// process at once. The handlers themselves only write to a pipe that the GUI thread watches.

#include <functional>

namespace end_signals {

// Call on the GUI thread, after the application object exists. `orderlyEnd` runs once, on the
// GUI thread, for the first of the signals; it may be replaced by a later call.
void install(std::function<void()> orderlyEnd);

// The status a second signal ends the process with: 128 + the signal's number.
constexpr int abruptStatus(int signalNumber)
{
    return 128 + signalNumber;
}

}  // namespace end_signals
