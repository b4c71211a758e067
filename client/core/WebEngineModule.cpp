/*
 * Ties the lookup and the replacement factory to one library name, so both reach the same module.
 */
#include "client/core/WebEngineModule.h"

#include "client/core/ProgramModule.h"

QObject *WebEngineModule()
{
    return ProgramModule(QStringLiteral("libvelbo_web.so"));
}

void SetWebEngineModuleFactory(std::function<QObject *()> make)
{
    SetProgramModuleFactory(QStringLiteral("libvelbo_web.so"), std::move(make));
}
