/*
 * Carries out the sending side of peer commands, with the SenderKinds row supplying ports,
 * time-outs and reply tests. A PeerSender keeps its client across recipients and remembers the
 * word of the last line written, against which later replies are judged. SendToEach drives it
 * through connect, request, the caller's step and disconnect for each recipient, and sorts those
 * not reached into missed or not tried.
 */
#include "client/exchange/PeerSender.h"

#include "client/core/Globals.h"
#include "client/exchange/PeerWire.h"
#include "platform/ansi/Ansi.h"

#include <ctime>

namespace {

// The ports of a rule: base .. base + 999.
constexpr int PortSpan = 1000;

// "%1;ret=1" with the reply word "RpSendPlan" becomes "RpSendPlan;ret=1".
QString expand(const char *pattern, const QString &replyWord)
{
    return QString::fromLatin1(pattern).replace(QLatin1String("%1"), replyWord);
}

// The connection's remaining bytes are drained for at most this long before it is closed.
int drainTime(const SenderKindEntry &kind)
{
    return kind.readTimeoutMs > 0 ? kind.readTimeoutMs : kind.connectTimeoutMs;
}

}  // namespace

const SenderKindEntry &SenderKindOf(SenderKind kind)
{
    for (const SenderKindEntry &entry : SenderKinds) {
        if (entry.kind == kind)
            return entry;
    }
    // A value without a row gets the first one, PlanOrLog, since a reference must be returned.
    return SenderKinds.front();
}

quint16 BoundPortFor(const BoundPortRule &rule, qint64 tickCount, qint64 taskId)
{
    // Base 9000 with tick count 1234567 gives 9567, and base 8000 with task id 2042 gives 8042.
    // The counts must not be negative, because % keeps the sign and the port would fall below the
    // base.
    switch (rule.from) {
    case BoundPortRule::From::TickCount:
        return quint16(rule.base + tickCount % PortSpan);
    case BoundPortRule::From::TaskId:
        return quint16(rule.base + taskId % PortSpan);
    case BoundPortRule::From::System:
        break;
    }
    return 0;
}

bool ReplyAccepts(const SenderKindEntry &kind, const QString &commandWord, const QString &reply)
{
    const QString word = PeerReplyLine::replyWord(commandWord);
    const ReplyTest &t = kind.accepts;
    // An empty text makes the first operand false and skips its test, so every non-empty text must
    // pass. The comparisons are case-sensitive, which keeps "ret=" and "Ret=" apart.
    if (*t.begins && !reply.startsWith(expand(t.begins, word)))
        return false;
    if (*t.holds && !reply.contains(expand(t.holds, word)))
        return false;
    if (*t.notBegins && reply.startsWith(expand(t.notBegins, word)))
        return false;
    if (*t.notHolds && reply.contains(expand(t.notHolds, word)))
        return false;
    return true;
}

bool ReplyEndsAnswer(const SenderKindEntry &kind, const QString &commandWord, const QString &reply)
{
    // Only ResourceSearch has a text here, so the other kinds never report an end.
    return *kind.endsAnswer && reply.contains(expand(kind.endsAnswer, PeerReplyLine::replyWord(commandWord)));
}

qint64 TickCount()
{
    // CLOCK_BOOTTIME also counts time spent suspended; 2 s and 500000000 ns give 2500.
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The port is computed from kind_, so kind_ must stay declared before boundPort_.
PeerSender::PeerSender(SenderKind kind, qint64 taskId)
    : kind_(SenderKindOf(kind)), boundPort_(BoundPortFor(kind_.boundPort, TickCount(), taskId))
{
    if (boundPort_ != 0)
        client_.setLocalPort(boundPort_, {kind_.boundPort.base, quint16(kind_.boundPort.base + PortSpan - 1)});
}

PeerSender::~PeerSender()
{
    disconnect();
}

bool PeerSender::connect(const QString &ip, QString *error)
{
    // A per-address port function takes precedence over the fixed port.
    return client_.connect(ip, portFor_ ? portFor_(ip) : peerPort_, kind_.connectTimeoutMs, error);
}

bool PeerSender::writeLine(const QString &line)
{
    const qsizetype p = line.indexOf(QLatin1Char(';'));
    commandWord_ = p < 0 ? line : line.left(p);
    // The local shared pointer keeps the connection object alive during the write, even if another
    // thread disconnects.
    const auto connection = client_.connection();
    return connection && connection->writeLine(ansi::encode(line));
}

net::TcpConnection::LineResult PeerSender::readReply(QString &reply)
{
    reply.clear();
    const auto connection = client_.connection();
    if (!connection)
        return net::TcpConnection::LineResult::Ended;
    QByteArray line;
    const auto result = connection->readLine(line, kind_.replyTimeoutMs);
    reply = ansi::decode(line);
    return result;
}

// A failed write returns the same empty text as a time-out; a caller that must tell them apart
// uses writeLine and readReply.
QString PeerSender::request(const QString &line)
{
    QString reply;
    if (writeLine(line))
        readReply(reply);
    return reply;
}

bool PeerSender::writeBody(const QByteArray &body)
{
    const auto connection = client_.connection();
    return connection && connection->write(body);
}

void PeerSender::disconnect()
{
    client_.disconnect(drainTime(kind_));
}

bool PeerSender::finishDelivery(int waitMs)
{
    bool inOrder = false;
    if (const auto connection = client_.connection())
        inOrder = connection->finish(waitMs);
    // The waiting was done by finish, so no drain time is given here.
    client_.disconnect(0);
    return inOrder;
}

SendRun SendToEach(PeerSender &sender, const QStringList &recipients, const SendSteps &steps)
{
    SendRun run;
    for (qsizetype i = 0; i < recipients.size(); ++i) {
        const QString &ip = recipients[i];
        if (AppClosing) {
            // The current recipient has not been tried and is included: stopping at index 1 of A,
            // B, C leaves B and C.
            run.notTried = recipients.mid(i);
            break;
        }
        if (!sender.connect(ip)) {
            run.missed.append(ip);
            if (steps.unreachable)
                steps.unreachable(ip);
            continue;
        }
        bool goOn = true;
        // Without a reply time-out the connect itself is the success, and the accepted step gets
        // an empty reply.
        if (sender.kind().replyTimeoutMs == 0) {
            goOn = !steps.accepted || steps.accepted(sender, ip, QString());
        } else {
            const QString reply = sender.request(steps.line ? steps.line(ip) : QString());
            // The caller's test, when set, replaces the kind's. A missing accepted or refused step
            // lets the run go on.
            if (steps.accepts ? steps.accepts(reply) : sender.accepts(reply))
                goOn = !steps.accepted || steps.accepted(sender, ip, reply);
            else
                goOn = !steps.refused || steps.refused(ip, reply);
        }
        // Closing comes before the stop test, so a step that ends the run does not leave its
        // connection open.
        sender.disconnect();
        if (!goOn) {
            // This recipient has had its exchange, so the rest starts one further on: stopping at
            // index 1 of A, B, C leaves only C.
            run.notTried = recipients.mid(i + 1);
            break;
        }
    }
    return run;
}
