#pragma once
// The engine's tests without Qt Test: the clients' timers and the engine's iteration need an
// event loop, which runs until what the test waits for holds.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Runs the event loop until `done` holds or `patienceMs` have passed (false then).
inline bool waitFor(const std::function<bool()> &done, int patienceMs = 30000)
{
    const QDeadlineTimer deadline(patienceMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
