#pragma once
#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <thread>

// Runs work on a worker thread while the calling (GUI) thread keeps serving what the worker
// hands it, as a connection thread of the command server would.
inline void onWorker(const std::function<void()> &work)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
}
