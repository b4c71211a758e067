/*
 * Builds and parses the lines, replies, text bodies and file streams that peers exchange. A sender
 * encodes its texts first and puts the resulting byte counts in the command line; the receiver
 * parses those counts, then uses them to read and cut the body. File streams work on piece indexes
 * instead, so both ends must agree on the size and the first piece before bytes flow.
 */
#include "client/exchange/PeerWire.h"

#include "client/core/Globals.h"
#include "client/exchange/PeerDispatch.h"
#include "platform/ansi/Ansi.h"

#include <limits>

namespace {

// A decimal count of ASCII digits that is at most `max`; false for anything else.
bool parseCount(QStringView text, qint64 max, qint64 &value)
{
    if (text.isEmpty())
        return false;
    value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        // Testing against max after each digit stops a long number before it can overflow, as the
        // callers' limits times ten still fit in 64 bits. Leading zeros pass, so "007" gives 7. On
        // failure value may hold a partial number.
        value = value * 10 + (c.unicode() - u'0');
        if (value > max)
            return false;
    }
    return true;
}

}  // namespace

QByteArrayView PeerCommandLine::commandWord(QByteArrayView line)
{
    const qsizetype p = line.indexOf(';');
    return p < 0 ? QByteArrayView() : line.first(p);
}

QString PeerCommandLine::join(const QStringList &fields)
{
    return fields.join(QLatin1Char(';'));
}

QString PeerReplyLine::replyWord(const QString &commandWord)
{
    QString word = commandWord;
    // "SendLeaveCMD" becomes "RpSendLeave"; the match is case-sensitive, and a word without the
    // ending is kept whole.
    if (word.endsWith(QLatin1String("CMD")))
        word.chop(3);
    return QStringLiteral("Rp") + word;
}

QString PeerReplyLine::head(const QString &commandWord)
{
    // A command the table does not know still gets a complete head, with "ret=".
    const PeerCommandEntry *entry = FindPeerCommand(commandWord.toLatin1());
    return replyWord(commandWord) + QLatin1Char(';') + QLatin1String(entry ? entry->replyCode : "ret=");
}

QString PeerReplyLine::make(const QString &commandWord, int code)
{
    return head(commandWord) + QString::number(code);
}

QString PeerLabel()
{
    // Senders run on worker threads: they read the published identity, never the GUI's globals.
    return CurrentIdentity()->label();
}

RecordBodyStream::RecordBodyStream(const QStringList &texts)
{
    for (const QString &text : texts) {
        // The length is taken after encoding because a character can be two GBK bytes: two Chinese
        // characters give the field "4".
        const QByteArray bytes = ansi::encode(text);
        bytes_.append(bytes);
        lengths_.append(QString::number(bytes.size()));
    }
}

bool RecordBodyStream::parseLengths(const QStringList &fields, QList<qint64> &lengths)
{
    lengths.clear();
    qint64 total = 0;
    for (const QString &field : fields) {
        qint64 length = 0;
        if (!parseCount(field, MaxLength, length))
            return false;
        total += length;
        if (total > MaxLength)
            return false;
        lengths.append(length);
    }
    return true;
}

QStringList RecordBodyStream::cut(const QByteArray &body, const QList<qint64> &lengths)
{
    QStringList texts;
    qint64 at = 0;
    for (const qint64 length : lengths) {
        // A short body fills the texts in order: lengths 4, 6 and 2 over 7 bytes take 4, 3 and 0,
        // so the list still has one text per length.
        const qint64 take = std::max<qint64>(0, std::min(length, body.size() - at));
        texts.append(ansi::decode(body.mid(at, take)));
        at += take;
    }
    return texts;
}

bool RecordBodyStream::receive(net::TcpConnection &connection, Read how, const QList<qint64> &lengths, QStringList &texts)
{
    qint64 total = 0;
    for (const qint64 length : lengths)
        total += length;
    QByteArray body;
    // Held whole until the handler is done with it: it counts against the server's budget.
    const bool ok = connection.readBody(body, total,
                                        how == Read::Exact ? net::TcpConnection::BodyEnd::Exact
                                                           : net::TcpConnection::BodyEnd::UntilClose);
    // The cut runs after a failed read too, so the caller has to look at the result before using
    // the texts.
    texts = cut(body, lengths);
    return ok;
}

bool FileChunkStream::parseSize(const QString &text, qint32 &size)
{
    qint64 value = 0;
    if (!parseCount(text, std::numeric_limits<qint32>::max(), value))
        return false;
    size = qint32(value);
    return true;
}

namespace {

// The bytes of piece `k` of a stream of `size` bytes.
qint64 pieceLength(qint32 size, qint64 k)
{
    // For 2,621,440 bytes (2.5 MiB), pieces 0 and 1 are full and piece 2 has 524,288 bytes. k must
    // be below pieceEnd, or the length is no longer positive.
    return std::min(FileChunkStream::PieceSize, qint64(size) - k * FileChunkStream::PieceSize);
}

qint64 pieceEnd(qint32 size)
{
    // Rounds up so that a remainder counts as a piece: 2.5 MiB gives 3, an empty file 0, and then
    // the transfer loops do not run.
    return (qint64(size) + FileChunkStream::PieceSize - 1) / FileChunkStream::PieceSize;
}

}  // namespace

bool FileChunkStream::send(net::TcpConnection &connection, QIODevice &file, qint32 size, qint64 firstPiece,
                           const Progress &progress)
{
    // Piece 0 does no seek, so the device must already stand at its beginning.
    if (firstPiece > 0 && !file.seek(firstPiece * PieceSize))
        return false;
    QByteArray piece;
    qint64 done = 0;
    for (qint64 k = firstPiece; k < pieceEnd(size); ++k) {
        const qint64 length = pieceLength(size, k);
        piece.resize(length);
        qint64 got = 0;
        // A read may return fewer bytes than asked for; the piece goes out only once it is full,
        // since the receiver expects exactly this length.
        while (got < length) {
            const qint64 n = file.read(piece.data() + got, length - got);
            if (n <= 0)
                return false;  // the file is shorter than announced
            got += n;
        }
        if (!connection.write(piece))
            return false;
        done += length;
        if (progress && !progress(k, done))
            return false;
    }
    return true;
}

bool FileChunkStream::receive(net::TcpConnection &connection, QIODevice &file, qint32 size, qint64 firstPiece,
                              int timeoutMs, const Progress &progress)
{
    // A partial write counts as failure. Nothing seeks here: for a resumed stream the caller
    // positions the file at firstPiece first.
    return receive(
        connection, [&file](const char *bytes, qint64 count) { return file.write(bytes, count) == count; }, size,
        firstPiece, timeoutMs, progress);
}

bool FileChunkStream::receive(net::TcpConnection &connection, const net::TcpConnection::Sink &sink, qint32 size,
                              qint64 firstPiece, int timeoutMs, const Progress &progress)
{
    QByteArray piece;
    qint64 done = 0;
    for (qint64 k = firstPiece; k < pieceEnd(size); ++k) {
        const qint64 length = pieceLength(size, k);
        if (!connection.readExact(piece, length, timeoutMs))
            return false;
        if (!sink(piece.constData(), length))
            return false;
        // Counts this run only: resuming 2.5 MiB at piece 2 reports index 2 with 524,288 bytes
        // done.
        done += length;
        if (progress && !progress(k, done))
            return false;
    }
    return true;
}
