#include "platform/shell/Shell.h"

#include <QFileInfo>
#include <QProcess>

#include <mutex>

namespace shell {
namespace {

std::mutex handlerMutex;
Handler handler;

Handler currentHandler()
{
    std::lock_guard lock(handlerMutex);
    return handler;
}

bool request(Verb verb, const QString &target)
{
    if (const Handler h = currentHandler())
        return h(verb, target, {});
    // The path is one argument of the desktop's opener, never a command line of its own.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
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
    return exploreFolder(QFileInfo(path).absolutePath());
}

bool exploreFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return false;
    return request(Verb::Explore, info.absoluteFilePath());
}

bool startProgram(const QString &program, const QString &workingFolder)
{
    if (const Handler h = currentHandler())
        return h(Verb::Start, program, workingFolder);
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(workingFolder);
    return process.startDetached();
}

void setHandler(Handler h)
{
    std::lock_guard lock(handlerMutex);
    handler = std::move(h);
}

}  // namespace shell
