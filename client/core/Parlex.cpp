/*
 * Starts parlex with app/ as its working folder; a failed republish does not prevent the start.
 */
#include "client/core/Parlex.h"

#include "client/core/Globals.h"
#include "client/core/Linkmans.h"
#include "platform/shell/Shell.h"

#include <QDir>

bool StartParlex(bool republish)
{
    if (republish)
        WriteLinkmans();
    const QDir app(QDir(AppDir).filePath(QStringLiteral("app")));
    return shell::startProgram(app.filePath(QStringLiteral("parlex")), app.path());
}
