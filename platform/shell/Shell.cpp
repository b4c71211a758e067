#include "platform/shell/Shell.h"

#include <QFileInfo>
#include <QMimeDatabase>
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

// Types whose opening runs what the file holds. Everything that inherits
// application/x-executable (scripts of every kind among them) counts as well.
constexpr const char *ProgramTypes[] = {
    "application/x-executable",
    "application/x-sharedlib",
    "application/x-object",
    "application/x-core",
    "application/x-pef-executable",
    "application/x-ms-dos-executable",
    "application/x-msi",
    "application/vnd.ms-cab-compressed",
    "application/x-ms-shortcut",
    "application/x-java-archive",
    "application/x-java",
    "application/x-java-jnlp-file",
    "application/x-python-bytecode",
    "application/x-php",
    "text/vbscript",
    "application/x-desktop",
    "application/vnd.appimage",
    "application/x-iso9660-appimage",
    "application/vnd.debian.binary-package",
    "application/x-rpm",
    "application/vnd.flatpak",
    "application/vnd.flatpak.ref",
    "application/vnd.snap",
};

bool runsProgram(const QMimeType &type)
{
    // JSON descends from JavaScript in the database, but it is data that no opener runs.
    if (type.inherits(QStringLiteral("application/json")))
        return false;
    for (const char *name : ProgramTypes) {
        if (type.inherits(QLatin1String(name)))
            return true;
    }
    return false;
}

}  // namespace

bool isProgram(const QString &path)
{
    const QFileInfo file(path);
    // A launcher runs what it names; a file with an execute permission may be run by the desktop.
    if (file.isExecutable() || file.suffix().compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0)
        return true;
    // The desktop picks the application by name and by content, so neither may say "program".
    const QMimeDatabase types;
    return runsProgram(types.mimeTypeForFile(file, QMimeDatabase::MatchContent))
           || runsProgram(types.mimeTypeForFile(file, QMimeDatabase::MatchDefault))
           || runsProgram(types.mimeTypeForFile(file, QMimeDatabase::MatchExtension));
}

bool openFile(const QString &path, QString *refusal)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return false;
    if (isProgram(path)) {
        if (refusal)
            *refusal = QStringLiteral("\"%1\" is a program or could start one; it is not opened.").arg(file.fileName());
        return false;
    }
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
