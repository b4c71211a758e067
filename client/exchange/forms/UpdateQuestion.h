#pragma once
// The automatic update's question to the user: the engine (client/exchange/Update.h) runs it
// when an update waits instead of starting a new run.

#include "client/exchange/Update.h"

#include <functional>

class QWidget;

namespace update_ui {

// "Update" and the pump: when an update waits, "Software has been updated, Restart the
// software!" (Yes calls `closeMainWindow`), else a new run unless one goes already. GUI thread.
void StartUpdate(QWidget *parent, const update::Settings &settings, const std::function<void()> &closeMainWindow);

}  // namespace update_ui
