#pragma once
// The framing that every peer command shares. All text on the wire is GBK; lengths are GBK byte
// counts; fields are split on ";" only (0x3B is never a GBK trail byte).

#include "platform/net/TcpConnection.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One line from a sender: fields joined by ";" (none after the last), the command word first,
// ended by CR LF. A field holds no ";" and no line break; a free text travels as its length.
class PeerCommandLine {
public:
    // The command word of a received line: its bytes before the first ";", or nothing when the
    // line has no ";" at all.
    static QByteArrayView commandWord(QByteArrayView line);
    static QString join(const QStringList &fields);
};

// The handler's answer: "Rp", the command word less a trailing "CMD", ";", then the code field
// as the dispatch table spells it for the command ("ret=" or "Ret=") and the code.
class PeerReplyLine {
public:
    static QString replyWord(const QString &commandWord);
    // Everything before the code: "RpSendLeave;ret=".
    static QString head(const QString &commandWord);
    static QString make(const QString &commandWord, int code);
};

// How a user names itself on the wire: "(" + department + ")" + user name.
QString PeerLabel();

// The free texts of one command, sent after an accepting reply as their raw GBK bytes back to
// back, in the order of their lengths in the line.
class RecordBodyStream {
public:
    // The largest length a line may announce, alone or in total.
    static constexpr qint64 MaxLength = qint64(64) * 1024 * 1024;
    // How a receiver reads the body (fixed per command).
    enum class Read { UntilClose, Exact };

    explicit RecordBodyStream(const QStringList &texts);
    const QByteArray &bytes() const { return bytes_; }
    // The decimal byte counts that go into the line, one per text.
    const QStringList &lengthFields() const { return lengths_; }

    // Announced lengths: ASCII digits only, each and their sum at most MaxLength. False
    // otherwise; the receiver then answers nothing and closes the connection.
    static bool parseLengths(const QStringList &fields, QList<qint64> &lengths);
    // Cuts a received body into its texts. A body shorter than announced gives shorter texts.
    static QStringList cut(const QByteArray &body, const QList<qint64> &lengths);
    // Reads the body either way and cuts it. Until close, bytes beyond the announced total are
    // read and dropped. False when the connection failed (an exact read that came up short).
    static bool receive(net::TcpConnection &connection, Read how, const QList<qint64> &lengths, QStringList &texts);

private:
    QByteArray bytes_;
    QStringList lengths_;
};

// The bytes of one file: pieces of 1 MiB, then the remainder. No framing: the size travels
// beforehand as a 32-bit signed decimal count. Only one piece is ever held in memory.
class FileChunkStream {
public:
    static constexpr qint64 PieceSize = 1048576;
    // After each piece: its index and the bytes done in this run. False stops the stream.
    using Progress = std::function<bool(qint64 piece, qint64 bytesDone)>;

    // A size as the format carries it: ASCII digits, at most 2,147,483,647.
    static bool parseSize(const QString &text, qint32 &size);
    static qint64 pieceCount(qint32 size) { return size / PieceSize; }
    static qint64 remainder(qint32 size) { return size % PieceSize; }

    // Writes the file from piece `firstPiece` on, one flush per piece. False when the file cannot
    // be read, a write fails, or `progress` stopped it.
    static bool send(net::TcpConnection &connection, QIODevice &file, qint32 size, qint64 firstPiece = 0,
                     const Progress &progress = {});
    // Reads the stream from piece `firstPiece` on and appends it to `file`. `timeoutMs` bounds
    // each wait for bytes.
    static bool receive(net::TcpConnection &connection, QIODevice &file, qint32 size, qint64 firstPiece = 0,
                        int timeoutMs = net::NoTimeout, const Progress &progress = {});
    // The same, each piece handed to `sink`; false from the sink stops the stream.
    static bool receive(net::TcpConnection &connection, const net::TcpConnection::Sink &sink, qint32 size,
                        qint64 firstPiece = 0, int timeoutMs = net::NoTimeout, const Progress &progress = {});
};
