#pragma once
// The raw copy that the file benches measure against: a file read, sent over a plain loopback
// socket and written to a new file by a receiver on a thread of its own.

#include "bench/RawSockets.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <algorithm>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace raw {

inline constexpr qint64 Piece = 1048576;

// The raw copy's receiver: one connection at a time, its bytes written to `target` up to the
// sender's close.
class RawReceiver {
public:
    RawReceiver()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        ::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~RawReceiver() { ::close(fd_); }
    quint16 port() const { return port_; }

    // Accepts one connection and stores it; runs on a thread of its own.
    void receiveOne(const QString &target)
    {
        const int c = ::accept(fd_, nullptr, nullptr);
        const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        std::vector<char> buf(Piece);
        ssize_t n;
        while ((n = ::recv(c, buf.data(), buf.size(), 0)) > 0) {
            if (::write(out, buf.data(), size_t(n)) != n)
                break;
        }
        ::close(out);
        ::close(c);
    }

private:
    int fd_;
    quint16 port_;
};

inline double rawCopyMiBps(RawReceiver &receiver, const QString &source, const QString &target, qint64 size)
{
    const auto start = Clock::now();
    std::thread server([&] { receiver.receiveOne(target); });
    const int fd = connectRaw(receiver.port());
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buf(Piece);
    ssize_t n;
    while ((n = ::read(in, buf.data(), buf.size())) > 0) {
        if (!sendAll(fd, buf.data(), size_t(n)))
            break;
    }
    ::close(in);
    ::close(fd);
    server.join();
    return size / 1048576.0 / seconds(start);
}

// Where a bench writes its files: memory (tmpfs) when there is one, so that the disk's
// write-back does not decide the figures.
inline QString benchFolderTemplate()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/tav-bench-XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/tav-bench-XXXXXX");
}

// The file the benches copy: `size` bytes of a repeating pattern, written a piece at a time.
inline void writeSourceFile(const QString &path, qint64 size)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    std::vector<char> piece(Piece);
    for (qint64 i = 0; i < qint64(piece.size()); ++i)
        piece[size_t(i)] = char(i * 7 % 251);
    for (qint64 left = size; left > 0; left -= Piece)
        file.write(piece.data(), std::min(left, Piece));
}

// The best rate of each side over rounds that alternate which side goes first, so that a burst
// of load on the machine does not always fall on the same side. A side returns its MiB/s, or a
// negative number when its copy came out incomplete, which ends the run (complete is false).
struct BestRates {
    double ours = 0;
    double raw = 0;
    bool complete = true;
};

inline BestRates bestOfRounds(int rounds, const std::function<double()> &ours, const std::function<double()> &rawCopy)
{
    BestRates best;
    for (int r = 0; r < rounds; ++r) {
        for (int side = 0; side < 2; ++side) {
            const bool isOurs = (side == 0) == (r % 2 == 0);
            const double rate = isOurs ? ours() : rawCopy();
            if (rate < 0) {
                best.complete = false;
                return best;
            }
            double &slot = isOurs ? best.ours : best.raw;
            slot = std::max(slot, rate);
        }
    }
    return best;
}

}  // namespace raw
