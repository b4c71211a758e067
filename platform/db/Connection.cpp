#include "platform/db/Connection.h"

#include "platform/db/JetDialect.h"
#include "platform/db/Statement.h"
#include "platform/locale/SystemError.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace db::detail {

// A lock taken with a time-out: a flag under a mutex, and a condition its release signals. Not
// std::timed_mutex: its timed lock is pthread_mutex_clocklock, which ThreadSanitizer does not
// see, so the race checks would take every writer for one that never locked.
class TimedLock {
public:
    bool tryLockFor(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        if (!released_.wait_for(lock, timeout, [this] { return !held_; }))
            return false;
        held_ = true;
        return true;
    }
    void unlock()
    {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
};

// The statements one handle prepared, kept for the next statement of the same text. Only the
// handle's thread uses it, under a lease; closing the handle finalizes them first.
struct StatementCache {
    static constexpr size_t Capacity = 32;
    std::vector<std::pair<QByteArray, sqlite3_stmt *>> statements;  // oldest first

    sqlite3_stmt *take(const QByteArray &sql)
    {
        for (auto it = statements.rbegin(); it != statements.rend(); ++it) {
            if (it->first == sql) {
                sqlite3_stmt *stmt = it->second;
                statements.erase(std::next(it).base());
                return stmt;
            }
        }
        return nullptr;
    }
    void keep(const QByteArray &sql, sqlite3_stmt *stmt)
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (statements.size() >= Capacity) {
            sqlite3_finalize(statements.front().second);
            statements.erase(statements.begin());
        }
        statements.emplace_back(sql, stmt);
    }
    ~StatementCache()
    {
        for (const auto &[sql, stmt] : statements)
            sqlite3_finalize(stmt);
    }
};

// A handle for snapshot reads (see SnapshotRead): used by one read at a time, on the thread of
// that read, under the shared gate; closed with the connection under the unique gate, which
// finalizes the statement still running on it.
struct Reader {
    sqlite3 *handle = nullptr;  // null once the connection closed it
    std::unique_ptr<StatementCache> cache;
    quint64 generation = 0;
    quint64 serial = 0;  // tells readers apart for SnapshotRead::Seen
    bool inUse = false;  // guarded by the connection's handlesMutex
    sqlite3_stmt *running = nullptr;
    QByteArray runningSql;

    void close()
    {
        if (running)
            sqlite3_finalize(running);
        running = nullptr;
        cache.reset();
        sqlite3_close_v2(handle);
        handle = nullptr;
    }
};

struct ConnectionState {
    // Shared while a statement or transaction runs on any thread; unique to open or close.
    std::shared_mutex gate;
    // Written under the unique gate (the path also under handlesMutex, for path()); read under
    // the shared gate.
    QByteArray path;
    std::atomic<bool> open = false;
    std::atomic<quint64> generation = 0;
    // Every thread's handle; the map itself is guarded by its own mutex because threads add
    // their handles while others hold the shared gate.
    mutable std::mutex handlesMutex;
    std::unordered_map<std::thread::id, sqlite3 *> handles;
    // Each handle's statements, finalized before the handle is closed.
    std::unordered_map<sqlite3 *, std::unique_ptr<StatementCache>> caches;
    // The one writer of this process: a thread that wants to write waits here, woken as soon as
    // the writer before it commits, instead of in SQLite's busy handler, which polls the file
    // lock with sleeps of 1 ms and more. Other processes still meet the file lock.
    TimedLock writer;
    // A thread is checkpointing the log after its commit; the others leave it to that one.
    std::atomic<bool> checkpointing = false;
    // The work handed to runTogether(): queued, and whether a thread is storing a group now.
    struct Together {
        const std::function<bool()> *work = nullptr;
        bool committed = false;
        bool done = false;
    };
    std::mutex togetherMutex;
    std::condition_variable togetherDone;
    std::vector<Together *> togetherQueue;
    bool togetherStoring = false;
    // The readers of snapshot reads, in use or idle; guarded by handlesMutex.
    std::vector<std::shared_ptr<Reader>> readers;
    quint64 readerSerial = 0;
};

}  // namespace db::detail

namespace db {

namespace {

using detail::ConnectionState;
using detail::StatementCache;

// What one thread knows about its handles, one entry per connection it has used.
struct ThreadEntry {
    std::weak_ptr<ConnectionState> state;
    const ConnectionState *key = nullptr;
    quint64 generation = 0;
    sqlite3 *handle = nullptr;
    StatementCache *cache = nullptr;
    int leases = 0;
    bool writing = false;  // holds the connection's writer lock
    int transactions = 0;  // open Transactions, the outer one and its savepoints
};

struct ThreadHandles {
    std::vector<ThreadEntry> entries;

    ThreadEntry &entryFor(const std::shared_ptr<ConnectionState> &state)
    {
        for (ThreadEntry &e : entries) {
            if (e.key != state.get())
                continue;
            if (e.state.expired()) {
                // A connection that died at the same address: its handles were closed with it.
                e = ThreadEntry{};
                e.key = state.get();
                e.state = state;
            }
            return e;
        }
        ThreadEntry e;
        e.key = state.get();
        e.state = state;
        entries.push_back(e);
        return entries.back();
    }

    // The thread ends: its handles go with it.
    ~ThreadHandles()
    {
        for (ThreadEntry &e : entries) {
            if (!e.handle)
                continue;
            const auto state = e.state.lock();
            if (!state)
                continue;
            std::lock_guard lock(state->handlesMutex);
            const auto it = state->handles.find(std::this_thread::get_id());
            if (it != state->handles.end() && it->second == e.handle) {
                state->handles.erase(it);
                state->caches.erase(e.handle);
                sqlite3_close_v2(e.handle);
            }
        }
    }
};

thread_local ThreadHandles threadHandles;

// SQLite counts every allocation of every handle under one process-wide mutex, which makes the
// threads of the command server take turns at each malloc; nothing here reads the counts. Set
// before main, as SQLite takes it only before its first use.
const bool memoryStatusOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

// SQLite checkpoints the write-ahead log inside the commit that takes it past 1000 pages. The
// commit of a Transaction would then hold the process's writer lock through the checkpoint and
// its sync, so there the checkpoint waits until the lock is let go (see Transaction::commit);
// other commits checkpoint at once, as SQLite does.
constexpr int CheckpointPages = 1000;
thread_local bool inTransactionCommit = false;
thread_local bool checkpointDue = false;

int walHook(void *, sqlite3 *handle, const char *database, int pages)
{
    if (pages < CheckpointPages)
        return SQLITE_OK;
    if (inTransactionCommit)
        checkpointDue = true;
    else
        sqlite3_wal_checkpoint_v2(handle, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

sqlite3 *openHandle(const QByteArray &path, QString *error)
{
    sqlite3 *handle = nullptr;
    // Read-write only, never SQLITE_OPEN_CREATE: a missing file must stay missing. Each handle
    // is used by one thread at a time, so SQLite's own per-handle mutex is not needed.
    const int rc = sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        *error = handle ? errorText(handle) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        return nullptr;
    }
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, BusyTimeoutMs);
    // WAL is a property of the file (the build sets it); asking again is a no-op then. NORMAL
    // is the WAL setting that keeps the file consistent at any crash without a sync per commit.
    for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
        const int prc = sqlite3_exec(handle, pragma, nullptr, nullptr, nullptr);
        if (prc != SQLITE_OK && (prc & 0xff) != SQLITE_BUSY && (prc & 0xff) != SQLITE_LOCKED) {
            *error = errorText(handle);
            sqlite3_close_v2(handle);
            return nullptr;
        }
    }
    if (!registerJetFunctions(handle)) {
        *error = errorText(handle);
        sqlite3_close_v2(handle);
        return nullptr;
    }
    sqlite3_wal_hook(handle, walHook, nullptr);
    return handle;
}

QString systemError(int code)
{
    return locale_fmt::systemErrorText(code);
}

// The file as it lies, looked at without writing a byte: the reason from the call that failed,
// or nothing when it is a database that can be read. A read-write handle changes the file as it
// opens (its journal mode is set), so this comes first.
QString readOnlyProblem(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return systemError(errno);
    struct stat st {};
    QString problem;
    char header[16] = {};
    if (::fstat(fd, &st) != 0) {
        problem = systemError(errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem = S_ISDIR(st.st_mode) ? systemError(EISDIR) : QStringLiteral("it is not a regular file");
    } else if (st.st_size == 0) {
        // SQLite would take an empty file for an empty database and write one into it.
        problem = QStringLiteral("the file is empty (0 bytes), it holds no database");
    } else {
        ssize_t n;
        do {
            n = ::pread(fd, header, sizeof header, 0);
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            problem = systemError(errno);
        else if (n < ssize_t(sizeof header) || std::memcmp(header, "SQLite format 3", sizeof header) != 0)
            problem = QStringLiteral("the file is not a database");
    }
    ::close(fd);
    if (!problem.isEmpty())
        return problem;
    sqlite3 *handle = nullptr;
    const int rc = sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        problem = handle ? errorText(handle) : QString::fromUtf8(sqlite3_errstr(rc));
    } else {
        sqlite3_busy_timeout(handle, BusyTimeoutMs);
        if (sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
            problem = errorText(handle);
    }
    sqlite3_close_v2(handle);
    return problem;
}

// Runs one of the transaction statements, prepared once per handle.
int runFixed(Lease &lease, const QByteArray &sql)
{
    sqlite3_stmt *stmt = lease.take(sql);
    if (!stmt
        && sqlite3_prepare_v3(lease.handle(), sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
               != SQLITE_OK)
        return sqlite3_errcode(lease.handle());
    const int rc = sqlite3_step(stmt);
    lease.keep(sql, stmt);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

const QByteArray BeginSql = QByteArrayLiteral("BEGIN IMMEDIATE");
const QByteArray CommitSql = QByteArrayLiteral("COMMIT");
const QByteArray RollbackSql = QByteArrayLiteral("ROLLBACK");
const QByteArray SavepointSql = QByteArrayLiteral("SAVEPOINT part");
const QByteArray ReleaseSql = QByteArrayLiteral("RELEASE part");
const QByteArray RollbackToSql = QByteArrayLiteral("ROLLBACK TO part");

}  // namespace

QString errorText(sqlite3 *handle)
{
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

Connection::Connection() : state_(std::make_shared<ConnectionState>())
{
}

Connection::~Connection()
{
    close();
}

bool Connection::open(const QString &path, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!close())
        return fail(QStringLiteral("The database cannot be reopened while this thread holds a transaction."));
    const QFileInfo info(path);
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    // stat() tells a missing file from one that cannot be reached (a folder on its way that may
    // not be read, ...), which QFileInfo reports alike as missing.
    struct stat st {};
    if (::stat(file.constData(), &st) != 0) {
        if (errno == ENOENT)
            return fail(QStringLiteral("The database file %1 does not exist.").arg(path));
        return fail(QStringLiteral("The database file %1 cannot be opened: %2").arg(path, systemError(errno)));
    }
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("The database file %1 is not a file.").arg(path));
    const QString unreadable = readOnlyProblem(file);
    if (!unreadable.isEmpty())
        return fail(QStringLiteral("The database file %1 cannot be opened: %2").arg(path, unreadable));
    {
        std::unique_lock lock(state_->gate);
        std::lock_guard handlesLock(state_->handlesMutex);
        state_->path = file;
        state_->open = true;
        ++state_->generation;
    }
    // A file that is not a database (or is locked exclusively by another program) is found
    // only when it is read: read the catalogue once.
    QString problem;
    {
        Lease lease(*this);
        if (!lease.handle()) {
            problem = lease.error();
        } else if (sqlite3_exec(lease.handle(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr)
                   != SQLITE_OK) {
            problem = errorText(lease.handle());
        } else if (sqlite3_db_readonly(lease.handle(), "main") == 1) {
            problem = QStringLiteral("the file is read-only");
        }
    }
    if (!problem.isEmpty()) {
        close();
        return fail(QStringLiteral("The database file %1 cannot be opened: %2").arg(path, problem));
    }
    return true;
}

bool Connection::close()
{
    if (threadHandles.entryFor(state_).leases > 0)
        return false;
    std::unique_lock lock(state_->gate);
    std::unordered_map<std::thread::id, sqlite3 *> handles;
    std::unordered_map<sqlite3 *, std::unique_ptr<StatementCache>> caches;
    {
        std::lock_guard handlesLock(state_->handlesMutex);
        handles.swap(state_->handles);
        caches.swap(state_->caches);
    }
    std::vector<std::shared_ptr<detail::Reader>> readers;
    {
        std::lock_guard handlesLock(state_->handlesMutex);
        readers.swap(state_->readers);
    }
    // No lease is held anywhere, so no thread is inside any of these handles.
    caches.clear();
    for (const auto &[thread, handle] : handles)
        sqlite3_close_v2(handle);
    for (const auto &reader : readers)
        reader->close();
    if (state_->open)
        ++state_->generation;
    state_->open = false;
    return true;
}

bool Connection::isOpen() const
{
    return state_->open;
}

QString Connection::path() const
{
    std::lock_guard lock(state_->handlesMutex);
    return QFile::decodeName(state_->path);
}

int Connection::handleCount() const
{
    std::lock_guard lock(state_->handlesMutex);
    return int(state_->handles.size());
}

bool Connection::runTogether(const std::function<bool()> &work)
{
    ConnectionState &s = *state_;
    ConnectionState::Together own{&work};
    std::unique_lock lock(s.togetherMutex);
    s.togetherQueue.push_back(&own);
    s.togetherDone.wait(lock, [&] { return own.done || !s.togetherStoring; });
    if (own.done)
        return own.committed;
    s.togetherStoring = true;
    lock.unlock();
    std::vector<ConnectionState::Together *> group;
    bool committed = false;
    {
        Transaction transaction(*this);
        // Taken once the write lock is held: what came while this thread waited for it joins.
        lock.lock();
        group.swap(s.togetherQueue);
        lock.unlock();
        if (transaction.ok()) {
            for (ConnectionState::Together *t : group) {
                Transaction part(*this);
                // A work that throws is undone alone, like one that fails: the others of the
                // group, waiting on other threads, must still hear how the transaction ended.
                bool kept = false;
                try {
                    kept = part.ok() && (*t->work)();
                } catch (...) {
                    kept = false;
                }
                if (kept)
                    part.commit();
            }
            committed = transaction.commit();
        }
    }
    lock.lock();
    for (ConnectionState::Together *t : group) {
        t->committed = committed;
        t->done = true;
    }
    s.togetherStoring = false;
    lock.unlock();
    s.togetherDone.notify_all();
    return own.committed;
}

QStringList Connection::tableColumns(const QString &table, QString *error)
{
    QStringList names;
    Lease lease(*this);
    if (!lease.handle()) {
        if (error)
            *error = lease.error();
        return names;
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(lease.handle(), "SELECT name FROM pragma_table_info(?1)", -1, &stmt, nullptr) != SQLITE_OK) {
        if (error)
            *error = errorText(lease.handle());
        return names;
    }
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return names;
}

void Lease::enterGate()
{
    ThreadEntry &entry = threadHandles.entryFor(state_);
    if (entry.leases == 0) {
        state_->gate.lock_shared();
        outermost_ = true;
    }
    ++entry.leases;
}

Lease::Lease(Connection &connection) : state_(connection.state_)
{
    enterGate();
    ThreadEntry *entry = &threadHandles.entryFor(state_);
    if (!state_->open) {
        error_ = QStringLiteral("The database is not open.");
        return;
    }
    if (entry->generation != state_->generation) {
        // Closed with the connection; a new one is opened below.
        entry->handle = nullptr;
        entry->cache = nullptr;
    }
    if (!entry->handle) {
        sqlite3 *handle = openHandle(state_->path, &error_);
        if (!handle)
            return;
        auto cache = std::make_unique<StatementCache>();
        entry->cache = cache.get();
        {
            std::lock_guard lock(state_->handlesMutex);
            state_->handles[std::this_thread::get_id()] = handle;
            state_->caches[handle] = std::move(cache);
        }
        entry->handle = handle;
        entry->generation = state_->generation;
    }
    handle_ = entry->handle;
    cache_ = entry->cache;
}

namespace {

// An idle reader of the connection, the one numbered `preferred` when it is idle, or a new one;
// called under the shared gate.
std::shared_ptr<detail::Reader> takeReader(ConnectionState &state, quint64 preferred, QString *error)
{
    {
        std::lock_guard lock(state.handlesMutex);
        std::shared_ptr<detail::Reader> idle;
        for (const auto &reader : state.readers) {
            if (reader->inUse || reader->generation != state.generation)
                continue;
            if (!idle || reader->serial == preferred)
                idle = reader;
        }
        if (idle) {
            idle->inUse = true;
            return idle;
        }
    }
    auto reader = std::make_shared<detail::Reader>();
    reader->handle = openHandle(state.path, error);
    if (!reader->handle)
        return nullptr;
    // It reads orders of rowids from indexes, page after page: a small cache of its own does.
    sqlite3_exec(reader->handle, "PRAGMA cache_size=-1024", nullptr, nullptr, nullptr);
    reader->cache = std::make_unique<StatementCache>();
    reader->generation = state.generation;
    reader->inUse = true;
    std::lock_guard lock(state.handlesMutex);
    reader->serial = ++state.readerSerial;
    state.readers.push_back(reader);
    return reader;
}

// A reader goes back to the connection; past a few idle ones it is closed.
void giveBack(ConnectionState &state, const std::shared_ptr<detail::Reader> &reader)
{
    constexpr int KeptIdle = 2;
    std::lock_guard lock(state.handlesMutex);
    reader->inUse = false;
    int idle = 0;
    for (const auto &r : state.readers)
        idle += r->inUse ? 0 : 1;
    if (idle <= KeptIdle)
        return;
    const auto it = std::find(state.readers.begin(), state.readers.end(), reader);
    if (it != state.readers.end()) {
        state.readers.erase(it);
        reader->close();
    }
}

}  // namespace

Lease::Lease(Connection &connection, std::shared_ptr<detail::Reader> &reader, quint64 preferred)
    : state_(connection.state_)
{
    enterGate();
    if (!state_->open) {
        error_ = QStringLiteral("The database is not open.");
        return;
    }
    if (!reader)
        reader = takeReader(*state_, preferred, &error_);
    if (!reader)
        return;
    if (!reader->handle || reader->generation != state_->generation) {
        error_ = QStringLiteral("The database was closed during the read.");
        return;
    }
    handle_ = reader->handle;
    cache_ = reader->cache.get();
}

sqlite3_stmt *Lease::take(const QByteArray &sql)
{
    return cache_ ? cache_->take(sql) : nullptr;
}

void Lease::keep(const QByteArray &sql, sqlite3_stmt *stmt)
{
    if (cache_)
        cache_->keep(sql, stmt);
    else
        sqlite3_finalize(stmt);
}

Lease::~Lease()
{
    ThreadEntry &entry = threadHandles.entryFor(state_);
    --entry.leases;
    if (outermost_)
        state_->gate.unlock_shared();
}

Transaction::Transaction(Connection &connection) : lease_(connection), state_(connection.state_)
{
    if (!lease_.handle()) {
        error_ = lease_.error();
        return;
    }
    ThreadEntry &entry = threadHandles.entryFor(state_);
    if (entry.transactions > 0) {
        // Inside the thread's open transaction, which holds the writer lock already.
        if (runFixed(lease_, SavepointSql) != SQLITE_OK) {
            error_ = errorText(lease_.handle());
            return;
        }
        nested_ = true;
        active_ = true;
        ++entry.transactions;
        return;
    }
    // As long as SQLite's own busy time-out.
    if (!entry.writing) {
        if (!state_->writer.tryLockFor(std::chrono::milliseconds(BusyTimeoutMs))) {
            error_ = QStringLiteral("database is locked");
            return;
        }
        entry.writing = true;
        ownsWriter_ = true;
    }
    if (runFixed(lease_, BeginSql) != SQLITE_OK) {
        error_ = errorText(lease_.handle());
        releaseWriter();
        return;
    }
    active_ = true;
    ++entry.transactions;
}

Transaction::~Transaction()
{
    rollback();
    releaseWriter();
}

void Transaction::ended()
{
    active_ = false;
    --threadHandles.entryFor(state_).transactions;
}

void Transaction::releaseWriter()
{
    if (!ownsWriter_)
        return;
    ownsWriter_ = false;
    threadHandles.entryFor(state_).writing = false;
    state_->writer.unlock();
}

bool Transaction::commit()
{
    if (!active_) {
        if (error_.isEmpty())
            error_ = QStringLiteral("No transaction is active.");
        return false;
    }
    ended();
    if (nested_) {
        if (runFixed(lease_, ReleaseSql) == SQLITE_OK)
            return true;
        error_ = errorText(lease_.handle());
        runFixed(lease_, RollbackToSql);
        runFixed(lease_, ReleaseSql);
        return false;
    }
    inTransactionCommit = true;
    checkpointDue = false;
    const int rc = runFixed(lease_, CommitSql);
    inTransactionCommit = false;
    if (rc != SQLITE_OK) {
        error_ = errorText(lease_.handle());
        runFixed(lease_, RollbackSql);
        releaseWriter();
        return false;
    }
    releaseWriter();
    if (checkpointDue && !state_->checkpointing.exchange(true)) {
        // The bulk of the copy and its syncs while the other writers go on. The log starts over
        // only at a writer that begins when all of it was copied; with the others' commits
        // landing meanwhile that never comes, and the log would grow for as long as they keep
        // coming, every commit past the limit checkpointing again. So what they wrote meanwhile
        // is copied under the writer lock, and the next writer starts the log over.
        sqlite3_wal_checkpoint_v2(lease_.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (state_->writer.tryLockFor(std::chrono::milliseconds(5000))) {
            sqlite3_wal_checkpoint_v2(lease_.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            state_->writer.unlock();
        }
        state_->checkpointing = false;
    }
    return true;
}

void Transaction::rollback()
{
    if (!active_)
        return;
    ended();
    if (nested_) {
        // Undone, and no longer a savepoint of the outer transaction.
        runFixed(lease_, RollbackToSql);
        runFixed(lease_, ReleaseSql);
        return;
    }
    runFixed(lease_, RollbackSql);
    releaseWriter();
}

SnapshotRead::SnapshotRead(Connection &connection) : connection_(&connection)
{
}

SnapshotRead::~SnapshotRead()
{
    end();
}

bool SnapshotRead::begin(const QByteArray &sql, const QHash<QString, QVariant> &bindings, int rows,
                         QVector<qint64> *values, QString *error)
{
    end();
    // The reader of the last read again, if it is idle: what it saw then tells what changed.
    Lease lease(*connection_, reader_, seen_.reader);
    if (!lease.handle()) {
        *error = lease.error();
        end();
        return false;
    }
    Statement stmt = prepare(lease, sql, bindings, error);
    if (!stmt) {
        end();
        return false;
    }
    reader_->running = stmt.release();
    reader_->runningSql = sql;
    running_ = true;
    const bool ok = step(lease, rows, values, error);
    // The first step began the read transaction: the version is the one of the rows it sees.
    unsigned version = 0;
    const bool known = sqlite3_file_control(lease.handle(), "main", SQLITE_FCNTL_DATA_VERSION, &version) == SQLITE_OK;
    seen_ = known ? Seen{reader_->serial, version} : Seen{};
    if (!running_)
        end();
    return ok;
}

bool SnapshotRead::next(int rows, QVector<qint64> *values, QString *error)
{
    if (!running_)
        return true;
    Lease lease(*connection_, reader_);
    if (!lease.handle()) {
        *error = lease.error();
        end();
        return false;
    }
    const bool ok = step(lease, rows, values, error);
    if (!running_)
        end();
    return ok;
}

bool SnapshotRead::step(Lease &lease, int rows, QVector<qint64> *values, QString *error)
{
    sqlite3_stmt *stmt = reader_->running;
    for (int i = 0; i < rows; ++i) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            values->append(sqlite3_column_int64(stmt, 0));
            continue;
        }
        if (rc != SQLITE_DONE)
            *error = errorText(lease.handle());
        // At its end (or failed): the caller gives the reader back.
        running_ = false;
        return rc == SQLITE_DONE;
    }
    return true;
}

bool SnapshotRead::single(const QByteArray &sql, const QHash<QString, QVariant> &bindings, qint64 *value, QString *error)
{
    if (!running_) {
        *error = QStringLiteral("The read has ended.");
        return false;
    }
    Lease lease(*connection_, reader_);
    if (!lease.handle()) {
        *error = lease.error();
        end();
        return false;
    }
    Statement stmt = prepare(lease, sql, bindings, error);
    if (!stmt)
        return false;
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) {
        *error = errorText(lease.handle());
        return false;
    }
    *value = sqlite3_column_int64(stmt.get(), 0);
    return true;
}

void SnapshotRead::end()
{
    running_ = false;
    if (!reader_)
        return;
    {
        Lease lease(*connection_, reader_);
        // A closed connection finalized the statement with the reader's handle.
        if (lease.handle() && reader_->running)
            lease.keep(reader_->runningSql, reader_->running);
        reader_->running = nullptr;
        reader_->runningSql.clear();
    }
    giveBack(*connection_->state_, std::exchange(reader_, nullptr));
}

}  // namespace db
