#pragma once
// One blocking TCP connection, used by one thread at a time (the thread that serves or sends).
// Reads go through an input buffer, so a line and the bytes that follow it can be read in turn.
//
// Every wait for bytes is bounded twice: by the call's own time-out, if it has one, and by the
// idle limit of the connection. A read that sees no byte for the idle limit ends the connection,
// so a silent peer can never hold a thread for ever.
//
// Writes hand the whole buffer to the kernel in one go (one flush) and never raise SIGPIPE.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

namespace net {

inline constexpr int DefaultIdleLimitMs = 120 * 1000;
inline constexpr qsizetype DefaultMaxLineLength = 64 * 1024;
// A time-out value meaning "no time-out of the call's own": only the idle limit applies.
inline constexpr int NoTimeout = -1;

// SIGPIPE is ignored for the whole process (a write to a closed peer must return an error).
void ignoreSigpipe();

class TcpConnection {
public:
    // Why a connection can no longer be read.
    enum class End {
        None,          // still usable
        PeerClosed,    // the peer closed its side
        IdleLimit,     // no byte arrived for the idle limit
        TimedOut,      // a body read saw no byte for its own time-out
        LineTooLong,   // a line longer than the maximum line length
        Failed,        // a socket error (reset, broken pipe, ...)
        Aborted,       // abort() was called, for example by the server's stop()
    };
    enum class LineResult { Line, TimedOut, Ended };

    // Takes ownership of a connected socket.
    explicit TcpConnection(int fd, int idleLimitMs = DefaultIdleLimitMs,
                           qsizetype maxLineLength = DefaultMaxLineLength);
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
    // empty and the bytes received so far stay buffered for the next read.
    LineResult readLine(QByteArray &line, int timeoutMs = NoTimeout);

    // Exactly `count` bytes. `timeoutMs` bounds each wait for more bytes (not the whole call).
    // False when the connection ended first.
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

    // All the bytes, in one flush. False on a socket error.
    bool write(QByteArrayView bytes);
    // The line followed by CR LF, in one flush.
    bool writeLine(QByteArrayView line);

    // The sender's end of an exchange: no more writes, read and drop whatever the peer still
    // sends until it closes (at most `drainMs`), then close. A close with unread input would reset
    // the connection and could destroy bytes the peer has not read yet.
    void finish(int drainMs);

    // Closes the socket at once.
    void close();

    // Any thread: breaks the connection so that a read or write blocked in another thread returns.
    // The socket stays allocated until its owner closes it.
    void abort();

private:
    enum class Wait { Ready, TimedOut, Ended };
    Wait waitReadable(int ownTimeoutMs);
    // Receives at least one byte into the input buffer; false when the connection ended.
    bool fill(int ownTimeoutMs, bool ownTimeoutEnds);
    void setEnd(End end);
    qsizetype buffered() const { return in_.size() - inPos_; }
    void compact();

    int fd_;
    int idleLimitMs_;
    qsizetype maxLineLength_;
    End end_ = End::None;
    QByteArray in_;
    qsizetype inPos_ = 0;
    qsizetype scanned_ = 0;   // bytes after inPos_ already searched for LF
    QString peerAddress_;
    quint16 peerPort_ = 0;
    quint16 localPort_ = 0;
    mutable std::mutex fdMutex_;   // guards closing against abort() from another thread
    std::atomic<bool> aborted_{false};
};

}  // namespace net
