#pragma once
// One blocking TCP connection, used by one thread at a time (the thread that serves or sends).
// Reads go through an input buffer, so a line and the bytes that follow it can be read in turn.
//
// Every wait for bytes is bounded by the call's own time-out, if it has one, by the idle limit of
// the connection and, once a minimum rate is expected, by that rate. A read that sees no byte for
// the idle limit, or falls behind the rate, ends the connection, so a silent or dripping peer can
// never hold a thread for ever.
//
// Writes hand the whole buffer to the kernel in one go (one flush) and never raise SIGPIPE. They
// are bounded by the idle limit like reads: a write that can hand the kernel no byte for the idle
// limit (the peer takes nothing: a dead link, a peer that stopped reading) ends the connection.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace net {

inline constexpr int DefaultIdleLimitMs = 120 * 1000;
inline constexpr qsizetype DefaultMaxLineLength = qsizetype(64) * 1024;
// A time-out value meaning "no time-out of the call's own": only the idle limit applies.
inline constexpr int NoTimeout = -1;

// SIGPIPE is ignored for the whole process (a write to a closed peer must return an error).
void ignoreSigpipe();

// A cap on the bytes that bodies held whole in memory may take over many connections at once. A
// reader takes room before it receives and gives back what it did not fill; a reader that finds
// no room waits for it, so the peer is held back by TCP flow control instead of growing memory.
class ByteBudget {
public:
    explicit ByteBudget(qint64 limit) : limit_(limit) {}
    // Room for `count` bytes (at most the limit), waiting up to `waitMs`; false when none came.
    bool take(qint64 count, int waitMs);
    void give(qint64 count);
    qint64 used() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    const qint64 limit_;
    qint64 used_ = 0;
};

class TcpConnection {
public:
    // Why a connection can no longer be read.
    enum class End {
        None,         // still usable
        PeerClosed,   // the peer closed its side
        IdleLimit,    // no byte arrived, or none could be sent, for the idle limit
        TimedOut,     // a body read saw no byte for its own time-out
        LineTooLong,  // a line longer than the maximum line length
        Failed,       // a socket error (reset, broken pipe, ...)
        Aborted,      // abort() was called, for example by the server's stop()
        Refused,      // the start of a line failed the reader's test
        TooSlow,      // the bytes fell behind the expected minimum rate
    };
    enum class LineResult { Line, TimedOut, Ended };
    // Tells whether the bytes of a line received so far (its end not yet there) can still begin
    // a line the reader wants.
    using LineStartTest = std::function<bool(QByteArrayView start)>;

    // Takes ownership of a connected socket.
    explicit TcpConnection(int fd, int idleLimitMs = DefaultIdleLimitMs, qsizetype maxLineLength = DefaultMaxLineLength);
    ~TcpConnection();
    TcpConnection(const TcpConnection &) = delete;
    TcpConnection &operator=(const TcpConnection &) = delete;

    bool isOpen() const;
    // True while the connection is open and no read has ended it.
    bool isUsable() const { return isOpen() && end_ == End::None; }
    End end() const { return end_; }

    QString peerAddress() const { return peerAddress_; }
    quint16 peerPort() const { return peerPort_; }
    quint16 localPort() const { return localPort_; }

    int idleLimit() const { return idleLimitMs_; }
    void setIdleLimit(int ms) { idleLimitMs_ = ms; }

    // One line: the bytes up to LF, with one CR before the LF dropped. A line longer than the
    // maximum ends the connection. `timeoutMs` bounds the whole call; at a time-out `line` is
    // empty and the bytes received so far stay buffered for the next read. With `startTest`, the
    // bytes are tested as they arrive and a start it refuses ends the connection at once.
    LineResult readLine(QByteArray &line, int timeoutMs = NoTimeout, const LineStartTest &startTest = {});

    // From the next wait for bytes on, bytes must come at `bytesPerSecond` on average after a
    // grace of `graceMs`: a read that falls behind ends the connection (End::TooSlow). A rate of 0
    // expects none.
    void expectRate(int graceMs, qint64 bytesPerSecond);

    // Exactly `count` bytes. `timeoutMs` bounds each wait for more bytes (not the whole call).
    // False when the connection ended first. The QByteArray grows with the bytes that arrive.
    bool readExact(char *data, qint64 count, int timeoutMs = NoTimeout);
    bool readExact(QByteArray &data, qint64 count, int timeoutMs = NoTimeout);

    // Everything up to the peer's close. The first `keep` bytes are kept in `data`; the rest is
    // read and dropped. False when the connection ended in any other way than the peer's close.
    bool readUntilClose(QByteArray &data, qint64 keep, int timeoutMs = NoTimeout);
    // Everything up to the peer's close, handed to `sink` piece by piece as it arrives, so that
    // nothing but one piece is ever held. A sink that returns false stops the read there. False
    // when the sink stopped it or the connection ended in any other way than the peer's close.
    using Sink = std::function<bool(const char *bytes, qint64 count)>;
    bool readUntilClose(const Sink &sink, int timeoutMs = NoTimeout);

    // A body held whole by its reader, read like readExact (`exact`) or like readUntilClose
    // keeping `count` bytes. `data` grows with the bytes that arrive, never ahead of them, and
    // what it holds counts against the budget (when the connection has one) until releaseHeld().
    enum class BodyEnd { Exact, UntilClose };
    bool readBody(QByteArray &data, qint64 count, BodyEnd end, int timeoutMs = NoTimeout);
    // The budget that readBody() counts against (the server's; none for a client connection).
    void setBudget(std::shared_ptr<ByteBudget> budget);
    // The bodies read so far are no longer held: their bytes leave the budget.
    void releaseHeld();

    // All the bytes, in one flush. False on a socket error, or when no byte could be sent for the
    // idle limit (End::IdleLimit).
    bool write(QByteArrayView bytes);
    // The line followed by CR LF, in one flush.
    bool writeLine(QByteArrayView line);
    // Waits until the peer has acknowledged every byte written so far: a write only hands bytes to
    // the kernel, which may still hold megabytes of them when the link dies. False when the
    // connection broke or the peer acknowledged no byte for the idle limit (End::IdleLimit).
    bool waitAcknowledged();

    // The sender's end of an exchange: no more writes, read and drop whatever the peer still
    // sends until it closes (at most `drainMs`), then close. A close with unread input would reset
    // the connection and could destroy bytes the peer has not read yet. True when the peer closed
    // its side in order within that time; false when it reset the connection, stayed open, or the
    // connection had already failed.
    bool finish(int drainMs);

    // The receiver's side: from now on closing the socket resets the connection (SO_LINGER 0)
    // instead of closing it in order, also when the process dies with it open; false restores the
    // orderly close. A receiver arms it before it takes something it must store, and disarms it
    // once that is stored, so that its peer learns from the kind of close whether it was.
    void resetOnClose(bool reset);

    // Closes the socket at once.
    void close();

    // Any thread: breaks the connection so that a read or write blocked in another thread returns.
    // The socket stays allocated until its owner closes it.
    void abort();

private:
    enum class Wait { Ready, TimedOut, Ended };
    Wait waitReadable(int ownTimeoutMs);
    // Waits until the kernel takes more bytes, at most the idle limit; false when the connection
    // ended meanwhile.
    bool waitWritable();
    // Waits for bytes and receives at most `max` of them at `into`: the count, or 0 when the
    // call's own time-out passed (`ownTimeoutEnds`: that ends the connection) or it ended.
    qint64 receive(char *into, qint64 max, int ownTimeoutMs, bool ownTimeoutEnds);
    // Receives at least one byte into the input buffer; false when the connection ended.
    bool fill(int ownTimeoutMs, bool ownTimeoutEnds);
    // Moves up to `count` buffered bytes to `data`; the number moved.
    qint64 takeBuffered(char *data, qint64 count);
    // readExact, readUntilClose and readBody into a buffer that grows with the bytes that arrive;
    // `counted`: the bytes kept count against the budget.
    bool readHeld(QByteArray &data, qint64 count, BodyEnd end, int timeoutMs, bool counted);
    void setEnd(End end);
    qsizetype buffered() const { return in_.size() - inPos_; }
    void compact();

    int fd_;
    int idleLimitMs_;
    qsizetype maxLineLength_;
    End end_ = End::None;
    QByteArray in_;
    qsizetype inPos_ = 0;
    qsizetype scanned_ = 0;  // bytes after inPos_ already searched for LF
    QString peerAddress_;
    quint16 peerPort_ = 0;
    quint16 localPort_ = 0;
    mutable std::mutex fdMutex_;  // guards closing against abort() from another thread
    std::atomic<bool> aborted_{false};
    std::atomic<bool> resetOnClose_{false};
    // The expected minimum rate: its clock starts at the first wait after expectRate().
    int rateGraceMs_ = 0;
    qint64 rateBytesPerSecond_ = 0;
    bool rateStarted_ = false;
    std::chrono::steady_clock::time_point rateStart_;
    qint64 rateBytes_ = 0;
    std::shared_ptr<ByteBudget> budget_;
    qint64 held_ = 0;  // bytes of this connection in the budget
};

}  // namespace net
