/*
 * Runs the command loop of one peer connection: read a line, find the handler for its first field,
 * check the peer, call the handler, and repeat until a step reports the end. PeerDispatchTable
 * keeps its handlers in an array parallel to PeerCommandTable, so one index serves both. Its mutex
 * guards the handlers, while the rows are constant and need no lock.
 */
#include "client/exchange/PeerDispatch.h"

#include "client/exchange/PeerWire.h"
#include "platform/ansi/Ansi.h"

namespace {

qsizetype tableIndex(QByteArrayView word)
{
    for (size_t i = 0; i < PeerCommandTable.size(); ++i) {
        if (word == QByteArrayView(PeerCommandTable[i].word))
            return qsizetype(i);
    }
    return -1;
}

}  // namespace

const PeerCommandEntry *FindPeerCommand(QByteArrayView word)
{
    const qsizetype i = tableIndex(word);
    return i < 0 ? nullptr : &PeerCommandTable[size_t(i)];
}

bool CanStartPeerCommand(QByteArrayView start)
{
    // Once a ";" has arrived the word must be complete, so "Send;" fails although "Send" alone
    // passes as the start of several words. An empty start passes too.
    const qsizetype semicolon = start.indexOf(';');
    if (semicolon >= 0)
        return FindPeerCommand(start.first(semicolon)) != nullptr;
    for (const PeerCommandEntry &entry : PeerCommandTable) {
        if (QByteArrayView(entry.word).startsWith(start))
            return true;
    }
    return false;
}

bool PeerThread::writeLine(const QString &text)
{
    return connection_.writeLine(ansi::encode(text));
}

QString PeerThread::readLine(int timeoutMs)
{
    QByteArray line;
    connection_.readLine(line, timeoutMs);
    return ansi::decode(line);
}

bool PeerDispatchTable::add(QByteArrayView word, PeerHandler handler)
{
    const qsizetype i = tableIndex(word);
    if (i < 0)
        return false;
    std::lock_guard lock(mutex_);
    // A second add for the same word replaces the earlier handler.
    handlers_[size_t(i)] = std::move(handler);
    return true;
}

void PeerDispatchTable::remove(QByteArrayView word)
{
    const qsizetype i = tableIndex(word);
    if (i < 0)
        return;
    std::lock_guard lock(mutex_);
    // A dispatch that has already copied the handler still runs it, so removal does not wait for
    // calls in progress.
    handlers_[size_t(i)] = nullptr;
}

PeerDispatchTable::Match PeerDispatchTable::find(QByteArrayView word) const
{
    const qsizetype i = tableIndex(word);
    if (i < 0)
        return {nullptr, {}};
    std::lock_guard lock(mutex_);
    // The handler is copied under the lock and called after its release, so a long transfer does
    // not hold up add, remove or other connections.
    return {&PeerCommandTable[size_t(i)], handlers_[size_t(i)]};
}

PeerDispatchTable &PeerCommands()
{
    static PeerDispatchTable table;
    return table;
}

bool IdTCPServer1Execute(PeerThread &AThread)
{
    net::TcpConnection &connection = AThread.connection();
    const PeerTimeLimits &limits = AThread.limits();
    // The line has a time limit of its own; the rate is for what follows a line.
    connection.expectRate(0, 0);
    QByteArray line;
    if (connection.readLine(line, limits.lineMs, CanStartPeerCommand) != net::TcpConnection::LineResult::Line)
        return false;
    // A line without ";" has the empty word, which no table word equals.
    const PeerDispatchTable::Match match = AThread.table().find(PeerCommandLine::commandWord(line));
    // The handler test must come first: an unknown word has a null entry as well as an empty
    // handler, and the short circuit keeps that entry from being read.
    if (!match.handler || !AThread.check().accepts(connection.peerAddress(), match.entry->recordCommand, line))
        return false;
    connection.expectRate(limits.bodyGraceMs, limits.bodyBytesPerSecond);
    match.handler(AThread, ansi::decode(line));
    connection.releaseHeld();
    return connection.isUsable();
}

void ServePeerConnection(net::TcpConnection &connection, const PeerDispatchTable &table, const PeerCheck &check,
                         const PeerTimeLimits &limits)
{
    PeerThread thread(connection, table, check, limits);
    // The loop body is empty because each run does its work in the condition; one PeerThread
    // serves every command of the connection.
    while (IdTCPServer1Execute(thread)) {
    }
}
