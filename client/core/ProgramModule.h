#pragma once
// The modules of the program folder (lib/<file> beside the executable), each loaded on its first
// use: velbo itself does not link the libraries beneath an engine that a session may never use
// (the web engine, the transfers over libcurl), whose load and relocation would otherwise be paid
// by every start.

#include <QObject>
#include <QString>

#include <functional>

// The module's object, loaded on the first call for `file`; null when the module cannot be loaded
// (the reason is logged once). Any thread; the object belongs to the application's thread.
QObject *ProgramModule(const QString &file);

// A program that carries a module's code itself makes its object with `make` instead.
void SetProgramModuleFactory(const QString &file, std::function<QObject *()> make);
