// Resident memory of the command server under random load: 16 connections at once, each a valid
// leave application or something a peer should never send (every command word with wrong field
// counts, huge numbers, invalid GBK, bodies cut short, resets). Prints the resident set after
// 1,000 and after 20,000 connections; the second should be within 5 MiB of the first. Then 64
// connections at once (32 from each of two addresses) that each announce a description of 64 MiB
// and send none of it: the resident set while they wait should be within 50 MiB of the idle one.
//
// The baseline is the same server in the same process a moment before: its resident set after
// the first 1,000 connections (or idle), so that what is measured is only what the connections
// leave behind or hold, not the libraries and the database handles every run has.

#include "client/exchange/PeerDispatch.h"
#include "client/exchange/PeerServer.h"
#include "client/exchange/PeerWire.h"
#include "client/records/Diary.h"
#include "client/records/Leave.h"
#include "client/records/Plan.h"
#include "client/records/RecordEngine.h"
#include "platform/ansi/Ansi.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "tests/support/OpenPeerCheck.h"

#include "RawSockets.h"

#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int Senders = 16;

double residentMiB()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

QByteArray randomBytes(std::mt19937 &rng, int n, int low, int high)
{
    std::uniform_int_distribution<int> byte(low, high);
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(char(byte(rng)));
    return out;
}

QByteArray leaveLine(int s, int i, const QByteArray &days, const QByteArray &length)
{
    return ansi::encode(QStringLiteral("SendLeave;(财务)张三;发送;Leave;财务;张三;2026-12-16;")) + days
           + ansi::encode(QStringLiteral(";08:30:00;17:30:00;Request approval;;(IT)Li;m%1-%2;127.0.0.1;").arg(s).arg(i))
           + length;
}

// One connection of a random kind.
void exchange(quint16 port, std::mt19937 &rng, int s, int i)
{
    const int fd = raw::connectRaw(port);
    if (fd < 0)
        return;
    const QByteArray body = ansi::encode(QStringLiteral("家里有事, 请假一天"));
    QByteArray out;
    bool reset = false;
    switch (std::uniform_int_distribution<int>(0, 6)(rng)) {
    case 0:  // a valid application with its body
        out = leaveLine(s, i, "1", QByteArray::number(body.size())) + "\r\n" + body;
        break;
    case 1: {  // a command word of the table with a wrong number of fields
        const auto &entry = PeerCommandTable[std::uniform_int_distribution<size_t>(0, PeerCommandTable.size() - 1)(rng)];
        out = entry.word;
        const int fields = std::uniform_int_distribution<int>(0, 24)(rng);
        for (int f = 0; f < fields; ++f)
            out += ";" + randomBytes(rng, std::uniform_int_distribution<int>(0, 12)(rng), 0x21, 0x7e).replace(';', 'x');
        out += "\r\n" + randomBytes(rng, std::uniform_int_distribution<int>(0, 300)(rng), 0, 255);
        break;
    }
    case 2:  // huge numbers
        out = leaveLine(s, i, "1e308", "99999999999999999999999") + "\r\n" + body;
        break;
    case 3:  // invalid GBK in the fields and the body
        out = "SendLeave;" + randomBytes(rng, 40, 0x80, 0xff) + ";" + ansi::encode(records::ActionSend) + ";"
              + randomBytes(rng, 200, 0x80, 0xff) + "\r\n" + randomBytes(rng, 100, 0x80, 0xff);
        break;
    case 4:  // a body cut short: the length promises more than comes
        out = leaveLine(s, i, "2", "5000") + "\r\n" + body;
        break;
    case 5:  // a signature for a row that may or may not be there
        out = ansi::encode(QStringLiteral("SendLeave;(IT)Li;审批;Leave;财务;张三;2026-12-16;1;08:30:00;17:30:00;"
                                          "Signed;(IT)Li;(IT)Li;m%1-%2;127.0.0.1;0\r\n")
                               .arg(s)
                               .arg(i / 2));
        break;
    default:  // half a line, then a reset
        out = leaveLine(s, i, "1", "10").left(30);
        reset = true;
        break;
    }
    raw::sendAll(fd, out.constData(), size_t(out.size()));
    if (reset) {
        const linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(fd);
        return;
    }
    ::shutdown(fd, SHUT_WR);
    char buffer[4096];
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(fd);
}

// Opens 64 connections that are each accepted with a 64 MiB description announced and send
// nothing of it; returns their sockets once every one has its reply.
std::vector<int> announceHugeBodies(quint16 port)
{
    const QByteArray line = leaveLine(99, 0, "1", QByteArray::number(RecordBodyStream::MaxLength)) + "\r\n";
    std::vector<int> sockets;
    for (int i = 0; i < 64; ++i) {
        const int fd = raw::connectRaw(port, i % 2 ? "127.0.0.2" : "127.0.0.1");
        if (fd < 0 || !raw::sendAll(fd, line.constData(), size_t(line.size()))) {
            std::fprintf(stderr, "connection %d failed\n", i);
            continue;
        }
        sockets.push_back(fd);
    }
    for (const int fd : sockets) {
        QByteArray reply;
        char c = 0;
        while (::recv(fd, &c, 1, 0) == 1 && c != '\n')
            reply.append(c);
        if (!reply.startsWith("RpSendLeave;ret=1"))
            std::fprintf(stderr, "no accepting reply: %s\n", reply.constData());
    }
    return sockets;
}

}  // namespace

int main()
{
    net::ignoreSigpipe();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tavdb.db"));
    db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), nullptr);
    db::Connection connection;
    connection.open(path);
    records::SetContextProvider([&connection] {
        records::RecordContext c;
        c.connection = &connection;
        c.identity = QStringLiteral("(IT)Li");
        c.department = QStringLiteral("IT");
        c.userName = QStringLiteral("Li");
        c.localIP = QStringLiteral("127.0.0.1");
        c.runHooksOnGuiThread = false;
        return c;
    });
    PeerDispatchTable &table = PeerCommands();
    for (const records::RecordType *type : {&records::LeaveType(), &records::PlanType(), &records::DiaryType()}) {
        table.add(type->command.toLatin1(), [type](PeerThread &thread, const QString &line) {
            records::Receive(*type, thread, line, records::CurrentContext());
        });
    }
    net::TcpServer::Settings limits;
    limits.idleLimitMs = 2000;
    PeerCommandServer server(table, OpenPeerCheck(), PeerCommandServer::Options{0, limits});
    server.activate();

    std::atomic<int> next = 0;
    auto run = [&](int until) {
        std::vector<std::thread> threads;
        for (int s = 0; s < Senders; ++s) {
            threads.emplace_back([&, s] {
                std::mt19937 rng(quint32(s * 7919 + until));
                for (int i = next.fetch_add(1); i < until; i = next.fetch_add(1))
                    exchange(server.port(), rng, s, i);
            });
        }
        for (auto &t : threads)
            t.join();
        next = until;
        while (server.tcp().connectionCount() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    const double start = residentMiB();
    run(1000);
    const double first = residentMiB();
    run(20000);
    const double second = residentMiB();
    const double idle = residentMiB();
    const std::vector<int> waiting = announceHugeBodies(server.port());
    const double announced = residentMiB();
    for (const int fd : waiting)
        ::close(fd);
    server.deactivate();
    std::printf("%-28s %10s\n", "resident memory", "MiB");
    std::printf("%-28s %10.1f\n", "at start", start);
    std::printf("%-28s %10.1f\n", "after 1,000 connections", first);
    std::printf("%-28s %10.1f\n", "after 20,000 connections", second);
    std::printf("%-28s %+10.1f\n", "growth", second - first);
    std::printf("%-28s %10.1f\n", "idle", idle);
    std::printf("%-28s %10.1f\n", "64 bodies of 64 MiB due", announced);
    std::printf("%-28s %+10.1f\n", "growth", announced - idle);
    return second - first <= 5.0 && announced - idle <= 50.0 ? 0 : 1;
}
