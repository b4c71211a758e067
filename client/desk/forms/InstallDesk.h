#pragma once
// Joins the desk's controls and tools to the main window: the month calendar and the picture
// clock on the top panel, the paint tool in the "Utility" category.

class TmainFrm;

// One of the modules' fill steps (VelboModules::fillMainWindow).
void InstallDesk(TmainFrm &frame);
