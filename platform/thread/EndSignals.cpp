/*
 * Turns the first end signal into a call on the GUI thread. onEndSignal writes one byte to a pipe,
 * the event loop wakes the notifier on the read end, and that runs the stored handler. A later
 * install only replaces that handler.
 */
#include "platform/thread/EndSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace end_signals {
namespace {

int wakeFds[2] = {-1, -1};
volatile sig_atomic_t received = 0;
std::function<void()> &handler()
{
    static std::function<void()> h;
    return h;
}

extern "C" void onEndSignal(int number)
{
    // A SIGINT, number 2, that comes second gives status 130.
    if (received != 0)
        ::_exit(abruptStatus(number));
    received = number;
    // write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
    errno = saved;
}

}  // namespace

void install(std::function<void()> orderlyEnd)
{
    handler() = std::move(orderlyEnd);
    if (wakeFds[0] >= 0)
        return;
    // O_NONBLOCK lets the read loop below end on an empty pipe instead of stalling the GUI thread.
    if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char bytes[16];
        while (::read(wakeFds[0], bytes, sizeof bytes) > 0) {
        }
        // Runs once: a second signal never reaches here, it has ended the process.
        notifier->setEnabled(false);
        if (const auto end = handler())
            end();
    });
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

}  // namespace end_signals
