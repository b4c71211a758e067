#include "platform/shell/Shell.h"

#include <QProcess>

namespace shell {
namespace {

OpenHandler &handler()
{
    static OpenHandler installed;
    return installed;
}

}  // namespace

void setOpenHandler(OpenHandler h)
{
    handler() = std::move(h);
}

bool open(const QString &path, const QString &workingDir)
{
    if (handler())
        return handler()(path, workingDir);
    // The path goes as one argument, never through a shell.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path}, workingDir);
}

}  // namespace shell
