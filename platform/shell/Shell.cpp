#include "platform/shell/Shell.h"

#include <QFileInfo>
#include <QProcess>

#include <mutex>

namespace shell {
namespace {

std::mutex recorderMutex;
std::function<bool(const Request &)> recorder;

std::function<bool(const Request &)> currentRecorder()
{
    std::lock_guard lock(recorderMutex);
    return recorder;
}

}  // namespace

bool OpenDocument(const QString &path)
{
    if (const auto record = currentRecorder())
        return record({Request::Kind::Document, path, {}});
    if (!QFileInfo(path).isFile())
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(path).absoluteFilePath()});
}

bool StartProgram(const QString &program, const QString &workingFolder)
{
    if (const auto record = currentRecorder())
        return record({Request::Kind::Program, program, workingFolder});
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(workingFolder);
    return process.startDetached();
}

void setRecorder(std::function<bool(const Request &)> r)
{
    std::lock_guard lock(recorderMutex);
    recorder = std::move(r);
}

}  // namespace shell
