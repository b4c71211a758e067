#pragma once
// Shared by the notification window tests: a clean program state and a main window filled
// with the notification windows.

#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/forms/Notifications.h"
#include "platform/ui/MessageBox.h"
#include "tests/exchange/OnWorker.h"

#include <memory>

// A logged-in program with no steps left from an earlier case; message boxes answer OK.
inline void resetProgramState()
{
    LoggedIn = true;
    AppClosing = false;
    lifecycle::reset();
    ui::setMessageHandler([](const ui::MessageRequest &) { return ui::Answer::Ok; });
}

// A created main window with the notifications installed, and their windows object.
inline NotificationWindows *makeNotifyFrame(std::unique_ptr<TmainFrm> &frame)
{
    frame = std::make_unique<TmainFrm>();
    InstallNotifications(*frame);
    frame->FormCreate();
    return frame->findChild<NotificationWindows *>();
}
