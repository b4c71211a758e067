/*
 * Checks a path on disk before its absolute form goes either to an installed handler or to
 * QDesktopServices, so that a handler meets the same refusals as the desktop would.
 */
#include "client/exchange/forms/DesktopOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace desktop {
namespace {

std::function<bool(const QString &, Kind)> &handler()
{
    static std::function<bool(const QString &, Kind)> h;
    return h;
}

bool couldRun(const QFileInfo &info)
{
    // One execute bit for owner, group or others is enough: mode 0744 is refused, while 0644
    // passes unless the suffix is "desktop" in any letter case.
    const auto exec = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther | QFileDevice::ExeUser;
    return (info.permissions() & exec) || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool open(const QString &path, Kind kind)
{
    const QFileInfo info(path);
    if (kind == Kind::Folder ? !info.isDir() : (!info.isFile() || couldRun(info)))
        return false;
    if (handler())
        return handler()(info.absoluteFilePath(), kind);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void setHandler(std::function<bool(const QString &, Kind)> h)
{
    handler() = std::move(h);
}

}  // namespace desktop
