// Leave applications received per second over loopback, with 1, 8 and 32 senders at once, beside
// two baselines of the same run.
//
// velbo's side is the program's own: the command server, the dispatcher and the leave receiver
// over the data module's connection, and for every arrival the work the receiver hands to the
// GUI thread (the reopen of the leave grid's dataset and the leave queue counter), run there by a
// waiting event loop; the time ends when the GUI thread has done the last of it.
//
// The raw exchange does the same work with nothing of the program's: a fixed pool of as many
// threads as senders, each blocking in accept() on the one listening socket and keeping its
// SQLite handle and statements open; each connection is the line, the reply, the body up to the
// sender's close, then the look-up and the insert in one write transaction; then, like velbo, the
// server thread queues the arrival for one other thread, which runs the grid's statement (its rows
// read whole, every column as text, as a dataset's snapshot holds them) and the counter's two
// counts. It is the fair comparison because each side stores the same rows the same way and shows
// them once per arrival; what is left between them is the program's own cost.
//
// The raw inserts are the rows stored straight into SQLite: the most any server could reach.
//
// Both sides are sent to by the same plain-socket senders (sendLeave), each connecting again as
// soon as the receiver's close tells it that its row is stored: what differs is the receiving
// side alone. A round has at least 1,200 arrivals, so that one sender's round is long enough to
// measure.
//
// velbo stores arrivals that come at once in one transaction (group commit), each connection
// closed in order only after the commit that holds its row; the raw exchange commits each
// arrival alone, as a plain server does. Both sides look the row up by the schema's index over
// the receiver's key. The raw writers meet at the file lock and SQLite's busy handler; turns at
// a mutex instead, as velbo's writers take, measured slower here (1,731 against 2,079 arrivals
// a second at 32 senders on two cores), so the baseline keeps the file lock. velbo's grid
// reopen reads the rowids of its window only (the fields when a grid reaches them), where the
// raw side reads the 20 rows whole: the raw side does a little more there, which stays, as a
// shown grid reads them too.
//
// records_bench [rounds [senders...]]; RECORDS_BENCH_SIDE=velbo or raw runs one side alone, for
// a profile of it.

#include "client/core/Globals.h"
#include "client/core/TDataM.h"
#include "client/exchange/PeerDispatch.h"
#include "client/exchange/PeerServer.h"
#include "client/records/Leave.h"
#include "client/records/RecordEngine.h"
#include "platform/ansi/Ansi.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "platform/net/TcpClient.h"
#include "platform/thread/GuiThread.h"
#include "tests/support/OpenPeerCheck.h"

#include "RawSockets.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Exchanges per sender: 150, and with few senders more, so that a round has at least 1,200
// arrivals and lasts long enough to be measured.
constexpr int perSender(int senders)
{
    return std::max(150, 1200 / senders);
}

const QString Reason = QStringLiteral("家里有事, 请假一天");

QString leaveLine(int s, int i, qsizetype bodyLength)
{
    return QStringLiteral("SendLeave;(财务)张三;发送;Leave;财务;张三;2026-12-16;1;08:30:00;17:30:00;Request approval;;"
                          "(IT)Li;m%1-%2;127.0.0.1;%3")
        .arg(s)
        .arg(i)
        .arg(bodyLength);
}

// One sender's exchange, the same for both sides: the line, the reply, the body, its end of the
// connection and the wait for the receiver's close (which tells that the row is stored).
void sendLeave(quint16 port, int s, int i, const QByteArray &body)
{
    const int fd = raw::connectRaw(port);
    if (fd < 0)
        return;
    const QByteArray line = ansi::encode(leaveLine(s, i, body.size())) + "\r\n";
    raw::sendAll(fd, line.constData(), size_t(line.size()));
    char reply[64];
    qsizetype got = 0;
    while (got < 19) {
        const ssize_t n = ::recv(fd, reply + got, sizeof reply - size_t(got), 0);
        if (n <= 0)
            break;
        got += n;
    }
    raw::sendAll(fd, body.constData(), size_t(body.size()));
    ::shutdown(fd, SHUT_WR);
    while (::recv(fd, reply, sizeof reply, 0) > 0) {
    }
    ::close(fd);
}

// The statements of the receiver's work, prepared once per handle.
struct RawStatements {
    sqlite3 *handle = nullptr;
    sqlite3_stmt *begin = nullptr;
    sqlite3_stmt *commit = nullptr;
    sqlite3_stmt *find = nullptr;
    sqlite3_stmt *insert = nullptr;

    explicit RawStatements(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(handle, 5000);
        sqlite3_exec(handle, "pragma journal_mode=wal; pragma synchronous=normal", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(handle, "begin immediate", -1, &begin, nullptr);
        sqlite3_prepare_v2(handle, "commit", -1, &commit, nullptr);
        sqlite3_prepare_v2(handle, "select * from T_leave where name=?1 and MsgID=?2", -1, &find, nullptr);
        sqlite3_prepare_v2(handle,
                           "insert into T_leave (kind, department, name, date, days, startdate, enddate, state, "
                           "checked, checker, MsgID, Replyto, description, sendstate) values ('Leave', '财务', "
                           "'张三', '2026-12-16', 1, '08:30:00', '17:30:00', 'Request approval', '', '(IT)Li', ?1, "
                           "'127.0.0.1', ?2, '新')",
                           -1, &insert, nullptr);
    }
    ~RawStatements()
    {
        sqlite3_finalize(begin);
        sqlite3_finalize(commit);
        sqlite3_finalize(find);
        sqlite3_finalize(insert);
        sqlite3_close(handle);
    }

    // Looks the key up, then inserts, in one write transaction.
    void store(const QByteArray &msgid, const QByteArray &description)
    {
        sqlite3_step(begin);
        sqlite3_reset(begin);
        sqlite3_bind_text(find, 1, "张三", -1, SQLITE_STATIC);
        sqlite3_bind_text(find, 2, msgid.constData(), int(msgid.size()), SQLITE_TRANSIENT);
        sqlite3_step(find);
        sqlite3_reset(find);
        sqlite3_bind_text(insert, 1, msgid.constData(), int(msgid.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, description.constData(), int(description.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_step(commit);
        sqlite3_reset(commit);
    }
};

// `senders` threads at once, each running `exchange(sender, i)` for i up to perSender(senders).
template <class Exchange>
void runSenders(int senders, Exchange exchange)
{
    std::vector<std::thread> threads;
    for (int s = 0; s < senders; ++s) {
        threads.emplace_back([&exchange, s, senders] {
            for (int i = 0; i < perSender(senders); ++i)
                exchange(s, i);
        });
    }
    for (auto &t : threads)
        t.join();
}

int countRows(const QString &path)
{
    sqlite3 *handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(handle, 5000);
    sqlite3_stmt *count = nullptr;
    sqlite3_prepare_v2(handle, "select count(*) from T_leave", -1, &count, nullptr);
    const int n = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
    sqlite3_finalize(count);
    sqlite3_close(handle);
    return n;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double receivedPerSecond(int senders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tavdb.db"));
    db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), nullptr);
    QString error;
    const std::unique_ptr<TDataM> module = TDataM::Create(path, &error);
    if (!module) {
        std::fprintf(stderr, "data module: %s\n", qPrintable(error));
        return 0;
    }
    DataM = module.get();
    PeerDispatchTable table;
    table.add("SendLeave", [](PeerThread &thread, const QString &line) {
        records::RecordContext c;
        c.connection = &DataM->ADOConnection1;
        // The program's hooks: the grid's reopen and the counter, handed to the GUI thread.
        c.reopen = [](const records::RecordType &type) { type.reopen(); };
        c.count = [](const records::RecordType &type) { type.count(); };
        c.runHooksOnGuiThread = true;
        records::Receive(records::LeaveType(), thread, line, c);
    });
    // Up to 32 senders, all from 127.0.0.1, each connecting again as soon as its exchange ends
    // while the receiver may still be storing the last one: more than a colleague opens at once.
    net::TcpServer::Settings limits;
    limits.maxPerAddress = 64;
    PeerCommandServer server(table, OpenPeerCheck(), PeerCommandServer::Options{0, limits});
    server.activate();
    const QByteArray body = ansi::encode(Reason);
    QEventLoop guiLoop;
    const auto start = std::chrono::steady_clock::now();
    std::thread senderThreads([&] {
        runSenders(senders, [&](int s, int i) { sendLeave(server.port(), s, i, body); });
        // Every arrival has handed its work to the GUI thread before its connection ended: the
        // end of the loop queues behind the last of it.
        while (server.tcp().connectionCount() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gui_thread::post([&guiLoop] { guiLoop.quit(); });
    });
    guiLoop.exec();
    const double elapsed = seconds(start);
    senderThreads.join();
    server.deactivate();
    DataM = nullptr;
    const int stored = countRows(path);
    if (stored != senders * perSender(senders))
        std::fprintf(stderr, "received: %d rows stored of %d sent\n", stored, senders * perSender(senders));
    return senders * perSender(senders) / elapsed;
}

// The raw side of what velbo's GUI thread does for every arrival: the leave grid's statement, its
// rows read whole as text, and the counter's two counts, on a handle of its own.
class RawShow {
public:
    explicit RawShow(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &handle_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(handle_, 5000);
        sqlite3_prepare_v2(handle_, "select * from T_leave order by id desc limit 20", -1, &grid_, nullptr);
        sqlite3_prepare_v2(handle_, "select count(*) as n from t_leave where sendstate=?1", -1, &count_, nullptr);
        thread_ = std::thread([this] { run(); });
    }
    ~RawShow()
    {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        queued_.notify_one();
        thread_.join();
        sqlite3_finalize(grid_);
        sqlite3_finalize(count_);
        sqlite3_close(handle_);
    }
    // A server thread: one arrival to show.
    void arrived()
    {
        {
            std::lock_guard lock(mutex_);
            ++pending_;
        }
        queued_.notify_one();
    }
    // Waits until every arrival so far is shown.
    void waitShown()
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return pending_ == 0 && !showing_; });
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            queued_.wait(lock, [this] { return ending_ || pending_ > 0; });
            if (pending_ == 0)
                return;
            --pending_;
            showing_ = true;
            lock.unlock();
            show();
            lock.lock();
            showing_ = false;
            if (pending_ == 0)
                idle_.notify_all();
        }
    }
    void show()
    {
        QStringList snapshot;
        while (sqlite3_step(grid_) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(grid_); ++c)
                snapshot.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(grid_, c))));
        }
        sqlite3_reset(grid_);
        for (const char *state : {"待发送", "新"}) {
            sqlite3_bind_text(count_, 1, state, -1, SQLITE_STATIC);
            sqlite3_step(count_);
            sqlite3_reset(count_);
        }
    }

    sqlite3 *handle_ = nullptr;
    sqlite3_stmt *grid_ = nullptr;
    sqlite3_stmt *count_ = nullptr;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable idle_;
    int pending_ = 0;
    bool showing_ = false;
    bool ending_ = false;
    std::thread thread_;
};

// One raw exchange on an accepted socket: the line, the reply, the body up to the sender's close,
// then the look-up and the insert.
bool serveRaw(int fd, RawStatements &db)
{
    QByteArray in;
    char chunk[4096];
    qsizetype lf = -1;
    while ((lf = in.indexOf('\n')) < 0) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        in.append(chunk, n);
    }
    const QByteArray line = in.left(lf);
    QByteArray body = in.mid(lf + 1);
    if (!raw::sendAll(fd, "RpSendLeave;ret=1\r\n", 19))
        return false;
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        body.append(chunk, n);
    }
    const QList<QByteArray> fields = line.split(';');
    db.store(fields.value(13), ansi::decode(body).toUtf8());
    return true;
}

double rawExchangesPerSecond(int senders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tavdb.db"));
    db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), nullptr);
    const int listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = raw::loopback(0);
    ::bind(listenFd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(listenFd, 128);
    socklen_t len = sizeof a;
    ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&a), &len);
    const quint16 port = ntohs(a.sin_port);
    const int total = senders * perSender(senders);
    std::atomic<int> served = 0;
    RawShow shown(path);
    // As many server threads as senders, each with its handle and statements kept open.
    std::vector<std::thread> servers;
    for (int t = 0; t < senders; ++t) {
        servers.emplace_back([&] {
            RawStatements db(path);
            while (served.fetch_add(1) < total) {
                const int fd = ::accept(listenFd, nullptr, nullptr);
                if (fd < 0)
                    return;
                if (serveRaw(fd, db))
                    shown.arrived();
                ::close(fd);
            }
        });
    }
    const QByteArray body = ansi::encode(Reason);
    const auto start = std::chrono::steady_clock::now();
    runSenders(senders, [&](int s, int i) { sendLeave(port, s, i, body); });
    for (auto &t : servers)
        t.join();
    shown.waitShown();
    const double elapsed = seconds(start);
    ::close(listenFd);
    const int stored = countRows(path);
    if (stored != total)
        std::fprintf(stderr, "raw exchange: %d rows stored of %d sent\n", stored, total);
    return total / elapsed;
}

double rawInsertsPerSecond(int threadsCount)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tavdb.db"));
    db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), nullptr);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int s = 0; s < threadsCount; ++s) {
        threads.emplace_back([&, s] {
            sqlite3 *handle = nullptr;
            sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(handle, 5000);
            sqlite3_exec(handle, "pragma journal_mode=wal; pragma synchronous=normal", nullptr, nullptr, nullptr);
            for (int i = 0; i < perSender(threadsCount); ++i) {
                // The receiver's work: look the key up, then insert, in one write transaction.
                sqlite3_exec(handle, "begin immediate", nullptr, nullptr, nullptr);
                sqlite3_stmt *find = nullptr;
                sqlite3_prepare_v2(handle, "select * from T_leave where name=?1 and MsgID=?2", -1, &find, nullptr);
                const QByteArray msgid = QStringLiteral("m%1-%2").arg(s).arg(i).toUtf8();
                sqlite3_bind_text(find, 1, "张三", -1, SQLITE_STATIC);
                sqlite3_bind_text(find, 2, msgid.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_step(find);
                sqlite3_finalize(find);
                sqlite3_stmt *insert = nullptr;
                sqlite3_prepare_v2(handle,
                                   "insert into T_leave (kind, department, name, date, days, startdate, enddate, state, "
                                   "checked, checker, MsgID, Replyto, description, sendstate) values ('Leave', '财务', "
                                   "'张三', '2026-12-16', 1, '08:30:00', '17:30:00', 'Request approval', '', '(IT)Li', ?1, "
                                   "'127.0.0.1', '家里有事, 请假一天', '新')",
                                   -1, &insert, nullptr);
                sqlite3_bind_text(insert, 1, msgid.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_step(insert);
                sqlite3_finalize(insert);
                sqlite3_exec(handle, "commit", nullptr, nullptr, nullptr);
            }
            sqlite3_close(handle);
        });
    }
    for (auto &t : threads)
        t.join();
    return threadsCount * perSender(threadsCount) / seconds(start);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    gui_thread::init();
    net::ignoreSigpipe();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // The sender counts to run, 1, 8 and 32 when none are given.
    std::vector<int> counts;
    for (int a = 2; a < argc; ++a)
        counts.push_back(std::max(1, std::atoi(argv[a])));
    if (counts.empty())
        counts = {1, 8, 32};
    const QByteArray side = qgetenv("RECORDS_BENCH_SIDE");
    std::printf("%-8s %12s %14s %14s %14s %14s\n", "senders", "received/s", "raw exchange/s", "raw inserts/s",
                "vs exchange", "vs inserts");
    for (int senders : counts) {
        // Medians of rounds taken in turns, so that a burst of other work on the machine does not
        // decide a ratio; the ratio is the median of the rounds' own ratios.
        std::vector<double> received, exchange, inserts, toExchange, toInserts;
        for (int round = 0; round < rounds; ++round) {
            received.push_back(side == "raw" ? 1 : receivedPerSecond(senders));
            exchange.push_back(side == "velbo" ? 1 : rawExchangesPerSecond(senders));
            inserts.push_back(side.isEmpty() ? rawInsertsPerSecond(senders) : 1);
            toExchange.push_back(received.back() / exchange.back());
            toInserts.push_back(received.back() / inserts.back());
        }
        std::printf("%-8d %12.0f %14.0f %14.0f %14.2f %14.2f\n", senders, median(received), median(exchange),
                    median(inserts), median(toExchange), median(toInserts));
    }
    return 0;
}
