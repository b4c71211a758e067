#pragma once
// Joins the read-aloud service to velbo: a reading that cannot make its voice is reported in a
// message box, and the main window's closing stops the reading and releases its voice.

class TmainFrm;

// One of the modules' fill steps (VelboModules::fillMainWindow).
void InstallReadAloud(TmainFrm &frame);
