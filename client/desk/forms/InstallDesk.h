#pragma once
// Joins the personal desk to velbo: the plan, memo, diary, address-book, reminder and
// appointment pages with their entries under "Day-to-day affairs", the plan page as the first
// page shown, the reminder timer, and the four status lines with their clicks; the month calendar
// and the picture clock on the top panel, the paint tool in the "Utility" category.

class TmainFrm;

// One of the modules' fill steps (VelboModules::fillMainWindow). Needs DataM.
void InstallDesk(TmainFrm &frame);
