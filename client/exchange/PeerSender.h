#pragma once
// The sender pattern that every routine sending a command line follows: a client of one sender
// kind, a connect per recipient with the kind's time-out, one command line, one reply read with
// the kind's time-out, the kind's success test, the body, and a disconnect before the next
// recipient. The kinds differ only by the data of SenderKinds.

#include "client/exchange/PeerServer.h"
#include "platform/net/TcpClient.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

enum class SenderKind {
    PlanOrLog,     // work plan and work log
    Record,        // attendance, leave, business trip, expense, asset, meeting, document,
                   // finance, salary, staff file, evaluation
    OfficeSupply,  // office-supply purchase and requisition
    ResourceSearch,
    ResourceDownload,
    FileSend,
    ChatProbe,
};

// The local port of a sender's client: base + (tick count or task id) mod 1000, chosen once per
// client, so it lies in base .. base + 999; or left to the system.
struct BoundPortRule {
    enum class From { System, TickCount, TaskId };
    From from;
    quint16 base;
};

// The success test of a kind, on the reply line. "%1" stands for the reply word of the command
// ("Rp" + the command word less "CMD"). An empty text tests nothing.
struct ReplyTest {
    const char *begins;     // the reply must begin with it
    const char *holds;      // the reply must hold it
    const char *notBegins;  // the reply must not begin with it
    const char *notHolds;   // the reply must not hold it
};

struct SenderKindEntry {
    SenderKind kind;
    BoundPortRule boundPort;
    int connectTimeoutMs;
    int replyTimeoutMs;  // 0: nothing is written or read, the connect alone is the exchange
    int readTimeoutMs;   // each wait for body bytes the sender itself reads
    ReplyTest accepts;
    const char *endsAnswer;  // a reply line holding it ends a many-line answer
};

inline constexpr std::array<SenderKindEntry, 7> SenderKinds = {{
    {SenderKind::PlanOrLog, {BoundPortRule::From::TickCount, 9000}, 3000, 5000, 5000, {"%1;ret=1", "", "", ""}, ""},
    {SenderKind::Record, {BoundPortRule::From::TickCount, 9000}, 5000, 5000, 5000, {"%1;ret=1", "", "", ""}, ""},
    {SenderKind::OfficeSupply, {BoundPortRule::From::TickCount, 9000}, 5000, 5000, 5000, {"%1;ret=1", "", "", ""}, ""},
    {SenderKind::ResourceSearch, {BoundPortRule::From::System, 0}, 3000, 3000, 5000, {"%1;Ret=1;", "", "", ""}, "%1;Ret=0"},
    {SenderKind::ResourceDownload, {BoundPortRule::From::TaskId, 8000}, 3000, 5000, 5000, {"", "%1;Ret=1;", "", "%1;Ret=0"}, ""},
    {SenderKind::FileSend, {BoundPortRule::From::System, 0}, 1000, 100000, 5000, {"%1", "ret=1", "", ""}, ""},
    {SenderKind::ChatProbe, {BoundPortRule::From::System, 0}, 500, 0, net::NoTimeout, {"", "", "", ""}, ""},
}};

const SenderKindEntry &SenderKindOf(SenderKind kind);

// The port of the rule for a tick count or task id; 0 when the system picks.
quint16 BoundPortFor(const BoundPortRule &rule, qint64 tickCount, qint64 taskId);

// The kind's success test on a reply to a command.
bool ReplyAccepts(const SenderKindEntry &kind, const QString &commandWord, const QString &reply);
// For many-line answers: the line ends the answer.
bool ReplyEndsAnswer(const SenderKindEntry &kind, const QString &commandWord, const QString &reply);

// Milliseconds since the machine started.
qint64 TickCount();

// One client of a sender kind. The local port is fixed when the client is made; a client is
// used by one thread, except isConnected() and disconnect(), which any thread may call.
class PeerSender {
public:
    explicit PeerSender(SenderKind kind, qint64 taskId = 0);
    ~PeerSender();

    const SenderKindEntry &kind() const { return kind_; }
    // The local port the rule chose (0: the system picks). On a clash the next free port of the
    // same range is taken.
    quint16 boundPort() const { return boundPort_; }

    // The recipients' port: 9235, or a test's own (for every address, or chosen per address).
    void setPeerPort(quint16 port) { peerPort_ = port; }
    void setPeerPortFor(std::function<quint16(const QString &ip)> portFor) { portFor_ = std::move(portFor); }
    void setIdleLimit(int ms) { client_.setIdleLimit(ms); }

    // Connects with the kind's connect time-out.
    bool connect(const QString &ip, QString *error = nullptr);
    bool isConnected() const { return client_.isConnected(); }
    std::shared_ptr<net::TcpConnection> connection() const { return client_.connection(); }

    // Writes a command line (GBK, CR LF); its command word is kept for the success test.
    bool writeLine(const QString &line);
    // Reads one reply line with the kind's reply time-out: the text, empty at a time-out or
    // when the connection ended; the result tells which.
    net::TcpConnection::LineResult readReply(QString &reply);
    // writeLine, then readReply: the reply text.
    QString request(const QString &line);
    // The kind's success test on a reply to the last command line.
    bool accepts(const QString &reply) const { return ReplyAccepts(kind_, commandWord_, reply); }
    bool endsAnswer(const QString &reply) const { return ReplyEndsAnswer(kind_, commandWord_, reply); }

    // A body in one flush.
    bool writeBody(const QByteArray &body);

    // Ends the exchange: write shutdown, drain, close.
    void disconnect();
    // Ends the exchange after a body whose receiver closes only once it has stored it: write
    // shutdown, then up to `waitMs` for the receiver's close. True when it closed in order; a
    // reset, a time-out or an error tells that the body may not be stored.
    bool finishDelivery(int waitMs);

private:
    const SenderKindEntry &kind_;
    quint16 boundPort_;
    quint16 peerPort_ = PeerCommandServer::DefaultPort;
    std::function<quint16(const QString &ip)> portFor_;
    net::TcpClient client_;
    QString commandWord_;
};

// What one run of the sender over a list of recipients did with them.
struct SendRun {
    QStringList missed;    // could not be connected; to be tried at a later run
    QStringList notTried;  // left when AppClosing or a step stopped the run
};

struct SendSteps {
    // The command line for a recipient.
    std::function<QString(const QString &ip)> line;
    // Replaces the kind's success test where a command has codes of its own (attendance).
    std::function<bool(const QString &reply)> accepts;
    // The reply passed the success test: write the body. False stops the run.
    std::function<bool(PeerSender &sender, const QString &ip, const QString &reply)> accepted;
    // The reply failed the test (empty after a time-out or a broken connection). False stops.
    std::function<bool(const QString &ip, const QString &reply)> refused;
    // The connect failed (refused, unreachable, timed out, no local port).
    std::function<void(const QString &ip)> unreachable;
};

// The sender pattern over the recipients, in order, with one client: before each recipient
// AppClosing is checked; the connection is closed after each exchange, whatever its outcome.
SendRun SendToEach(PeerSender &sender, const QStringList &recipients, const SendSteps &steps);
