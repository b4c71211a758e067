/*
 * Builds the select statements that list and search the table `doc`, and fills that table from a
 * folder tree or a single file. Both ways of filling end in one insert helper, which writes a row
 * per file and reports whether that worked. The category ties the two halves together: the fills
 * store it in `kind`, and the statements filter on it.
 */
#include "client/desk/Library.h"

#include "platform/db/Query.h"

#include <QDir>
#include <QFileInfo>

const QStringList &LibraryCategories()
{
    static const QStringList categories = {QStringLiteral("Music"),    QStringLiteral("Video"),
                                           QStringLiteral("Game"),     QStringLiteral("Software"),
                                           QStringLiteral("Book"),     QStringLiteral("Picture"),
                                           QStringLiteral("Document"), QStringLiteral("Learn"),
                                           QStringLiteral("Backup"),   QStringLiteral("Other")};
    return categories;
}

QString LibraryStatement(const QString &category)
{
    if (category == AllCategory)
        return QStringLiteral("select * from doc");
    // Only the fixed category names ever become part of the statement.
    if (!LibraryCategories().contains(category))
        return QStringLiteral("select * from doc where 1=2");
    // The name goes between the quotes unescaped, so a category added to the fixed list must not
    // contain an apostrophe.
    return QStringLiteral("select * from doc where kind='") + category + QLatin1Char('\'');
}

QString LibrarySearchStatement(const QString &category)
{
    const QString base = LibraryStatement(category);
    // "Music" gives "... where kind='Music' and title like :title", while AllCategory has no
    // condition yet and gets " where ". The caller binds :title.
    return base + (base.contains(QLatin1String(" where ")) ? QStringLiteral(" and ") : QStringLiteral(" where "))
           + QStringLiteral("title like :title");
}

QString ScannedTitle(const QString &folder, const QString &fileName)
{
    QString f = folder;
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    // "/home/Songs//" with "a.mp3" gives "Songs-a.mp3"; the root folder has no last part and gives
    // "-a.mp3".
    const QString last = f == QLatin1String("/") ? QString() : f.mid(f.lastIndexOf(QLatin1Char('/')) + 1);
    return last.left(30) + QLatin1Char('-') + fileName;
}

namespace {

bool addRow(db::Connection &connection, const QString &fname, const QString &path, const QString &kind,
            const QString &title)
{
    db::Query q(connection,
                QStringLiteral("insert into doc (fname, path, kind, title) values (:fname, :path, :kind, :title)"));
    q.bind(QStringLiteral("fname"), fname);
    q.bind(QStringLiteral("path"), path);
    q.bind(QStringLiteral("kind"), kind);
    q.bind(QStringLiteral("title"), title);
    return q.ExecSQL();
}

int scan(db::Connection &connection, const QString &folder, const QString &filter, const QString &category)
{
    int added = 0;
    const QDir dir(folder);
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (entry.isDir()) {
            // Links to folders are not followed, so a link back to a parent cannot make the
            // recursion endless.
            if (!entry.isSymLink())
                added += scan(connection, entry.filePath(), filter, category);
            continue;
        }
        // The suffix keeps its dot and is in upper case, so a filter must look like ".MP3":
        // "b.tar.gz" yields ".GZ". A name without a dot yields an empty suffix.
        const QString suffix = entry.fileName().contains(QLatin1Char('.'))
                                   ? entry.fileName().mid(entry.fileName().lastIndexOf(QLatin1Char('.'))).toUpper()
                                   : QString();
        if (filter != QLatin1String("all") && suffix != filter)
            continue;
        // A failed insert is left out of the count and the scan goes on.
        if (addRow(connection, entry.fileName(), folder, category, ScannedTitle(folder, entry.fileName())))
            ++added;
    }
    return added;
}

}  // namespace

int ScanFolderIntoLibrary(db::Connection &connection, const QString &folder, const QString &filter,
                          const QString &category)
{
    return scan(connection, folder, filter, category);
}

bool AddFileToLibrary(db::Connection &connection, const QString &filePath, const QString &category)
{
    const QFileInfo info(filePath);
    return addRow(connection, info.fileName(), info.absolutePath() + QLatin1Char('/'), category, info.fileName());
}
