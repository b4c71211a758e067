// The database layer against raw SQLite calls doing the same work, in the same run:
//
//   1. opening a record page's query, "select top 20 * from T_leave order by id desc", on 1,000
//      and on 100,000 rows, reading every field of the 20 rows as a grid does;
//   2. single-row upserts (look up by name and MsgID, insert or update, in one write
//      transaction, as the receivers do) from 1, 8 and 32 threads at once.
//
// The raw side does the same work the honest way: one handle per thread with the same settings
// (WAL, synchronous NORMAL, 5 s busy time-out), each statement prepared once per handle and
// reset after use (the layer keeps its handles' statements too), every value it reads copied into
// a QString. Its writers take turns at one mutex of the process, woken as soon as the writer
// before them commits, as the layer's do; left to SQLite's busy handler, they would sleep in
// steps of a millisecond and more on the file lock, and the ratio would measure those sleeps.
// Printed: times, rates and the ratios layer / raw (within 1.5 is the goal) and 100k / 1k (near
// 1: the page open must not grow with the table).

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

sqlite3 *rawHandle(const QString &path)
{
    sqlite3 *handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(handle, 5000);
    sqlite3_exec(handle, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(handle, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return handle;
}

QString makeDatabase(const QTemporaryDir &dir, const QString &name, int rows)
{
    const QString path = dir.filePath(name);
    QString error;
    if (!db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    sqlite3 *handle = rawHandle(path);
    sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(handle,
                       "INSERT INTO T_leave (kind, department, name, date, days, startdate, enddate, state, checker, "
                       "checked, description, MsgID, Replyto, sendto, sendstate) VALUES (?1, '研发部', ?2, '2024-03-09', "
                       "?3, '09:00:00', '17:30:00', 'Request approval', '(研发部)张三;(财务部)李四', '(研发部)张三', ?4, ?5, "
                       "'10.0.0.7', '10.0.0.8;10.0.0.9', '待审批')",
                       -1, &stmt, nullptr);
    const QByteArray description = QStringLiteral("请假一天, 家中有事. ").repeated(8).toUtf8();
    for (int i = 0; i < rows; ++i) {
        const QByteArray name = QStringLiteral("员工%1").arg(i % 300).toUtf8();
        const QByteArray msgId = QStringLiteral("2024-03-09%1").arg(1000000 + i).toUtf8();
        sqlite3_bind_text(stmt, 1, i % 2 ? "Leave" : "Overtime", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(stmt, 3, 1 + i % 3);
        sqlite3_bind_text(stmt, 4, description.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 5, msgId.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(handle);
    return path;
}

const char *const PageSql = "select top 20 * from T_leave order by id desc";

// Seconds per page open through the layer.
double layerPageOpen(const QString &path, int repeats)
{
    db::Connection connection;
    connection.open(path);
    qint64 sink = 0;
    const auto start = Clock::now();
    for (int r = 0; r < repeats; ++r) {
        db::Query q(connection, QString::fromLatin1(PageSql));
        q.Open();
        const QStringList fields = q.fieldNames();
        for (q.First(); !q.Eof(); q.Next())
            for (const QString &f : fields)
                sink += q.asText(f).size();
    }
    const double seconds = secondsSince(start) / repeats;
    if (sink == 42)
        std::puts("");
    return seconds;
}

// Seconds per page open with raw calls: the same statement in SQLite's dialect, every value
// copied into a QString.
double rawPageOpen(const QString &path, int repeats)
{
    sqlite3 *handle = rawHandle(path);
    qint64 sink = 0;
    const auto start = Clock::now();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(handle, "select * from T_leave order by id desc limit 20", -1, &stmt, nullptr);
    for (int r = 0; r < repeats; ++r) {
        std::vector<std::vector<QString>> rows;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<QString> row(columns);
            for (int c = 0; c < columns; ++c)
                row[c] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                           sqlite3_column_bytes(stmt, c));
            rows.push_back(std::move(row));
        }
        sqlite3_reset(stmt);
        for (const auto &row : rows)
            for (const QString &v : row)
                sink += v.size();
    }
    const double seconds = secondsSince(start) / repeats;
    sqlite3_finalize(stmt);
    sqlite3_close_v2(handle);
    if (sink == 42)
        std::puts("");
    return seconds;
}

// One upsert by name and MsgID in its own write transaction, through the layer.
bool layerUpsert(db::Connection &connection, const QString &name, const QString &msgId, int days)
{
    db::Transaction transaction(connection);
    if (!transaction.ok())
        return false;
    db::Query find(connection, QStringLiteral("select id from T_leave where name=:name and MsgID=:msg"));
    find.bind(QStringLiteral("name"), name);
    find.bind(QStringLiteral("msg"), msgId);
    if (!find.Open())
        return false;
    db::Query write(connection);
    if (find.IsEmpty()) {
        write.setSQL(
            QStringLiteral("insert into T_leave (name, MsgID, days, sendstate) values (:name, :msg, :days, '新')"));
        write.bind(QStringLiteral("name"), name);
        write.bind(QStringLiteral("msg"), msgId);
    } else {
        write.setSQL(QStringLiteral("update T_leave set days=:days, sendstate='新' where id=:id"));
        write.bind(QStringLiteral("id"), find.asInt(QStringLiteral("id")));
    }
    write.bind(QStringLiteral("days"), days);
    return write.ExecSQL() && transaction.commit();
}

// One thread's raw handle with its statements, prepared once.
struct RawWriter {
    sqlite3 *handle;
    sqlite3_stmt *begin = nullptr, *commit = nullptr, *rollback = nullptr, *find = nullptr, *insert = nullptr,
                 *update = nullptr;

    explicit RawWriter(const QString &path) : handle(rawHandle(path))
    {
        sqlite3_prepare_v2(handle, "BEGIN IMMEDIATE", -1, &begin, nullptr);
        sqlite3_prepare_v2(handle, "COMMIT", -1, &commit, nullptr);
        sqlite3_prepare_v2(handle, "ROLLBACK", -1, &rollback, nullptr);
        sqlite3_prepare_v2(handle, "select id from T_leave where name=?1 and MsgID=?2", -1, &find, nullptr);
        sqlite3_prepare_v2(handle, "insert into T_leave (name, MsgID, days, sendstate) values (?1, ?2, ?3, '新')", -1,
                           &insert, nullptr);
        sqlite3_prepare_v2(handle, "update T_leave set days=?3, sendstate='新' where id=?4", -1, &update, nullptr);
    }
    ~RawWriter()
    {
        for (sqlite3_stmt *stmt : {begin, commit, rollback, find, insert, update})
            sqlite3_finalize(stmt);
        sqlite3_close_v2(handle);
    }
    RawWriter(const RawWriter &) = delete;
    RawWriter &operator=(const RawWriter &) = delete;
};

// Runs a statement that returns no rows and resets it.
bool step(sqlite3_stmt *stmt)
{
    const bool done = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_reset(stmt);
    return done;
}

// The process's one writer at a time, as in the layer.
std::mutex rawWriterTurn;

bool rawUpsert(RawWriter &w, const QString &name, const QString &msgId, int days)
{
    std::lock_guard turn(rawWriterTurn);
    if (!step(w.begin))
        return false;
    const QByteArray n = name.toUtf8(), m = msgId.toUtf8();
    sqlite3_bind_text(w.find, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(w.find, 2, m.constData(), int(m.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(w.find) == SQLITE_ROW;
    const qint64 id = found ? sqlite3_column_int64(w.find, 0) : 0;
    sqlite3_reset(w.find);
    sqlite3_stmt *write = found ? w.update : w.insert;
    if (!found) {
        sqlite3_bind_text(write, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(write, 2, m.constData(), int(m.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_int64(write, 4, id);
    }
    sqlite3_bind_int(write, 3, days);
    const bool ok = step(write);
    return step(ok ? w.commit : w.rollback) && ok;
}

// Upserts per second from `threads` threads doing `total` upserts between them; every second
// upsert finds the row of the one before it and updates it.
double upsertRate(const QString &path, int threads, int total, bool layer)
{
    db::Connection connection;
    connection.open(path);
    std::vector<std::thread> workers;
    std::vector<int> failures(threads, 0);
    const int each = total / threads;
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::unique_ptr<RawWriter> writer = layer ? nullptr : std::make_unique<RawWriter>(path);
            const QString name = QStringLiteral("receiver%1").arg(t);
            for (int i = 0; i < each; ++i) {
                const QString msgId = QStringLiteral("2024-03-10%1").arg(i / 2);
                const bool ok = layer ? layerUpsert(connection, name, msgId, i) : rawUpsert(*writer, name, msgId, i);
                failures[t] += !ok;
            }
        });
    }
    for (auto &w : workers)
        w.join();
    const double seconds = secondsSince(start);
    int failed = 0;
    for (int f : failures)
        failed += f;
    if (failed)
        std::printf("  (%d upserts failed)\n", failed);
    return each * threads / seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main()
{
    QTemporaryDir dir;
    std::printf("Page open: \"%s\", every field of every row read as text\n", PageSql);
    const QString small = makeDatabase(dir, QStringLiteral("small.db"), 1000);
    const QString large = makeDatabase(dir, QStringLiteral("large.db"), 100000);
    constexpr int repeats = 2000;
    constexpr int rounds = 5;
    std::vector<double> layerSmall, rawSmall, layerLarge, rawLarge;
    layerPageOpen(small, 200);  // warm the page cache of both files
    layerPageOpen(large, 200);
    for (int r = 0; r < rounds; ++r) {
        layerSmall.push_back(layerPageOpen(small, repeats));
        rawSmall.push_back(rawPageOpen(small, repeats));
        layerLarge.push_back(layerPageOpen(large, repeats));
        rawLarge.push_back(rawPageOpen(large, repeats));
    }
    const double ls = median(layerSmall), rs = median(rawSmall), ll = median(layerLarge), rl = median(rawLarge);
    std::printf("  %-8s %12s %12s %14s\n", "rows", "layer (us)", "raw (us)", "layer / raw");
    std::printf("  %-8s %12.1f %12.1f %14.2f\n", "1,000", ls * 1e6, rs * 1e6, ls / rs);
    std::printf("  %-8s %12.1f %12.1f %14.2f\n", "100,000", ll * 1e6, rl * 1e6, ll / rl);
    std::printf("  100k / 1k: layer %.2f, raw %.2f\n\n", ll / ls, rl / rs);

    std::printf("Single-row upserts (look up by name and MsgID, then insert or update, one transaction each)\n");
    std::printf("  %-8s %14s %14s %14s\n", "threads", "layer (1/s)", "raw (1/s)", "layer / raw");
    constexpr int total = 3840;
    for (int threads : {1, 8, 32}) {
        std::vector<double> layerRates, rawRates;
        for (int r = 0; r < 3; ++r) {
            const QString a = makeDatabase(dir, QStringLiteral("up-layer-%1-%2.db").arg(threads).arg(r), 1000);
            const QString b = makeDatabase(dir, QStringLiteral("up-raw-%1-%2.db").arg(threads).arg(r), 1000);
            layerRates.push_back(upsertRate(a, threads, total, true));
            rawRates.push_back(upsertRate(b, threads, total, false));
        }
        const double layer = median(layerRates), raw = median(rawRates);
        // Time per upsert layer / raw: the inverse of the rates' ratio.
        std::printf("  %-8d %14.0f %14.0f %14.2f\n", threads, layer, raw, raw / layer);
    }
    return 0;
}
