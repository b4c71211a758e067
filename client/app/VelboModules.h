#pragma once
// The modules that fill velbo's main window, in their order, and the services they lend each
// other: the program's entry runs them, and tests build the same window from them.

#include "client/core/forms/Startup.h"

// Sets up the services between the modules and returns the fill steps.
VelboModules AllVelboModules();
