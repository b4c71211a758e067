#pragma once
// The one road from a worker thread to the GUI thread. `post` queues the work and returns at once;
// `runAndWait` blocks until the GUI thread has run it, unless shutdown has begun, after which it
// only queues (the GUI thread may be waiting for that worker, and must never deadlock).

#include <functional>

namespace gui_thread {

// Call once on the GUI thread, after the application object exists.
void init();

bool isGuiThread();

void post(std::function<void()> work);
void runAndWait(std::function<void()> work);

// From now on runAndWait no longer blocks.
void beginShutdown();
bool shuttingDown();

}  // namespace gui_thread
