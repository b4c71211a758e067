/*
 * Creates a database file from a text of SQL statements, or adds to an existing one what it lacks.
 * applySchema() reads the text and chooses: a missing file is built under a temporary name and
 * renamed, an existing one is compared with an in-memory database made from the same text. The
 * comparison walks the reference's tables, indexes and columns and turns what is missing into
 * CREATE and ALTER statements inside one transaction.
 */
#include "platform/db/Schema.h"

#include "platform/db/Connection.h"
#include "platform/locale/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace db {

namespace {

// sqlite3_close_v2() puts off the real close while statements are open. rows() finalizes its own,
// so letting a Handle go closes at once, which the rename in createComplete() relies on.
struct HandleCloser {
    void operator()(sqlite3 *handle) const { sqlite3_close_v2(handle); }
};
using Handle = std::unique_ptr<sqlite3, HandleCloser>;

struct StatementDeleter {
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

QString message(sqlite3 *handle)
{
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

Handle openFile(const QByteArray &path, int flags, QString *error)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.constData(), &raw, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails, so it is owned before the result
    // is tested: its message can be read and it is still closed.
    Handle handle(raw);
    if (rc != SQLITE_OK) {
        *error = raw ? message(raw) : QString::fromUtf8(sqlite3_errstr(rc));
        return {};
    }
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
    return handle;
}

bool exec(sqlite3 *handle, const QByteArray &sql, QString *error)
{
    if (sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    *error = message(handle);
    return false;
}

// Rows of a statement, each as its texts.
QList<QStringList> rows(sqlite3 *handle, const QByteArray &sql, const QStringList &arguments = {})
{
    QList<QStringList> result;
    sqlite3_stmt *raw = nullptr;
    // A query that cannot be prepared, such as one on a table that does not exist, gives an empty
    // list and no message; versionOf() then answers 0.
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &raw, nullptr) != SQLITE_OK)
        return result;
    Statement stmt(raw);
    for (int i = 0; i < arguments.size(); ++i) {
        const QByteArray arg = arguments[i].toUtf8();
        // arguments[0] goes to ?1. SQLite must copy the bytes, since `arg` is gone before the
        // statement runs.
        sqlite3_bind_text(raw, i + 1, arg.constData(), int(arg.size()), SQLITE_TRANSIENT);
    }
    while (sqlite3_step(raw) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(raw); ++c)
            row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(raw, c)));
        result << row;
    }
    return result;
}

int versionOf(sqlite3 *handle)
{
    const auto found = rows(handle, "SELECT value FROM tav_meta WHERE key='schema_version'");
    return found.isEmpty() ? 0 : found.first().value(0).toInt();
}

QString quoted(const QString &name)
{
    QString text = name;
    text.replace(QLatin1Char('"'), QLatin1StringView("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The definition of one column of the reference database, for ALTER TABLE ADD COLUMN.
QString columnDefinition(sqlite3 *reference, const QString &table, const QStringList &info)
{
    // info: cid, name, type, notnull, dflt_value, pk
    const QString &name = info[1];
    QString definition = quoted(name) + QLatin1Char(' ') + info[2];
    const char *collation = nullptr;
    const QByteArray tableName = table.toUtf8();
    const QByteArray columnName = name.toUtf8();
    // The collation is not among the table_info columns, so it is asked for separately. BINARY is
    // SQLite's default and is left out.
    if (sqlite3_table_column_metadata(reference, "main", tableName.constData(), columnName.constData(), nullptr,
                                      &collation, nullptr, nullptr, nullptr)
            == SQLITE_OK
        && collation && qstrcmp(collation, "BINARY") != 0)
        definition += QStringLiteral(" COLLATE ") + QString::fromUtf8(collation);
    // The default arrives as SQL text with its quotes, so it is appended as it is: "n" TEXT
    // COLLATE NOCASE DEFAULT 'x'. A column without one has a null here, which reads as empty.
    if (!info[4].isEmpty())
        definition += QStringLiteral(" DEFAULT ") + info[4];
    return definition;
}

bool createComplete(const QString &databasePath, const QByteArray &schema, QString *error)
{
    // Made beside its final name and renamed into place, so a failure never leaves a partial
    // database where the program looks for one.
    const QByteArray target = QFile::encodeName(databasePath);
    const QByteArray temporary = target + ".new";
    // Leftovers of an interrupted run would make O_EXCL fail, and an old log could be taken for
    // the new file's.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        ::unlink((temporary + suffix).constData());
    // The file has mode 0600 before SQLite writes to it. It must exist already, because it is
    // opened below without SQLITE_OPEN_CREATE; an empty file is a valid new database.
    const int fd = ::open(temporary.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error =
            QStringLiteral("Cannot create %1: %2").arg(QFile::decodeName(temporary), locale_fmt::systemErrorText(errno));
        return false;
    }
    ::close(fd);
    bool ok = false;
    {
        Handle handle = openFile(temporary, SQLITE_OPEN_READWRITE, error);
        // WAL cannot be switched on inside a transaction, so it comes before BEGIN. The schema
        // must hold no BEGIN of its own, as SQLite refuses nested ones. After a failed step,
        // closing the handle rolls back.
        ok = handle && exec(handle.get(), "PRAGMA journal_mode=WAL", error)
             && exec(handle.get(), "BEGIN IMMEDIATE", error) && exec(handle.get(), schema, error)
             && exec(handle.get(), "COMMIT", error);
    }  // the last handle closes: the log is written into the file and removed
    // Renamed only after the close: a log still beside the temporary name would not follow the
    // file.
    if (ok && (::chmod(temporary.constData(), 0600) != 0 || ::rename(temporary.constData(), target.constData()) != 0)) {
        *error = QStringLiteral("Cannot put %1 in place: %2").arg(databasePath, locale_fmt::systemErrorText(errno));
        ok = false;
    }
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}

bool bringUpToDate(const QString &databasePath, sqlite3 *reference, QString *error)
{
    Handle handle = openFile(QFile::encodeName(databasePath), SQLITE_OPEN_READWRITE, error);
    if (!handle)
        return false;
    sqlite3 *db = handle.get();
    // IMMEDIATE takes the write lock before the comparison, so no other connection can change the
    // tables between the look and the ALTER.
    if (!exec(db, "PRAGMA journal_mode=WAL", error) || !exec(db, "BEGIN IMMEDIATE", error))
        return false;
    // Rolls back without exec(), so that the outcome of ROLLBACK does not replace the message
    // already in `error`.
    auto failed = [&]() {
        *error = QStringLiteral("%1: %2").arg(databasePath, *error);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    // The sort key is 0 for tables and 1 for indexes, because an index may cover a column that the
    // loop has just added. Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY have no sql
    // and come with their table.
    const QByteArray objects = "SELECT type, name, tbl_name, sql FROM sqlite_master "
                               "WHERE type IN ('table','index') AND name NOT LIKE 'sqlite_%' AND sql IS NOT NULL "
                               "ORDER BY type = 'index', rowid";
    for (const QStringList &object : rows(reference, objects)) {
        const QString &type = object[0];
        const QString &name = object[1];
        const bool exists =
            !rows(db, "SELECT 1 FROM sqlite_master WHERE type=?1 AND name=?2 COLLATE NOCASE", {type, name}).isEmpty();
        if (!exists) {
            if (!exec(db, object[3].toUtf8(), error))
                return failed();
            continue;
        }
        if (type != QLatin1StringView("table"))
            continue;
        QStringList present;
        for (const QStringList &column : rows(db, "SELECT name FROM pragma_table_info(?1)", {name}))
            present << column[0];
        for (const QStringList &column : rows(reference,
                                              "SELECT cid, name, type, \"notnull\", dflt_value, pk "
                                              "FROM pragma_table_info(?1)",
                                              {name})) {
            if (present.contains(column[1], Qt::CaseInsensitive))
                continue;
            const QString alter = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                      .arg(quoted(name), columnDefinition(reference, name, column));
            if (!exec(db, alter.toUtf8(), error))
                return failed();
        }
    }
    const int version = versionOf(reference);
    // Raised, never lowered: with a schema at 5, a file at 3 goes to 5 and a file at 7 stays at 7.
    // The loop above has already added tav_meta if it was missing.
    if (versionOf(db) < version) {
        const QByteArray setVersion = QStringLiteral(
                                          "INSERT OR REPLACE INTO tav_meta (key, value) VALUES ('schema_version', '%1')")
                                          .arg(version)
                                          .toUtf8();
        if (!exec(db, setVersion, error))
            return failed();
    }
    if (!exec(db, "COMMIT", error))
        return failed();
    handle.reset();
    // The changes are committed by now; a false from here tells only that the mode could not be
    // set.
    if (::chmod(QFile::encodeName(databasePath).constData(), 0600) != 0) {
        *error = QStringLiteral("Cannot make %1 private: %2").arg(databasePath, locale_fmt::systemErrorText(errno));
        return false;
    }
    return true;
}

}  // namespace

bool applySchema(const QString &databasePath, const QString &schemaFile, QString *error)
{
    // Stands in for an omitted `error`, so the helpers can write to it without a test.
    QString ignored;
    if (!error)
        error = &ignored;
    QFile file(schemaFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read the schema %1: %2").arg(schemaFile, file.errorString());
        return false;
    }
    const QByteArray schema = file.readAll();
    if (!QFileInfo::exists(databasePath))
        return createComplete(databasePath, schema, error);
    // The schema in a database of its own is the reference that the file is compared with.
    Handle reference = openFile(":memory:", SQLITE_OPEN_READWRITE, error);
    // Running the schema here first means a faulty text is refused before the existing file is
    // opened.
    if (!reference || !exec(reference.get(), schema, error)) {
        *error = QStringLiteral("The schema %1 is not valid: %2").arg(schemaFile, *error);
        return false;
    }
    return bringUpToDate(databasePath, reference.get(), error);
}

int schemaVersion(const QString &databasePath)
{
    QString error;
    Handle handle = openFile(QFile::encodeName(databasePath), SQLITE_OPEN_READONLY, &error);
    return handle ? versionOf(handle.get()) : 0;
}

}  // namespace db
