#include "platform/db/Connection.h"

#include "platform/db/JetDialect.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace db::detail {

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
};

}  // namespace db::detail

namespace db {

namespace {

using detail::ConnectionState;

// What one thread knows about its handles, one entry per connection it has used.
struct ThreadEntry {
    std::weak_ptr<ConnectionState> state;
    const ConnectionState *key = nullptr;
    quint64 generation = 0;
    sqlite3 *handle = nullptr;
    int leases = 0;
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
                sqlite3_close_v2(e.handle);
            }
        }
    }
};

thread_local ThreadHandles threadHandles;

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
    sqlite3_busy_timeout(handle, 5000);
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
    return handle;
}

}  // namespace

QString errorText(sqlite3 *handle)
{
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

Connection::Connection() : state_(std::make_shared<ConnectionState>()) {}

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
    if (!info.exists())
        return fail(QStringLiteral("The database file %1 does not exist.").arg(path));
    if (!info.isFile())
        return fail(QStringLiteral("The database file %1 is not a file.").arg(path));
    {
        std::unique_lock lock(state_->gate);
        std::lock_guard handlesLock(state_->handlesMutex);
        state_->path = QFile::encodeName(info.absoluteFilePath());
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
        } else if (sqlite3_exec(lease.handle(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
                   SQLITE_OK) {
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
    {
        std::lock_guard handlesLock(state_->handlesMutex);
        handles.swap(state_->handles);
    }
    // No lease is held anywhere, so no thread is inside any of these handles.
    for (const auto &[thread, handle] : handles)
        sqlite3_close_v2(handle);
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

Lease::Lease(Connection &connection) : state_(connection.state_)
{
    ThreadEntry *entry = &threadHandles.entryFor(state_);
    if (entry->leases == 0) {
        state_->gate.lock_shared();
        outermost_ = true;
    }
    ++entry->leases;
    if (!state_->open) {
        error_ = QStringLiteral("The database is not open.");
        return;
    }
    if (entry->generation != state_->generation)
        entry->handle = nullptr;  // closed with the connection; a new one is opened below
    if (!entry->handle) {
        sqlite3 *handle = openHandle(state_->path, &error_);
        if (!handle)
            return;
        {
            std::lock_guard lock(state_->handlesMutex);
            state_->handles[std::this_thread::get_id()] = handle;
        }
        entry->handle = handle;
        entry->generation = state_->generation;
    }
    handle_ = entry->handle;
}

Lease::~Lease()
{
    ThreadEntry &entry = threadHandles.entryFor(state_);
    --entry.leases;
    if (outermost_)
        state_->gate.unlock_shared();
}

Transaction::Transaction(Connection &connection) : lease_(connection)
{
    if (!lease_.handle()) {
        error_ = lease_.error();
        return;
    }
    if (sqlite3_exec(lease_.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error_ = errorText(lease_.handle());
        return;
    }
    active_ = true;
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit()
{
    if (!active_) {
        if (error_.isEmpty())
            error_ = QStringLiteral("No transaction is active.");
        return false;
    }
    active_ = false;
    if (sqlite3_exec(lease_.handle(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error_ = errorText(lease_.handle());
        sqlite3_exec(lease_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

void Transaction::rollback()
{
    if (!active_)
        return;
    active_ = false;
    sqlite3_exec(lease_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace db
