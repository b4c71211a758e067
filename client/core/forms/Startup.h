#pragma once
// The life of one velbo process: single instance, splash, configuration, database, main window,
// login, message loop, and the ordered shutdown.

#include <QApplication>

#include <functional>
#include <vector>

class TmainFrm;

struct VelboModules {
    // Work on the look of the program before the main window is made (the stored skin, so that
    // each widget takes it as it is first styled instead of being styled again).
    std::vector<std::function<void()>> beforeMainWindow;
    // Each module fills its pages, handlers and menu entries into the new main window.
    std::vector<std::function<void(TmainFrm &)>> fillMainWindow;
};

// An exception that escapes a handler ends at the frame's exception handler, which shows nothing;
// the program goes on.
class VelboApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

// Returns the process's exit code: non-zero when the start stopped (no database).
int RunVelbo(int argc, char **argv, const VelboModules &modules);
