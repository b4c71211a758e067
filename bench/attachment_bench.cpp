// A document's attachment received over loopback: throughput beside a raw copy of the same bytes
// in the same run, and how far the receiving process's peak memory grows with the file's size (a
// receiver that streams to disk stays flat; one that holds the file grows by it).
//
// The raw copy sends the same bytes from memory over a plain loopback socket to a receiver thread
// that writes them to a new file in the same folder (RawCopy.h): the socket, the kernel's copies
// and the file's writes that the document's receiver cannot avoid either, with nothing of the
// program's. Its time ends when the file is written, as the receiver's ends when it is stored.

#include "bench/RawCopy.h"
#include "client/exchange/PeerDispatch.h"
#include "client/exchange/PeerServer.h"
#include "client/records/Doc.h"
#include "client/records/RecordEngine.h"
#include "platform/ansi/Ansi.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/net/TcpClient.h"
#include "tests/support/OpenPeerCheck.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr qint64 MiB = 1024 * 1024;

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The process's peak resident size so far, in KiB.
long peakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// Sends one document with `size` bytes of file; seconds until the receiver has stored it.
double receive(PeerCommandServer &server, db::Connection &connection, qint64 size, int n)
{
    const QByteArray piece(MiB, 'x');
    const auto start = std::chrono::steady_clock::now();
    net::TcpClient client;
    if (!client.connect(QStringLiteral("127.0.0.1"), server.port(), 5000))
        return -1;
    auto c = client.connection();
    c->writeLine(
        ansi::encode(QStringLiteral("SendDoc;(财务)张三;发送;Plan;big%1.bin;财务;张三;--;;;B%1;127.0.0.1;0").arg(n)));
    QByteArray reply;
    c->readLine(reply, 5000);
    c->writeLine(QByteArray("OK;big") + QByteArray::number(n) + ".bin");
    for (qint64 done = 0; done < size; done += MiB)
        c->write(QByteArrayView(piece).first(std::min(MiB, size - done)));
    client.disconnect(60000);
    for (int i = 0; i < 60000 && server.tcp().connectionCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double took = seconds(start);
    db::Query q(connection, QStringLiteral("select count(*) as n from T_doc"));
    q.Open();
    return q.asInt(QStringLiteral("n")) == n ? took : -1;
}

// Seconds until the raw copy of `size` bytes is written to `target`.
double copyRaw(raw::RawReceiver &receiver, const QString &target, qint64 size)
{
    const QByteArray piece(MiB, 'x');
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&] { receiver.receiveOne(target); });
    const int fd = raw::connectRaw(receiver.port());
    for (qint64 done = 0; done < size && fd >= 0; done += MiB)
        raw::sendAll(fd, piece.constData(), size_t(std::min(MiB, size - done)));
    ::close(fd);
    writer.join();
    return seconds(start);
}

}  // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tavdb.db"));
    db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), nullptr);
    db::Connection connection;
    connection.open(path);
    PeerDispatchTable table;
    table.add("SendDoc", [&](PeerThread &thread, const QString &line) {
        records::RecordContext c;
        c.connection = &connection;
        c.userName = QStringLiteral("Li");
        c.savePath = dir.path();
        c.runHooksOnGuiThread = false;
        records::Receive(records::DocType(), thread, line, c);
    });
    PeerCommandServer server(table, OpenPeerCheck(), PeerCommandServer::Options{0, {}});
    server.activate();

    raw::RawReceiver rawReceiver;
    std::printf("%10s %12s %12s %8s %14s\n", "file MiB", "recv MiB/s", "raw MiB/s", "ratio", "peak growth MiB");
    int n = 0;
    for (qint64 size : {16 * MiB, 256 * MiB, 1024 * MiB}) {
        const long before = peakKiB();
        const double took = receive(server, connection, size, ++n);
        const long growth = peakKiB() - before;
        const QString rawTarget = dir.filePath(QStringLiteral("raw.bin"));
        const double local = copyRaw(rawReceiver, rawTarget, size);
        QFile::remove(rawTarget);
        const double mib = double(size) / MiB;
        std::printf("%10.0f %12.1f %12.1f %8.2f %14.1f\n", mib, took > 0 ? mib / took : 0.0, mib / local,
                    took > 0 ? local / took : 0.0, growth / 1024.0);
        QFile::remove(dir.filePath(QStringLiteral("big%1.bin").arg(n)));
    }
    return 0;
}
