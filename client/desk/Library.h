#pragma once
// The resource library: a catalogue of local files in the table `doc`, filed into categories.
// Rows marked "Shared" are what colleagues find and download; a finished download is appended
// here by the download thread. No widgets: the page only calls these.

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

// The categories of the tree under its root "All", in the tree's order.
const QStringList &LibraryCategories();
inline const QString AllCategory = QStringLiteral("All");

// The statement that shows a category ("All": every row). A text that is no category shows
// nothing.
QString LibraryStatement(const QString &category);
// The title search: the statement of the category with "title like :title" (the pattern to bind
// is "%" + text + "%").
QString LibrarySearchStatement(const QString &category);

// The title of a file that "Add directory" finds in `folder`: the folder's last path component
// cut to its first 30 characters, "-", the file name.
QString ScannedTitle(const QString &folder, const QString &fileName);

// Adds the files of `folder` and of every folder below it to `doc` under `category`: all of them
// (filter "all") or those whose upper-cased extension with its dot equals `filter`. Entries whose
// name begins with "." are skipped; linked folders are not followed. No duplicate test is made.
// The number of rows added.
int ScanFolderIntoLibrary(db::Connection &connection, const QString &folder, const QString &filter,
                          const QString &category);

// "Add file": one row with the file's folder (ending with "/"), its name as title.
bool AddFileToLibrary(db::Connection &connection, const QString &filePath, const QString &category);
