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
    handlers_[size_t(i)] = std::move(handler);
    return true;
}

void PeerDispatchTable::remove(QByteArrayView word)
{
    const qsizetype i = tableIndex(word);
    if (i < 0)
        return;
    std::lock_guard lock(mutex_);
    handlers_[size_t(i)] = nullptr;
}

PeerDispatchTable::Match PeerDispatchTable::find(QByteArrayView word) const
{
    const qsizetype i = tableIndex(word);
    if (i < 0)
        return {nullptr, {}};
    std::lock_guard lock(mutex_);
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
    QByteArray line;
    if (connection.readLine(line) != net::TcpConnection::LineResult::Line)
        return false;
    // A line without ";" has the empty word, which no table word equals.
    const PeerDispatchTable::Match match = AThread.table().find(PeerCommandLine::commandWord(line));
    if (!AThread.check().accepts(connection.peerAddress(), match.entry && match.entry->recordCommand, line))
        return false;
    if (match.handler)
        match.handler(AThread, ansi::decode(line));
    return connection.isUsable();
}

void ServePeerConnection(net::TcpConnection &connection, const PeerDispatchTable &table, const PeerCheck &check)
{
    PeerThread thread(connection, table, check);
    while (IdTCPServer1Execute(thread)) {
    }
}
