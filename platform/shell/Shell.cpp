#include "platform/shell/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <mutex>

namespace shell {
namespace {

std::mutex handlerMutex;
Handler handler;

bool request(Verb verb, const QString &target)
{
    Handler h;
    {
        std::lock_guard lock(handlerMutex);
        h = handler;
    }
    if (h)
        return h(verb, target);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(target));
}

}  // namespace

bool openFile(const QString &path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return false;
    // A launcher runs what it names; a file with an execute permission may be run by the desktop.
    if (file.isExecutable() || file.suffix().compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0)
        return false;
    return request(Verb::Open, file.absoluteFilePath());
}

bool exploreFolderOf(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir())
        return false;
    return request(Verb::Explore, folder.absoluteFilePath());
}

void setHandler(Handler h)
{
    std::lock_guard lock(handlerMutex);
    handler = std::move(h);
}

}  // namespace shell
