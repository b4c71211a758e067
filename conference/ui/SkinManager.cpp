/*
 * Reads a Qt style sheet as text, keeps it, and puts it on the application in a separate step.
 */
#include "conference/ui/SkinManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

}  // namespace

bool CSkinManager::Init(const QString &path, int id)
{
    QString sheet;
    if (path.isEmpty())
        sheet = readText(QDir::current().filePath(QStringLiteral("parlex.skin")));
    else if (path == QLatin1String("VENNOR"))
        sheet = readText(QStringLiteral(":/VENNOR/%1.qss").arg(id));
    // An unreadable file, a blank sheet or an unknown path ends here, and the sheet loaded earlier
    // stays in place.
    if (sheet.trimmed().isEmpty())
        return false;
    sheet_ = sheet;
    return true;
}

void CSkinManager::SetAutoWatchMode(int mode)
{
    if (mode == 1 && !sheet_.isEmpty() && qApp)
        qApp->setStyleSheet(sheet_);
}
