#pragma once
// Joins the company records to velbo: the record pages with their entries in the category
// panels, the receivers of the record commands in the dispatch table, and the context the
// workflow engine runs in (the program's identity and database, the status bar, the
// notifications).

class TmainFrm;

// One of the modules' fill steps (VelboModules::fillMainWindow).
void InstallRecords(TmainFrm &frame);
