#pragma once
// The desktop shell: a file opened with the program the desktop associates with it (the "open"
// verb). Every such request of the program goes through here, so that tests can record them
// instead of a program starting.

#include <QString>

#include <functional>

namespace shell {

// Asks the desktop to open `path` with its associated program, shown normally. False when no
// opener could be started.
bool open(const QString &path);

// Test seam: while set, requests go to `handler` instead of the desktop.
void setOpenHandler(std::function<bool(const QString &path)> handler);

}  // namespace shell
