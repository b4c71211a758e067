#include "platform/shell/Shell.h"

#include <QFileInfo>
#include <QProcess>

#include <mutex>

namespace shell {
namespace {

std::mutex handlerMutex;
std::function<bool(const QString &)> handler;

}  // namespace

void setOpenHandler(std::function<bool(const QString &)> h)
{
    std::lock_guard lock(handlerMutex);
    handler = std::move(h);
}

bool open(const QString &path)
{
    std::function<bool(const QString &)> recorded;
    {
        std::lock_guard lock(handlerMutex);
        recorded = handler;
    }
    if (recorded)
        return recorded(path);
    // The path is one argument of the opener, never a command line of its own.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(path).absoluteFilePath()});
}

}  // namespace shell
