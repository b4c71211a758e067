/*
 * Copies the local SQLite database out to a backup file and brings a checked copy back in as the
 * live one. Both directions write a hidden ".part" file with copyDatabase beside the goal and then
 * rename it over the goal with replaceFile, so a copy that breaks off leaves the goal untouched. A
 * recovery does its checking while the connection is still open; once the connection is closed,
 * control runs without an early return to the reopening. Failures travel upward as false plus a
 * text in the caller's optional `error`.
 */
#include "client/core/DataBackup.h"

#include "client/core/TDataM.h"
#include "platform/locale/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {

// Returns false whatever happens, so a caller can set the text and leave in one statement; a null
// `error` just drops the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// A handle that closes itself.
struct Handle {
    // Stays null until open() runs, and closing a null handle does nothing. SQLite normally hands
    // out a handle even when opening fails, which is why open() can still ask it for the message
    // and the destructor closes it in that case too.
    sqlite3 *db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
    bool open(const QString &path, int flags, QString *error)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK)
            return fail(error, QStringLiteral("%1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db))));
        // Lets SQLite wait for a lock held by another connection before it reports the database as
        // busy.
        sqlite3_busy_timeout(db, db::BusyTimeoutMs);
        return true;
    }
};

// Opens the path only to flush it to disk. The caller chooses the flags because a folder has to be
// opened read-only, while the copied file is opened for writing.
bool syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Takes the side files along with the database: a journal or log left under the same name could
// otherwise be applied to the next file created there. Names that don't exist are passed over.
void removeDatabaseFile(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Copies the database `from` into the new file `to` (any old file of that name is removed first)
// with the online backup interface, then syncs it. The copy is its owner's alone from its first
// byte on: the file exists, empty and 0600, before the database engine opens it (its journal
// takes the same mode).
bool copyDatabase(const QString &from, const QString &to, QString *error)
{
    if (!QFileInfo(from).isFile())
        return fail(error, QStringLiteral("The file %1 does not exist.").arg(from));
    // Has to come before the open below, where O_EXCL refuses a name that is already taken.
    removeDatabaseFile(to);
    const int created = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               S_IRUSR | S_IWUSR);
    if (created < 0)
        return fail(error, QStringLiteral("%1 cannot be created: %2").arg(to, locale_fmt::systemErrorText(errno)));
    ::close(created);
    bool ok = false;
    {
        // Both handles live in this inner block, so they are closed before the finished file is
        // synced further down.
        Handle source;
        Handle target;
        if (!source.open(from, SQLITE_OPEN_READONLY, error)
            || !target.open(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error)) {
            removeDatabaseFile(to);
            return false;
        }
        sqlite3_backup *run = sqlite3_backup_init(target.db, "main", source.db, "main");
        if (!run) {
            const QString reason = QString::fromUtf8(sqlite3_errmsg(target.db));
            removeDatabaseFile(to);
            return fail(error, reason);
        }
        int rc = SQLITE_OK;
        // A step of -1 copies all remaining pages in one call, so the loop goes round again only
        // when a lock was in the way. With 100 attempts and 50 ms between them it sleeps for about
        // 5 seconds at most, on top of the busy timeout of the handles.
        for (int attempt = 0; attempt < 100; ++attempt) {
            rc = sqlite3_backup_step(run, -1);
            if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                break;
            sqlite3_sleep(50);
        }
        sqlite3_backup_finish(run);
        // Only SQLITE_DONE means that the last page was copied. The target's own error code is
        // asked as well, after the finish call, which ends the write to the target.
        ok = rc == SQLITE_DONE && sqlite3_errcode(target.db) == SQLITE_OK;
        // The copy is one self-contained file; the connection turns the log on again when it
        // opens it as the live database.
        if (ok)
            sqlite3_exec(target.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        if (!ok) {
            const char *reason = rc == SQLITE_NOTADB ? "the file is not a database" : sqlite3_errstr(rc);
            fail(error, QStringLiteral("%1: %2").arg(from, QString::fromUtf8(reason)));
        }
    }
    if (ok && !syncPath(to, O_RDWR))
        ok = fail(error, QStringLiteral("%1 cannot be written to disk.").arg(to));
    if (!ok) {
        removeDatabaseFile(to);
        return false;
    }
    return true;
}

// Moves `from` over `to` and syncs the folder, so that the new name survives a crash.
bool replaceFile(const QString &from, const QString &to, QString *error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return fail(error, QStringLiteral("%1 cannot be replaced: %2").arg(to, locale_fmt::systemErrorText(errno)));
    syncPath(QFileInfo(to).absolutePath(), O_RDONLY | O_DIRECTORY);
    return true;
}

// Gives two spellings of one file the same key by resolving links and dots. A file that doesn't
// exist has no canonical path, so its cleaned absolute path stands in.
QString samePathKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

bool BackupDatabase(const QString &livePath, const QString &target, QString *error)
{
    if (target.isEmpty())
        return fail(error, QStringLiteral("No backup file was given."));
    const QString key = samePathKey(target);
    // The log, shared-memory and journal names are refused too, since overwriting one of them
    // would damage the live database as surely as overwriting the main file.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        if (key == samePathKey(livePath + QLatin1String(suffix)))
            return fail(error, QStringLiteral("The backup cannot be written over the database itself."));
    }
    const QFileInfo info(target);
    if (info.exists() && !info.isFile())
        return fail(error, QStringLiteral("%1 is not a file.").arg(target));
    // The part file lies in the target's own folder because a rename can't cross file systems:
    // "/save/a.db" is first written as "/save/.a.db.part".
    const QString part = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
    if (!copyDatabase(livePath, part, error))
        return false;
    if (!replaceFile(part, info.absoluteFilePath(), error)) {
        removeDatabaseFile(part);
        return false;
    }
    return true;
}

// Names come back in lower case, so that callers can compare them without regard to case. The
// backslash in the pattern makes the underscore literal; bare, it would stand for any one
// character.
QStringList DatabaseTables(const QString &path, QString *error)
{
    QStringList tables;
    Handle h;
    if (!h.open(path, SQLITE_OPEN_READONLY, error))
        return tables;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(h.db,
                           "select name from sqlite_master where type='table' and name not like 'sqlite\\_%' escape '\\'",
                           -1, &stmt, nullptr)
        != SQLITE_OK) {
        fail(error, QString::fromUtf8(sqlite3_errmsg(h.db)));
        return tables;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))).toLower();
    sqlite3_finalize(stmt);
    return tables;
}

// Works in two stages: SQLite's own integrity check, then a comparison of table names without
// regard to case. With an empty `requiredTables` only the first stage decides.
bool CheckDatabaseFile(const QString &candidate, const QStringList &requiredTables, QString *error)
{
    {
        Handle h;
        if (!h.open(candidate, SQLITE_OPEN_READONLY, error))
            return false;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(h.db, "pragma integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
            return fail(error, QStringLiteral("The file is not a sound database: %1")
                                   .arg(QString::fromUtf8(sqlite3_errmsg(h.db))));
        QStringList problems;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            problems << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            return fail(error,
                        QStringLiteral("The file is not a sound database: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
        // A healthy database answers with the single row "ok"; otherwise the rows describe
        // problems, and the first of them goes into the message.
        if (problems != QStringList{QStringLiteral("ok")})
            return fail(error, QStringLiteral("The file is not a sound database: %1").arg(problems.value(0)));
    }
    const QStringList present = DatabaseTables(candidate, error);
    QStringList missing;
    for (const QString &table : requiredTables) {
        if (!present.contains(table.toLower()))
            missing << table;
    }
    if (!missing.isEmpty())
        return fail(error, QStringLiteral("The file is not a database of this program (missing tables: %1).")
                               .arg(missing.join(QStringLiteral(", "))));
    return true;
}

// Runs in three phases: prepare and check a copy beside the live file, swap the files with the
// connection closed, then reopen the connection and its queries. `replaced` and `opened` carry the
// outcome through the last two phases, and `reason` holds the text to report.
bool RecoverDatabase(TDataM &data, const QString &candidate, QString *error)
{
    const QString live = data.ADOConnection1.path();
    if (candidate.isEmpty() || !QFileInfo(candidate).isFile())
        return fail(error, QStringLiteral("The backup file %1 does not exist.").arg(candidate));
    const QString folder = QFileInfo(live).absolutePath();
    const QString part = folder + QStringLiteral("/.") + QFileInfo(live).fileName() + QStringLiteral(".part");
    const QString kept = live + QStringLiteral(".bak");

    // Checked while the live database is still in use: a bad file changes nothing.
    const QStringList required = DatabaseTables(live, error);
    // With no tables to ask for, the check below would accept any sound database, so an empty list
    // ends the recovery here.
    if (required.isEmpty())
        return false;
    if (!copyDatabase(candidate, part, error))
        return false;
    // The copy is checked rather than the candidate, so the file that gets installed is the very
    // one that passed, even if the candidate changes meanwhile.
    if (!CheckDatabaseFile(part, required, error)) {
        removeDatabaseFile(part);
        return false;
    }

    // From here on a failure must not return directly: the connection is closed and has to be
    // opened again first.
    data.CloseConnection();
    QString reason;
    // The old database is saved before anything is swapped. If that fails, the live file hasn't
    // been touched and is simply opened again.
    bool replaced = copyDatabase(live, kept, &reason);
    if (replaced) {
        // The closed database has no log of its own any more; one of another handle must not
        // be applied to the new file.
        QFile::remove(live + QStringLiteral("-wal"));
        QFile::remove(live + QStringLiteral("-shm"));
        replaced = replaceFile(part, live, &reason);
    }
    // After a successful rename the part file is gone and this finds nothing; after a failure it
    // clears the leftover.
    removeDatabaseFile(part);
    QString openError;
    bool opened = data.OpenConnection(&openError);
    if (replaced && !opened) {
        // The new file would not open: the replaced one goes back.
        reason = openError;
        replaced = false;
        // Copies the kept file back instead of renaming it, so the ".bak" file remains.
        // copyDatabase also removes the side files of the database that would not open.
        opened = copyDatabase(kept, live, &openError) && data.OpenConnection(&openError);
    }
    db::Query *const reopened[] = {
        &data.planQuery,  &data.appointQuery, &data.diaryQuery, &data.awakeQuery, &data.memoQuery, &data.mailQuery,
        &data.linksQuery, &data.linkmanQuery, &data.docQuery,   &data.MsgIDQuery, &data.userT,     &data.departmentT,
    };
    if (opened) {
        for (db::Query *query : reopened) {
            // Open() stands first in the condition so that each query is tried even after an
            // earlier one failed; `reason` keeps the first failure.
            if (!query->Open() && replaced) {
                replaced = false;
                reason = query->lastError();
            }
        }
    } else {
        // Without a connection the text about the reopening matters most, so it takes the place of
        // an earlier reason.
        reason = openError;
    }
    if (!replaced)
        return fail(error, reason);
    return true;
}

}  // namespace backup
