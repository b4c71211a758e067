#pragma once
// The dispatcher of the command server: one line per run, its command word compared byte for
// byte with the words of the dispatch table in table order, the whole line handed to the handler
// of the first equal word. Handlers register themselves for their word; a word without a
// handler is not live and is treated like an unknown one. A line that is not a live command
// (another protocol, an HTTP request a web page makes, a TLS hello) closes the connection at
// once without a reply: its bytes are tested as they arrive, so nothing after a wrong start is
// read, let alone dispatched.

#include "client/exchange/PeerDirectory.h"
#include "platform/net/TcpConnection.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <functional>
#include <mutex>
#include <optional>

struct PeerCommandEntry {
    const char *word;
    // The second field is the SignerIdentity or PeerLabel of the sending colleague, who must then
    // send from that colleague's address.
    bool recordCommand;
    // How the handler's reply spells its code field: "ret=" (record and file commands) or
    // "Ret=" (resource search and download).
    const char *replyCode;
};

// The dispatch table, in the order in which the command word is compared.
inline constexpr std::array<PeerCommandEntry, 18> PeerCommandTable = {{
    {"SendFileCMD", false, "ret="},
    {"SearchResCMD", false, "Ret="},
    {"DownLoadCMD", false, "Ret="},
    {"SendPlanCMD", true, "ret="},
    {"SendDiaryCMD", true, "ret="},
    {"SendDutyCMD", true, "ret="},
    {"SendLeave", true, "ret="},
    {"SendEvection", true, "ret="},
    {"SendExpense", true, "ret="},
    {"SendAsset", true, "ret="},
    {"SendThings", true, "ret="},
    {"SendUseThings", true, "ret="},
    {"SendAppoint", true, "ret="},
    {"SendDoc", true, "ret="},
    {"SendFinance", true, "ret="},
    {"SendPay", true, "ret="},
    {"SendEmployee", true, "ret="},
    {"SendExamine", true, "ret="},
}};

// The table row of a command word, or null.
const PeerCommandEntry *FindPeerCommand(QByteArrayView word);

// Whether bytes received so far can still begin a command line: a table word and its ";", or
// the first bytes of one.
bool CanStartPeerCommand(QByteArrayView start);

// How long a peer may take. A command line must come whole within `lineMs` of the wait for it;
// what the peer sends after the handler took the line (a body, a trailer, a file) must come at
// `bodyBytesPerSecond` on average after a grace of `bodyGraceMs`.
struct PeerTimeLimits {
    int lineMs = 10000;
    int bodyGraceMs = 10000;
    qint64 bodyBytesPerSecond = qint64(64) * 1024;
};

class PeerDispatchTable;

// The connection thread as a handler sees it (the AThread of every receive handler).
class PeerThread {
public:
    PeerThread(net::TcpConnection &connection, const PeerDispatchTable &table, const PeerCheck &check,
               const PeerTimeLimits &limits = {})
        : connection_(connection), table_(table), check_(check), limits_(limits)
    {
    }
    net::TcpConnection &connection() { return connection_; }
    const PeerDispatchTable &table() const { return table_; }
    const PeerCheck &check() const { return check_; }
    const PeerTimeLimits &limits() const { return limits_; }

    // A line of text in GBK with CR LF.
    bool writeLine(const QString &text);
    // One line decoded from GBK; empty at a time-out or when the connection ended.
    QString readLine(int timeoutMs = net::NoTimeout);

private:
    net::TcpConnection &connection_;
    const PeerDispatchTable &table_;
    const PeerCheck &check_;
    PeerTimeLimits limits_;
};

// A receive handler: (AThread, Line) with the whole line, command word included.
using PeerHandler = std::function<void(PeerThread &AThread, const QString &Line)>;

class PeerDispatchTable {
public:
    // Makes a word of the table live. False for a word that is not in the table.
    bool add(QByteArrayView word, PeerHandler handler);
    void remove(QByteArrayView word);

    struct Match {
        const PeerCommandEntry *entry;
        PeerHandler handler;  // empty when the word is in the table but has no handler yet
    };
    // The row of the first table word equal to `word`, with its handler.
    Match find(QByteArrayView word) const;

private:
    mutable std::mutex mutex_;
    std::array<PeerHandler, PeerCommandTable.size()> handlers_;
};

// The program's table, filled by the modules' installers.
PeerDispatchTable &PeerCommands();

// One run of the dispatcher on a connection: read a line (within the line time limit), check the
// peer, dispatch. False when the connection has ended or was refused.
bool IdTCPServer1Execute(PeerThread &AThread);

// Serves a connection until it ends: the dispatcher over and over.
void ServePeerConnection(net::TcpConnection &connection, const PeerDispatchTable &table, const PeerCheck &check,
                         const PeerTimeLimits &limits = {});
