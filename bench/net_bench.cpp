// The peer network over loopback, each figure beside a raw-socket baseline of the same run:
//   1. lines dispatched per second on one connection (line and reply in turn);
//   2. lines dispatched per second with one connection per line, as the senders do it;
//   3. FileChunkStream throughput against a raw read-and-send copy of the same file.
// The stream must reach at least 0.8 of the raw copy; the exit code says whether it did.
//
// The raw server is a fixed pool of as many threads as the command server serves connections at
// once, each blocking in accept() on the one listening socket and then serving its connection: the
// plain form of a threaded server that holds up under load (a thread made per connection does
// not), doing per connection what the command server does with nothing of the program's on it.
// The raw senders and the raw copy use plain sockets the same way (see RawCopy.h).

#include "bench/RawSockets.h"
#include "client/core/Globals.h"
#include "client/core/Helpers.h"
#include "client/exchange/PeerSender.h"
#include "client/exchange/PeerServer.h"
#include "client/exchange/PeerWire.h"

#include <QTemporaryFile>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace raw;

// Reads up to and including the next LF.
bool readReply(int fd)
{
    char c;
    while (::recv(fd, &c, 1, 0) == 1) {
        if (c == '\n')
            return true;
    }
    return false;
}

void endExchange(int fd)
{
    ::shutdown(fd, SHUT_WR);
    char buf[4096];
    while (::recv(fd, buf, sizeof buf, 0) > 0) {
    }
    ::close(fd);
}

// A bare server: a fixed pool of threads, each accepting for itself and serving the connection
// with `serve` on the raw socket.
class RawServer {
public:
    static constexpr int Threads = 64;

    template <class Serve>
    explicit RawServer(Serve serve)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a = loopback(0);
        ::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(fd_, 30);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
        for (int t = 0; t < Threads; ++t) {
            pool_.emplace_back([this, serve] {
                for (;;) {
                    const int c = ::accept(fd_, nullptr, nullptr);
                    if (c < 0)
                        return;
                    serve(c);
                    ::close(c);
                }
            });
        }
    }
    ~RawServer()
    {
        // Ends every accept() that waits on the socket.
        ::shutdown(fd_, SHUT_RDWR);
        for (auto &t : pool_)
            t.join();
        ::close(fd_);
    }
    quint16 port() const { return port_; }

private:
    int fd_;
    quint16 port_;
    std::vector<std::thread> pool_;
};

// The raw counterpart of the dispatcher: one reply per line.
void rawLineServer(int fd)
{
    static const char reply[] = "RpSendPlan;ret=1\r\n";
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\n' && !sendAll(fd, reply, sizeof reply - 1))
                return;
        }
    }
}

const char Line[] = "SendPlanCMD;(Office)Bench;2024-01-01;127.0.0.1;6;12\r\n";

double linesOnOneConnection(quint16 port, int count)
{
    const auto start = Clock::now();
    const int fd = connectRaw(port);
    for (int i = 0; i < count; ++i) {
        if (!sendAll(fd, Line, sizeof Line - 1) || !readReply(fd))
            return 0;
    }
    endExchange(fd);
    return count / seconds(start);
}

double linesWithAConnectionEach(quint16 port, int count)
{
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const int fd = connectRaw(port);
        if (fd < 0 || !sendAll(fd, Line, sizeof Line - 1) || !readReply(fd))
            return 0;
        endExchange(fd);
    }
    return count / seconds(start);
}

// Drops whatever it is given.
class NullDevice : public QIODevice {
protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 n) override { return n; }
};

double streamMiBps(quint16 port, const QString &path, qint32 size)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const auto start = Clock::now();
    PeerSender sender(SenderKind::FileSend);
    sender.setPeerPort(port);
    if (!sender.connect(QStringLiteral("127.0.0.1")))
        return 0;
    const QString reply = sender.request(QStringLiteral("SendFileCMD;(Office)Bench;big.bin;") + QString::number(size));
    if (!sender.accepts(reply) || !FileChunkStream::send(*sender.connection(), file, size))
        return 0;
    sender.disconnect();  // returns once the receiver has read everything and closed
    return size / 1048576.0 / seconds(start);
}

double rawCopyMiBps(quint16 port, const QString &path, qint32 size)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const auto start = Clock::now();
    const int fd = connectRaw(port);
    std::vector<char> buf(FileChunkStream::PieceSize);
    qint64 left = size;
    while (left > 0) {
        const ssize_t n = ::read(file.handle(), buf.data(), buf.size());
        if (n <= 0 || !sendAll(fd, buf.data(), size_t(n)))
            return 0;
        left -= n;
    }
    endExchange(fd);
    return size / 1048576.0 / seconds(start);
}

void rawDrain(int fd)
{
    std::vector<char> buf(FileChunkStream::PieceSize);
    while (::recv(fd, buf.data(), buf.size(), 0) > 0) {
    }
}

}  // namespace

int main()
{
    // The lines below speak as the local user, the only sender this machine may use.
    CurrentUserName = QStringLiteral("Bench");
    CurrentDepartment = QStringLiteral("Office");
    SignerIdentity = QStringLiteral("(Office)Bench");
    PublishIdentity();
    PeerDispatchTable table;
    table.add("SendPlanCMD",
              [](PeerThread &AThread, const QString &) { AThread.writeLine(QStringLiteral("RpSendPlan;ret=1")); });
    table.add("SendFileCMD", [](PeerThread &AThread, const QString &Line) {
        QString rest = Line;
        for (int i = 0; i < 3; ++i)
            CutField(rest);
        qint32 size = 0;
        if (!FileChunkStream::parseSize(rest, size))
            return;
        AThread.writeLine(QStringLiteral("RpSendFile;ret=1"));
        NullDevice sink;
        sink.open(QIODevice::WriteOnly);
        FileChunkStream::receive(AThread.connection(), sink, size);
    });
    PeerCommandServer server(table, std::make_shared<NoColleagues>(), PeerCommandServer::Options{0, {}});
    if (!server.activate()) {
        std::fprintf(stderr, "cannot listen\n");
        return 2;
    }
    RawServer rawLines(rawLineServer);
    RawServer rawFiles(rawDrain);

    const int rounds = 5;
    const int lines = 20000;
    // Each connection leaves a TIME_WAIT entry on a local port for a minute; a few thousand keep
    // the port search of connect() out of the figures.
    const int connections = 1000;
    double best[6] = {};
    auto keep = [&](int i, double v) { best[i] = std::max(best[i], v); };
    // Rounds alternate which side goes first, so that a burst of load on the machine does not
    // always fall on the same side.
    for (int r = 0; r < rounds; ++r) {
        const bool oursFirst = r % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == oursFirst) {
                keep(0, linesOnOneConnection(server.port(), lines));
                keep(2, linesWithAConnectionEach(server.port(), connections));
            } else {
                keep(1, linesOnOneConnection(rawLines.port(), lines));
                keep(3, linesWithAConnectionEach(rawLines.port(), connections));
            }
        }
    }

    const qint32 size = 256 * 1048576 + 12345;
    QTemporaryFile file;
    file.open();
    {
        std::vector<char> piece(FileChunkStream::PieceSize, 'f');
        for (qint64 left = size; left > 0; left -= qint64(piece.size()))
            file.write(piece.data(), std::min<qint64>(left, qint64(piece.size())));
        file.flush();
    }
    rawCopyMiBps(rawFiles.port(), file.fileName(), size);  // warms the page cache
    for (int r = 0; r < rounds; ++r) {
        const bool oursFirst = r % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == oursFirst)
                keep(4, streamMiBps(server.port(), file.fileName(), size));
            else
                keep(5, rawCopyMiBps(rawFiles.port(), file.fileName(), size));
        }
    }

    std::printf("best of %d rounds, loopback\n", rounds);
    std::printf("lines, one connection:        %9.0f lines/s   raw %9.0f lines/s   ratio %.2f\n", best[0], best[1],
                best[0] / best[1]);
    std::printf("lines, a connection per line: %9.0f lines/s   raw %9.0f lines/s   ratio %.2f\n", best[2], best[3],
                best[2] / best[3]);
    const double streamRatio = best[4] / best[5];
    std::printf("FileChunkStream, %d bytes:  %9.0f MiB/s     raw %9.0f MiB/s     ratio %.2f (%s 0.80)\n", size, best[4],
                best[5], streamRatio, streamRatio >= 0.8 ? "meets" : "BELOW");
    return streamRatio >= 0.8 ? 0 : 1;
}
