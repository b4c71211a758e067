/*
 * Sends work to the GUI thread as queued calls on one receiver object that lives there. Until init
 * has made the receiver, post drops its work, and so does runAndWait off the GUI thread.
 */
#include "platform/thread/GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>

namespace gui_thread {
namespace {

std::atomic<bool> closing{false};
QObject *receiver = nullptr;

}  // namespace

void init()
{
    if (!receiver) {
        receiver = new QObject(QCoreApplication::instance());
    }
    closing = false;
}

bool isGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void post(std::function<void()> work)
{
    if (!receiver)
        return;
    QMetaObject::invokeMethod(receiver, std::move(work), Qt::QueuedConnection);
}

void runAndWait(std::function<void()> work)
{
    // A blocking queued call to the caller's own thread would deadlock.
    if (isGuiThread()) {
        work();
        return;
    }
    if (!receiver)
        return;
    // The call then returns before the work has run, so the work must not refer to the caller's
    // locals.
    if (closing) {
        post(std::move(work));
        return;
    }
    QMetaObject::invokeMethod(receiver, std::move(work), Qt::BlockingQueuedConnection);
}

void beginShutdown()
{
    closing = true;
}

bool shuttingDown()
{
    return closing;
}

}  // namespace gui_thread
