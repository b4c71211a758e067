// Leave applications received per second over loopback, with 1, 8 and 32 senders at once, beside
// the same rows inserted straight into SQLite in the same run.

#include "client/core/Globals.h"
#include "client/exchange/PeerDispatch.h"
#include "client/exchange/PeerServer.h"
#include "client/records/Leave.h"
#include "client/records/RecordEngine.h"
#include "platform/ansi/Ansi.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "platform/net/TcpClient.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int PerSender = 150;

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
    PeerCommandServer server(table, PeerCheck(nullptr, [](const QString &) { return true; }),
                             PeerCommandServer::Options{0, {}});
    server.activate();
    const QByteArray body = ansi::encode(QStringLiteral("家里有事, 请假一天"));
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int s = 0; s < senders; ++s) {
        threads.emplace_back([&, s] {
            for (int i = 0; i < PerSender; ++i) {
                net::TcpClient client;
                if (!client.connect(QStringLiteral("127.0.0.1"), server.port(), 5000))
                    continue;
                const QString line = QStringLiteral("SendLeave;(财务)张三;发送;Leave;财务;张三;2026-12-16;1;08:30:00;"
                                                    "17:30:00;Request approval;;(IT)Li;m%1-%2;127.0.0.1;%3")
                                         .arg(s)
                                         .arg(i)
                                         .arg(body.size());
                client.connection()->writeLine(ansi::encode(line));
                QByteArray reply;
                client.connection()->readLine(reply, 5000);
                client.connection()->write(body);
                client.disconnect(5000);
            }
        });
    }
    for (auto &t : threads)
        t.join();
    while (server.tcp().connectionCount() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double elapsed = seconds(start);
    server.deactivate();
    return senders * PerSender / elapsed;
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
    std::printf("%-8s %16s %16s %8s\n", "senders", "received/s", "raw inserts/s", "ratio");
    for (int senders : {1, 8, 32}) {
        const double received = receivedPerSecond(senders);
        const double raw = rawInsertsPerSecond(senders);
        std::printf("%-8d %16.0f %16.0f %8.2f\n", senders, received, raw, received / raw);
    }
    return 0;
}
