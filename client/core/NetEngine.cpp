/*
 * Casts the transfer module's object to NetEngine; null without one.
 */
#include "client/core/NetEngine.h"

#include "client/core/ProgramModule.h"

NetEngine *Net()
{
    return qobject_cast<NetEngine *>(ProgramModule(QStringLiteral("libvelbo_net.so")));
}
