/*
 * Turns the wanted folder into the absolute one that received files go to, replacing a program
 * folder with "Received", and asks for it to be made before returning it.
 */
#include "client/core/ReceiveFolder.h"

#include "client/core/Globals.h"
#include "platform/net/ReceivedFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The folder's path with every link, "." and ".." resolved as far as the folder exists.
QString resolved(const QString &folder)
{
    const QString clean = QDir::cleanPath(QDir(AppDir).absoluteFilePath(folder));
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; the cleaned path is compared
    // then.
    return canonical.isEmpty() ? clean : canonical;
}

bool isProgramFolder(const QString &folder)
{
    // Both sides are resolved, so a link to app/ or a path such as "app/../Data" is recognised
    // too.
    const QString target = resolved(folder);
    for (const char *own : {"", "app", "Data", "skins"}) {
        if (target == resolved(QDir(AppDir).filePath(QLatin1String(own))))
            return true;
    }
    return false;
}

}  // namespace

QString ReceiveFolder(const QString &wanted)
{
    QString folder = wanted.trimmed().isEmpty() || isProgramFolder(wanted)
                         ? QDir(AppDir).filePath(QStringLiteral("Received"))
                         : QDir::cleanPath(QDir(AppDir).absoluteFilePath(wanted));
    net::MakePrivateFolder(folder);
    return folder;
}
