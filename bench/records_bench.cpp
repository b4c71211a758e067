// Leave applications received per second over loopback, with 1, 8 and 32 senders at once, beside
// two baselines of the same run: the same exchange done with raw sockets and raw SQLite (connect,
// line, reply, body, close; the look-up and the insert in one transaction on a handle each server
// thread keeps open), and the same rows inserted straight into SQLite.

#include "client/core/Globals.h"
#include "client/exchange/PeerDispatch.h"
#include "client/exchange/PeerServer.h"
#include "client/records/Leave.h"
#include "client/records/RecordEngine.h"
#include "platform/ansi/Ansi.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "platform/net/TcpClient.h"
#include "tests/support/OpenPeerCheck.h"

#include "RawSockets.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int PerSender = 150;

const QString Reason = QStringLiteral("家里有事, 请假一天");

QString leaveLine(int s, int i, qsizetype bodyLength)
{
    return QStringLiteral("SendLeave;(财务)张三;发送;Leave;财务;张三;2026-12-16;1;08:30:00;17:30:00;Request approval;;"
                          "(IT)Li;m%1-%2;127.0.0.1;%3")
        .arg(s)
        .arg(i)
        .arg(bodyLength);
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

// `senders` threads at once, each running `exchange(sender, i)` for i up to PerSender.
template <class Exchange>
void runSenders(int senders, Exchange exchange)
{
    std::vector<std::thread> threads;
    for (int s = 0; s < senders; ++s) {
        threads.emplace_back([&exchange, s] {
            for (int i = 0; i < PerSender; ++i)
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
    db::Connection connection;
    connection.open(path);
    PeerDispatchTable table;
    table.add("SendLeave", [&connection](PeerThread &thread, const QString &line) {
        records::RecordContext c;
        c.connection = &connection;
        c.runHooksOnGuiThread = false;
        records::Receive(records::LeaveType(), thread, line, c);
    });
    // Up to 32 senders, all from 127.0.0.1, each connecting again as soon as its exchange ends
    // while the receiver may still be storing the last one: more than a colleague opens at once.
    net::TcpServer::Settings limits;
    limits.maxPerAddress = 64;
    PeerCommandServer server(table, OpenPeerCheck(), PeerCommandServer::Options{0, limits});
    server.activate();
    const QByteArray body = ansi::encode(Reason);
    const auto start = std::chrono::steady_clock::now();
    runSenders(senders, [&](int s, int i) {
        net::TcpClient client;
        if (!client.connect(QStringLiteral("127.0.0.1"), server.port(), 5000))
            return;
        const QString line = leaveLine(s, i, body.size());
        client.connection()->writeLine(ansi::encode(line));
        QByteArray reply;
        client.connection()->readLine(reply, 5000);
        client.connection()->write(body);
        client.disconnect(5000);
    });
    while (server.tcp().connectionCount() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double elapsed = seconds(start);
    server.deactivate();
    connection.close();
    const int stored = countRows(path);
    if (stored != senders * PerSender)
        std::fprintf(stderr, "received: %d rows stored of %d sent\n", stored, senders * PerSender);
    return senders * PerSender / elapsed;
}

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
    const int total = senders * PerSender;
    std::atomic<int> served = 0;
    // As many server threads as senders, each with its handle and statements kept open.
    std::vector<std::thread> servers;
    for (int t = 0; t < senders; ++t) {
        servers.emplace_back([&] {
            RawStatements db(path);
            while (served.fetch_add(1) < total) {
                const int fd = ::accept(listenFd, nullptr, nullptr);
                if (fd < 0)
                    return;
                serveRaw(fd, db);
                ::close(fd);
            }
        });
    }
    const QByteArray body = ansi::encode(Reason);
    const auto start = std::chrono::steady_clock::now();
    runSenders(senders, [&](int s, int i) {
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
    });
    for (auto &t : servers)
        t.join();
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
            for (int i = 0; i < PerSender; ++i) {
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
    return threadsCount * PerSender / seconds(start);
}

}  // namespace

int main()
{
    net::ignoreSigpipe();
    std::printf("%-8s %12s %14s %14s %14s %14s\n", "senders", "received/s", "raw exchange/s", "raw inserts/s",
                "vs exchange", "vs inserts");
    for (int senders : {1, 8, 32}) {
        // The best of three rounds of each, taken in turns, so that a burst of other work on the
        // machine does not decide a ratio.
        double received = 0, exchange = 0, inserts = 0;
        for (int round = 0; round < 3; ++round) {
            received = std::max(received, receivedPerSecond(senders));
            exchange = std::max(exchange, rawExchangesPerSecond(senders));
            inserts = std::max(inserts, rawInsertsPerSecond(senders));
        }
        std::printf("%-8d %12.0f %14.0f %14.0f %14.2f %14.2f\n", senders, received, exchange, inserts,
                    received / exchange, received / inserts);
    }
    return 0;
}
