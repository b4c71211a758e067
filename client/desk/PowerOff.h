#pragma once
// Switching the computer off through the system's login manager (logind on the system bus).

#include <QString>

// Asks org.freedesktop.login1.Manager.PowerOff, without an interactive authorisation prompt.
// False, with the manager's or the bus's reason in `error`, when the request was refused or
// nobody answered.
bool RequestPowerOff(QString *error);
