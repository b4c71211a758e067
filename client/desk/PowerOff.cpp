/*
 * Sends logind one blocking PowerOff call over the system bus and turns a missing connection or an
 * error reply into false with a reason.
 */
#include "client/desk/PowerOff.h"

#include <QDBusConnection>
#include <QDBusMessage>

// `error` may be null; on success it is left untouched.
bool RequestPowerOff(QString *error)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        if (error)
            *error = bus.lastError().message();
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                       QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("PowerOff"));
    call << false;  // interactive: no authorisation prompt
    // Blocks the calling thread for up to 25 seconds. A timeout also arrives as an error message,
    // so the check below covers it.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 25000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (error)
            *error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return false;
    }
    return true;
}
