#pragma once
// The reading of a mail server's answers over bytes alone, without a socket: the split into
// lines, a POP3 multi-line answer and an SMTP reply line. Each bounds what it keeps, so that a
// server cannot make velbo hold more than the bounds below, whatever it sends.

#include <QByteArray>

// The longest line of an answer, without its line end. A message line may have 998 bytes
// (RFC 5322, 2.1.1); servers and generators exceed that now and then, so a good margin.
inline constexpr qsizetype MailLineLimit = qsizetype(64) * 1024;
// The largest message taken from a POP3 server: a larger one stays on the server.
inline constexpr qint64 MailMessageLimit = 64LL * 1024 * 1024;
// The longest whole SMTP reply (all its lines), the text velbo keeps of it.
inline constexpr qsizetype SmtpReplyLimit = qsizetype(64) * 1024;

// The bytes received and not yet taken as lines.
class MailLineBuffer {
public:
    enum class Next { Line, NeedMore, TooLong };

    void append(const char *data, qsizetype size) { buffer_.append(data, size); }
    // The next line without its LF and the CR before it (Line); NeedMore while no line end has
    // come and the bytes so far fit a line; TooLong once they cannot.
    Next next(QByteArray *line);
    bool isEmpty() const { return buffer_.isEmpty(); }
    void clear();

private:
    QByteArray buffer_;
    // The bytes from the front that are known to hold no LF.
    qsizetype scanned_ = 0;
};

// A POP3 multi-line answer after its "+OK" line: lines up to the one that holds only ".", a
// leading "." taken off (RFC 1939, 3), each line given back with CR LF.
class Pop3MultiLine {
public:
    enum class State { More, Done, TooLarge };

    // At most `limit` bytes of text are kept.
    explicit Pop3MultiLine(qint64 limit) : limit_(limit) {}
    State add(const QByteArray &line);
    const QByteArray &text() const { return text_; }
    QByteArray take() { return std::move(text_); }

private:
    qint64 limit_;
    QByteArray text_;
};

// One line of an SMTP reply (RFC 5321, 4.2): three digits, then "-" on every line but the last.
struct SmtpReplyLine {
    bool valid = false;
    int code = 0;
    bool last = true;
};
SmtpReplyLine ParseSmtpReplyLine(const QByteArray &line);

// The whole of one SMTP reply, line by line.
class SmtpReply {
public:
    enum class State { More, Done, Bad, TooLong };

    State add(const QByteArray &line);
    int code() const { return code_; }
    // The lines joined by blanks, or the bad line.
    const QByteArray &text() const { return text_; }

private:
    int code_ = 0;
    QByteArray text_;
};
