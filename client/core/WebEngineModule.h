#pragma once
// The web engine module of the program folder (lib/libvelbo_web.so beside the executable),
// loaded on its first use: velbo itself does not link Qt WebEngine, whose load and relocation
// would otherwise be paid by every start, also by one that never shows a web page.

#include <QObject>

#include <functional>

// The module's object, loaded on the first call; null when the module cannot be loaded (the
// reason is logged once). GUI thread only.
QObject *WebEngineModule();

// The module's interface `Engine`, or null.
template <class Engine>
Engine *WebEngine()
{
    return qobject_cast<Engine *>(WebEngineModule());
}

// A program that carries the module's code itself makes its object with `make` instead.
void SetWebEngineModuleFactory(std::function<QObject *()> make);
