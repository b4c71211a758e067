#pragma once
// The process's one logical connection to the local database file, over SQLite.
//
// Every thread that runs a statement gets its own SQLite handle on the same file, opened on its
// first statement and closed when the thread ends, so threads never share a statement or a
// transaction. The file is in WAL mode: readers never wait for the writer, and a statement
// sees every transaction committed before it started. A writer that finds the file locked
// waits up to BusyTimeoutMs (busy time-out) before the statement fails.
//
// The file is never created here: opening a missing file fails. (SQLite has no password, so
// the build's database password is not used by this engine; the file is not enciphered.)
//
// Errors: functions return false and give a text through `error` or lastError(); nothing throws.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// How long a writer waits for the file's write lock: long enough to outlast a backup and the other
// writers of this and other processes, since a record that a peer was told is accepted has no
// second chance when its store fails.
inline constexpr int BusyTimeoutMs = 30000;

namespace detail {
struct ConnectionState;
struct StatementCache;
struct Reader;
}  // namespace detail

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens an existing database file for reading and writing; checks that it is a database and
    // not read-only. A connection that is open already is closed first.
    bool open(const QString &path, QString *error = nullptr);
    // Closes every thread's handle once no statement or transaction is running on any thread;
    // threads get new handles when the connection is opened again. A thread may not close the
    // connection while it holds a Transaction on it (the call returns false).
    bool close();
    bool isOpen() const;
    QString path() const;

    // The column names of a table (empty when there is no such table): the whitelist of names
    // that may come from the user interface, such as a clicked grid title.
    QStringList tableColumns(const QString &table, QString *error = nullptr);

    // Number of threads holding a handle right now (for tests and diagnostics).
    int handleCount() const;

    // Runs `work` in a transaction that it shares with the work other threads hand in at the same
    // time (group commit): the first thread to find no group being stored runs every work queued
    // so far, each in a savepoint of one transaction, and commits them at once. Returns when the
    // transaction that holds this work has ended: true when it committed. `work` may run on
    // another thread; what it writes is undone alone when it returns false or throws. Not for a
    // thread inside a transaction of its own: the group's writer would wait for that one's lock.
    bool runTogether(const std::function<bool()> &work);

private:
    friend class Lease;
    friend class Transaction;
    friend class SnapshotRead;
    std::shared_ptr<detail::ConnectionState> state_;
};

// The calling thread's handle for the duration of one statement or transaction. While any
// lease is held the connection cannot be closed. Leases nest on one thread.
class Lease {
public:
    explicit Lease(Connection &connection);
    ~Lease();
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;

    // Null when the connection is closed or the handle could not be opened (see error()).
    sqlite3 *handle() const { return handle_; }
    const QString &error() const { return error_; }

    // The handle keeps the statements it prepared: take() gives one prepared earlier for the
    // same text (null when there is none), to be used by this thread alone until keep() gives
    // it back, reset and without bindings. A statement is prepared once per handle, not once
    // per run.
    sqlite3_stmt *take(const QByteArray &sql);
    void keep(const QByteArray &sql, sqlite3_stmt *stmt);

private:
    friend class SnapshotRead;
    // A lease of a reader's handle instead of the thread's (see SnapshotRead); a reader is taken
    // from the connection's idle ones (the one numbered `preferred` if it is idle), or opened,
    // when `reader` is null.
    Lease(Connection &connection, std::shared_ptr<detail::Reader> &reader, quint64 preferred = 0);
    void enterGate();

    std::shared_ptr<detail::ConnectionState> state_;
    sqlite3 *handle_ = nullptr;
    detail::StatementCache *cache_ = nullptr;
    bool outermost_ = false;
    QString error_;
};

// A read that goes on seeing the file as it was when it began, for as long as its statement is
// being stepped: a dataset reads the first rowids of a long order at once and the rest when they
// are needed, and gets exactly the rows, in the order, that reading all of them at the start
// would have given. Rows others insert, change or delete meanwhile are not seen by it.
//
// It runs on a handle of its own (a reader), so that the thread's handle keeps seeing every
// commit; the reader holds its read transaction only while the statement runs and goes back to
// the connection at end(), for the next read. Between its steps no lease is held: closing the
// connection ends the read (its next step fails). Used by one thread at a time.
class SnapshotRead {
public:
    // The state of the file that a read saw: two reads saw the same rows of every table when
    // both are equal (the same reader, no commit by anyone between them); a reader of 0 is a
    // state that could not be told, equal to none.
    struct Seen {
        quint64 reader = 0;
        quint64 version = 0;
        bool operator==(const Seen &) const = default;
    };

    explicit SnapshotRead(Connection &connection);
    ~SnapshotRead();
    SnapshotRead(const SnapshotRead &) = delete;
    SnapshotRead &operator=(const SnapshotRead &) = delete;

    // Starts the select `sql` (values bound by parameter name, as Query binds them) and appends
    // up to `rows` values of its first column, as integers. A read begun before ends first.
    bool begin(const QByteArray &sql, const QHash<QString, QVariant> &bindings, int rows, QVector<qint64> *values,
               QString *error);
    // Appends up to `rows` more of them; at the last one the read ends by itself.
    bool next(int rows, QVector<qint64> *values, QString *error);
    // Begun and not at its end.
    bool running() const { return running_; }
    Seen seen() const { return seen_; }
    // The first column of the first row of another select, run as the read sees the file (a
    // count of the rows it gives); only while running().
    bool single(const QByteArray &sql, const QHash<QString, QVariant> &bindings, qint64 *value, QString *error);
    void end();

private:
    bool step(Lease &lease, int rows, QVector<qint64> *values, QString *error);

    Connection *connection_;
    std::shared_ptr<detail::Reader> reader_;  // holds the running statement
    bool running_ = false;
    Seen seen_;
};

// A transaction on the calling thread's handle: every statement the thread runs on this
// connection until commit() belongs to it. It begins at once with the write lock (BEGIN
// IMMEDIATE), so a read-then-write (an upsert) cannot be overtaken by another writer; the
// threads of this process take turns at it in the order they come. Destroyed without commit()
// it rolls back. A transaction begun while the thread holds one already is a part of that one (a
// savepoint): its rollback undoes only what it did, and its commit stores nothing until the
// outer transaction commits.
//
//     db::Transaction t(connection);
//     if (!t.ok()) return false;
//     ... Query objects on `connection` ...
//     return t.commit();
class Transaction {
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool ok() const { return active_; }
    const QString &error() const { return error_; }
    bool commit();
    void rollback();

private:
    void releaseWriter();
    // The transaction is no longer open (committed or rolled back).
    void ended();

    Lease lease_;
    std::shared_ptr<detail::ConnectionState> state_;
    bool active_ = false;
    bool ownsWriter_ = false;
    bool nested_ = false;
    QString error_;
};

// The text of the handle's last error.
QString errorText(sqlite3 *handle);

}  // namespace db
