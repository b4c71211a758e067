#include "client/records/RecordEngine.h"

#include "client/core/Globals.h"
#include "client/core/Helpers.h"
#include "client/core/ReceiveFolder.h"
#include "client/core/TDataM.h"
#include "client/exchange/PeerDispatch.h"
#include "client/exchange/PeerSender.h"
#include "client/exchange/PeerWire.h"
#include "client/records/Approval.h"
#include "client/records/LineCodec.h"
#include "platform/ansi/Ansi.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/net/ReceivedFile.h"
#include "platform/thread/GuiThread.h"
#include "platform/thread/WorkerGroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <atomic>
#include <cmath>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace records {
namespace {

constexpr int TrailerWaitMs = 5000;
// How long a sender waits, after the body, for the receiver to close in order: the receiver
// closes once it has stored the record, which may take as long as a writer waits for the
// database's write lock, and a little more.
constexpr int StoredWaitMs = db::BusyTimeoutMs + 5000;
// The largest attachment a receiver takes: the largest size a file transfer carries.
constexpr qint64 MaxAttachmentBytes = 2147483647;

std::mutex providerMutex;
std::function<RecordContext()> provider;

// How long the data module waits, before it goes, for send threads that are still running: a
// row that is under way when the close begins ends after its connect, its reply and the
// receiver's store.
constexpr std::chrono::seconds SendCloseWait{30};

// The send threads. Made once and never destroyed: a run still going after the close's wait
// ends with the process.
workers::Group &sendThreads()
{
    static workers::Group &group = workers::Group::forProcess();
    return group;
}

// The guarded types whose run is going.
std::mutex runningMutex;
std::set<QString> runningTypes;
// Guarded types started again while their run was going: the run goes over the table once more.
std::set<QString> rerunTypes;

void runHooks(const RecordType &type, const RecordContext &context, bool withReopen = true)
{
    auto hooks = [&type, reopen = withReopen ? context.reopen : nullptr, count = context.count] {
        if (reopen)
            reopen(type);
        if (count)
            count(type);
    };
    if (context.runHooksOnGuiThread)
        gui_thread::post(hooks);
    else
        hooks();
}

void showStatus(const RecordContext &context, const QString &text)
{
    if (context.status)
        context.status(text);
}

FieldValues currentRow(const db::Query &q)
{
    FieldValues row;
    for (const QString &field : q.fieldNames())
        row.set(field, q.asText(field));
    return row;
}

// The status text after the time of day; nothing for an empty text.
void showTimedStatus(const RecordContext &context, const QString &text)
{
    if (!text.isEmpty())
        showStatus(context, locale_fmt::TimeToStr(QTime::currentTime()) + text);
}

// The rows a send run is delivering now. Runs of the plain types overlap (every "Submit" starts
// one); a row claimed by one run is skipped by the others, so no row goes out twice at once.
class RowClaim {
public:
    RowClaim(const QString &table, qint64 id) : key_(table.toLower(), id)
    {
        std::lock_guard lock(mutex());
        owned_ = rows().insert(key_).second;
    }
    ~RowClaim()
    {
        if (!owned_)
            return;
        std::lock_guard lock(mutex());
        rows().erase(key_);
    }
    RowClaim(const RowClaim &) = delete;
    RowClaim &operator=(const RowClaim &) = delete;
    bool owned() const { return owned_; }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::set<std::pair<QString, qint64>> &rows()
    {
        static std::set<std::pair<QString, qint64>> r;
        return r;
    }
    std::pair<QString, qint64> key_;
    bool owned_ = false;
};

// The row as it is now, when it still is one the run takes; another run may have delivered it
// since this run's snapshot was taken.
std::optional<FieldValues> stillPending(const RecordType &type, const RecordContext &context, qint64 id)
{
    db::Query q(*context.connection, QStringLiteral("select * from ") + type.table + QStringLiteral(" where id=:id and (")
                                         + type.pendingCondition + QLatin1Char(')'));
    q.bind(QStringLiteral("id"), id);
    if (!q.Open() || q.IsEmpty())
        return std::nullopt;
    return currentRow(q);
}

bool storeMsgID(const RecordType &type, const RecordContext &context, qint64 id, const QString &msgid)
{
    db::Query q(*context.connection,
                QStringLiteral("update ") + type.table + QStringLiteral(" set MsgID=:m where id=:id"));
    q.bind(QStringLiteral("m"), msgid);
    q.bind(QStringLiteral("id"), id);
    return q.ExecSQL();
}

QStringList longTextBytes(const RecordType &type, const FieldValues &row, QByteArray &body)
{
    QStringList lengths;
    for (const QString &column : type.longTexts()) {
        const QByteArray bytes = ansi::encode(row.value(column));
        body += bytes;
        lengths << QString::number(bytes.size());
    }
    return lengths;
}

// The attachment trailer after the body: "OK;" and the name, then the file's bytes; or "NO".
bool sendTrailer(const RecordType &type, const FieldValues &row, PeerSender &sender)
{
    const auto connection = sender.connection();
    if (!connection)
        return false;
    const QString path = row.value(type.attachmentSendColumn.isEmpty() ? type.attachmentColumn
                                                                       : type.attachmentSendColumn);
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return connection->writeLine("NO");
    const QString name = type.attachmentNameColumn.isEmpty() ? QFileInfo(path).fileName()
                                                             : row.value(type.attachmentNameColumn);
    // The name is a field of the line: a ";" in it would cut it short.
    if (!connection->writeLine(ansi::encode(QStringLiteral("OK;") + LineValue(name))))
        return false;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(FileChunkStream::PieceSize);
        if (piece.isEmpty() || !connection->write(piece))
            return false;
    }
    return true;
}

// The local user's own application (the applicant columns name the local user).
bool isOwnApplication(const RecordType &type, const FieldValues &row, const RecordContext &context)
{
    if (type.applicantNameColumn.isEmpty())
        return false;
    return row.value(type.applicantNameColumn) == context.userName
           && row.value(type.applicantDepartmentColumn) == context.department;
}

// Writes the run's outcome, unless the row changed under the run (a new "Send to" meanwhile).
void finishRow(const RecordType &type, const RecordContext &context, qint64 id, const QString &sendstate,
               const QString &sendto, const QString &newSendto)
{
    db::Transaction transaction(*context.connection);
    if (!transaction.ok())
        return;
    db::Query q(*context.connection, QStringLiteral("select * from ") + type.table + QStringLiteral(" where id=:id"));
    q.bind(QStringLiteral("id"), id);
    if (!q.Open() || q.IsEmpty())
        return;
    if (q.asText(QStringLiteral("sendstate")) != sendstate || q.asText(QStringLiteral("sendto")) != sendto)
        return;
    q.Edit();
    q.setValue(QStringLiteral("sendto"), newSendto);
    if (newSendto.isEmpty())
        q.setValue(QStringLiteral("sendstate"), StateSent);
    else if (type.keepRowOnFailure)
        q.setValue(QStringLiteral("sendstate"), StatePendingSend);
    if (q.Post())
        transaction.commit();
}

}  // namespace

SendPlan PlanSend(const RecordType &type, const FieldValues &row, const RecordContext &context)
{
    SendPlan plan;
    const QString sendstate = row.value(QStringLiteral("sendstate"));
    plan.recipients = row.value(QStringLiteral("sendto")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (type.skipOwnAddress)
        plan.recipients.removeAll(context.localIP);
    plan.own = type.ownExchange ? type.ownExchange(row, context) : std::nullopt;
    if (plan.own) {
        plan.kind = SendPlan::Kind::Own;
        return plan;
    }
    const ApplicationAction *action = type.applicationActionOfState(sendstate);
    const bool signature = type.approval && sendstate == StatePendingSignature;
    const bool application = action
                             || (type.applicationActions.empty()
                                 && (sendstate == StatePendingSend || sendstate == StatePendingApproval))
                             || (!type.approval && IsPendingState(sendstate));
    if (signature)
        plan.kind = SendPlan::Kind::Signature;
    else if (application && (!type.sendsOwnApplicationsOnly || isOwnApplication(type, row, context)))
        plan.kind = SendPlan::Kind::Application;
    else
        return plan;
    plan.action = signature ? nullptr : action;
    plan.msgIdAtFirstConnect = type.msgIdOnFirstConnect && row.value(QStringLiteral("MsgID")).isEmpty();
    return plan;
}

MissOutcome JudgeMiss(const RecordType &type, const SendPlan &plan, const QString &reply, bool broken)
{
    // A receiver answers a signature once it has stored it, whether or not it has the record:
    // without an answer the signature goes again at the next run.
    if (plan.kind == SendPlan::Kind::Signature)
        return {reply.isEmpty() ? Miss::Retry : Miss::Final, {}};
    // The type's own exchanges are answered once the server has stored the stamp: silence is not
    // a refusal, so it is tried again at the next run, like a broken connection.
    if (plan.own)
        return reply.isEmpty() ? MissOutcome{Miss::Retry, {}} : MissOutcome{Miss::Final, plan.own->refusedText};
    // An action of the type's own: a broken connection is tried again at the next run; a refusal
    // or silence is final, with its own text.
    if (plan.action)
        return broken ? MissOutcome{Miss::Retry, {}} : MissOutcome{Miss::Final, plan.action->refusedText};
    if (type.keepRowOnFailure)
        return {Miss::RowStays, broken ? QString() : type.rejectedText};
    if (type.dropOnlyOnRefusal && !reply.startsWith(type.refuseReply()))
        return {Miss::Retry, {}};
    if (broken)
        return {Miss::Retry, {}};
    return {Miss::Final, type.rejectedText};
}

namespace {

// Delivers the row as the plan says, and writes what the run leaves of its addresses.
void deliver(const RecordType &type, const RecordContext &context, qint64 id, FieldValues row, const SendPlan &plan)
{
    const QString sendstate = row.value(QStringLiteral("sendstate"));
    const QString sendto = row.value(QStringLiteral("sendto"));
    const bool signature = plan.kind == SendPlan::Kind::Signature;
    QByteArray body;
    const QStringList lengths = longTextBytes(type, row, body);
    auto buildLine = [&] {
        if (plan.own)
            return plan.own->line;
        return signature ? BuildSignatureLine(type, row, context.identity)
                         : BuildApplicationLine(type, row, context.identity, context.localIP, lengths);
    };
    QString line = buildLine();
    bool needMsgID = plan.msgIdAtFirstConnect;

    PeerSender sender(type.senderKind);
    if (context.peerPort)
        sender.setPeerPortFor(context.peerPort);
    QStringList retry;       // connected, but the exchange broke: tried again at the next run
    bool rowFailed = false;  // plans and logs: the whole row stays as it was

    SendSteps steps;
    steps.line = [&](const QString &) {
        // The record gets its identity once a recipient is reached; every later one (and every
        // later run) sends the same.
        if (needMsgID) {
            needMsgID = false;
            const QString msgid = NewMsgID();
            row.set(QStringLiteral("MsgID"), msgid);
            storeMsgID(type, context, id, msgid);
            line = buildLine();
        }
        return line;
    };
    if (plan.own)
        steps.accepts = [&](const QString &reply) {
            return plan.own->accepts.isEmpty() || reply.startsWith(plan.own->accepts);
        };
    else if (type.acceptCode != QStringLiteral("1"))
        steps.accepts = [&](const QString &reply) { return reply.startsWith(type.acceptReply()); };
    steps.accepted = [&](PeerSender &s, const QString &ip, const QString &reply) {
        if (plan.own) {
            if (plan.own->accepted)
                plan.own->accepted(reply);
            showTimedStatus(context, plan.own->acceptedText);
            return true;
        }
        if (signature)
            return true;
        showTimedStatus(context, type.sendingText);
        bool ok = s.writeBody(body);
        if (ok && !type.attachmentColumn.isEmpty())
            ok = sendTrailer(type, row, s);
        // Delivered only when the receiver closes in order: it does so once the record is
        // stored, and resets the connection when it cannot store it.
        ok = ok && s.finishDelivery(StoredWaitMs);
        if (!ok) {
            retry << ip;
            if (type.keepRowOnFailure) {
                rowFailed = true;
                return false;
            }
            return true;
        }
        if (!type.sentText.isEmpty())
            showTimedStatus(context, type.sentText);
        if (plan.action)
            showTimedStatus(context, plan.action->acceptedText);
        return true;
    };
    steps.refused = [&](const QString &ip, const QString &reply) {
        const auto connection = sender.connection();
        const bool broken = reply.isEmpty() && (!connection || !connection->isUsable());
        const MissOutcome outcome = JudgeMiss(type, plan, reply, broken);
        showTimedStatus(context, outcome.status);
        if (outcome.miss == Miss::Retry)
            retry << ip;
        if (outcome.miss == Miss::RowStays) {
            rowFailed = true;
            return false;
        }
        return true;
    };
    steps.unreachable = [&](const QString &) { showStatus(context, type.notOnlineText); };

    const SendRun run = SendToEach(sender, plan.recipients, steps);
    if (rowFailed)
        return;
    // The addresses the run never came to lead, then those it tried and must try again, in the
    // order they were tried.
    QStringList remaining = run.notTried;
    for (const QString &ip : plan.recipients) {
        if (!run.notTried.contains(ip) && (run.missed.contains(ip) || retry.contains(ip)))
            remaining << ip;
    }
    finishRow(type, context, id, sendstate, sendto, remaining.join(QLatin1Char(';')));
}

}  // namespace

void SendRow(const RecordType &type, const RecordContext &context, const db::Query &q)
{
    const qint64 id = q.asInt(QStringLiteral("id"));
    const RowClaim claim(type.table, id);
    if (!claim.owned())
        return;
    auto fresh = stillPending(type, context, id);
    if (!fresh)
        return;
    const SendPlan plan = PlanSend(type, *fresh, context);
    if (plan.kind == SendPlan::Kind::Nothing) {
        // Nothing to send for this state or this row: no address is kept.
        finishRow(type, context, id, fresh->value(QStringLiteral("sendstate")), fresh->value(QStringLiteral("sendto")),
                  QString());
        return;
    }
    deliver(type, context, id, std::move(*fresh), plan);
}

namespace {

// `head` ("select * from T", "delete from T") over the rows whose key columns hold the values.
void setKeyedStatement(db::Query &q, const QString &head, const QStringList &keys, const FieldValues &fields)
{
    QString sql = head + QStringLiteral(" where 1=1");
    for (qsizetype i = 0; i < keys.size(); ++i)
        sql += QStringLiteral(" and [") + keys[i] + QStringLiteral("]=:k") + QString::number(i);
    q.setSQL(sql);
    for (qsizetype i = 0; i < keys.size(); ++i)
        q.bind(QStringLiteral("k") + QString::number(i), fields.value(keys[i]));
}

// Finds the receiver's copy by the key columns.
bool openByKey(db::Query &q, const RecordType &type, const QStringList &keys, const FieldValues &fields)
{
    setKeyedStatement(q, QStringLiteral("select * from ") + type.table, keys, fields);
    return q.Open();
}

// What became of a record the receiver took in.
enum class Stored { Yes, Declined, Failed };

Stored applySignature(const RecordType &type, const ParsedLine &parsed, const RecordContext &context)
{
    db::Transaction transaction(*context.connection);
    if (!transaction.ok())
        return Stored::Failed;
    db::Query q(*context.connection);
    if (!openByKey(q, type, type.signKey, parsed.fields))
        return Stored::Failed;
    if (q.IsEmpty())
        return Stored::Declined;
    const QString checker = q.asText(QStringLiteral("checker"));
    // Only an approver of the record can sign it.
    if (!IsApprover(checker, parsed.identity))
        return Stored::Declined;
    const QString checked = AddSignature(q.asText(QStringLiteral("checked")), parsed.identity);
    q.Edit();
    q.setValue(QStringLiteral("checked"), checked);
    q.setValue(type.stateColumn, ApprovalRule(checker, checked));
    if (!IsPendingState(q.asText(QStringLiteral("sendstate"))))
        q.setValue(QStringLiteral("sendstate"), StateNew);
    return q.Post() && transaction.commit() ? Stored::Yes : Stored::Failed;
}

Stored storeRecord(const RecordType &type, const ParsedLine &parsed, const QStringList &texts,
                   const QString &attachmentPath, const RecordContext &context)
{
    // The look-up's text and values are made before the writer lock: under it only the
    // statements run.
    db::Query q(*context.connection);
    setKeyedStatement(q, QStringLiteral("select * from ") + type.table, type.receiverKey, parsed.fields);
    db::Transaction transaction(*context.connection);
    if (!transaction.ok() || !q.Open())
        return Stored::Failed;
    bool exists = !q.IsEmpty();
    // The local user's own application: only signatures change it, never an arrival.
    if (exists && isOwnApplication(type, currentRow(q), context))
        return Stored::Declined;
    switch (type.store) {
    case ReceiverStore::Update:
        break;
    case ReceiverStore::Replace: {
        // Only the copy of the same key goes, in the transaction of the insert.
        db::Query remove(*context.connection);
        setKeyedStatement(remove, QStringLiteral("delete from ") + type.table, type.receiverKey, parsed.fields);
        if (!remove.ExecSQL())
            return Stored::Failed;
        exists = false;
        break;
    }
    case ReceiverStore::InsertOnly:
        // A copy that came in on another connection meanwhile keeps its place.
        if (exists)
            return Stored::Declined;
        break;
    }
    if (exists) {
        q.First();
        q.Edit();
    } else {
        q.Append();
    }
    for (const auto &[column, value] : parsed.fields.all()) {
        if (q.hasField(column))
            q.setValue(column, value);
    }
    const QStringList longColumns = type.longTexts();
    for (qsizetype i = 0; i < longColumns.size(); ++i)
        q.setValue(longColumns[i], i < texts.size() ? texts[i] : QString());
    if (!type.attachmentColumn.isEmpty())
        q.setValue(type.attachmentColumn, attachmentPath);
    if (const ApplicationAction *action = type.applicationActionFor(parsed.action))
        q.setValue(type.stateColumn, action->state);
    // An arrival never undoes a delivery this workstation still owes.
    if (type.arrivalMarksNew && (!exists || !IsPendingState(q.asText(QStringLiteral("sendstate")))))
        q.setValue(QStringLiteral("sendstate"), StateNew);
    return q.Post() && transaction.commit() ? Stored::Yes : Stored::Failed;
}

// The receiver resets the connection, so the sender keeps the address and sends the record again
// at its next run; the user learns what did not arrive yet.
void reportStoreFailure(const RecordType &type, const ParsedLine &parsed, const RecordContext &context)
{
    showTimedStatus(context, QStringLiteral(" Receiving failed: ") + type.command + QStringLiteral(" from ")
                                 + parsed.identity + QStringLiteral(" could not be stored!"));
}

// Ends the connection with a reset: what the sender sent is not stored.
void resetConnection(PeerThread &thread)
{
    thread.connection().resetOnClose(true);
    thread.connection().close();
}

bool holdsCopy(const RecordType &type, const ParsedLine &parsed, const RecordContext &context)
{
    db::Query q(*context.connection);
    return openByKey(q, type, type.receiverKey, parsed.fields) && !q.IsEmpty();
}

bool receiveBody(const RecordType &type, PeerThread &thread, const ParsedLine &parsed, QStringList &texts)
{
    if (type.bodyRead == BodyRead::WholeUntilClose) {
        QByteArray body;
        const bool ok = thread.connection().readBody(body, RecordBodyStream::MaxLength,
                                                     net::TcpConnection::BodyEnd::UntilClose);
        texts = QStringList{ansi::decode(body)};
        return ok;
    }
    const QList<qint64> lengths(parsed.lengths.begin(), parsed.lengths.end());
    const auto how = type.bodyRead == BodyRead::Exact ? RecordBodyStream::Read::Exact
                                                      : RecordBodyStream::Read::UntilClose;
    return RecordBodyStream::receive(thread.connection(), how, lengths, texts);
}

// A received attachment written to `folder` piece by piece, never held whole. `read` hands each
// piece to the sink it is given and tells whether every byte came; a file that did not come
// whole, grew beyond the limit, or could not be created, written or named there is never given
// its name, and nothing is returned (`error` says why when the folder refused it).
std::optional<QString> saveStreamed(const QString &folder, const QString &name,
                                    const std::function<bool(const net::TcpConnection::Sink &)> &read,
                                    QString *error = nullptr)
{
    const QString safe = SafeAttachmentName(name);
    std::optional<net::ReceivedFileWriter> file;
    if (!safe.isEmpty()) {
        net::MakePrivateFolder(folder);
        file.emplace(folder, safe);
    }
    qint64 total = 0;
    bool refused = file && !file->isOpen();
    const bool whole = !refused && read([&](const char *bytes, qint64 count) {
        total += count;
        if (total > MaxAttachmentBytes)
            return false;
        // Without a usable name the bytes are read and dropped.
        refused = file && !file->write(bytes, count);
        return !refused;
    });
    QString saved;
    if (whole && file) {
        saved = file->commit();
        refused = saved.isEmpty();
    }
    if (refused && error)
        *error = folder + QLatin1Char('/') + safe + QStringLiteral(": ") + file->errorString();
    if (!whole || refused)
        return std::nullopt;
    return saved;
}

// The attachment trailer: the saved file's path (empty when no file came or its name leaves
// nothing to save), or nothing when the sender broke the file off or the file could not be saved
// (the arrival is then dropped; `error` says why in the second case).
std::optional<QString> receiveTrailer(PeerThread &thread, const RecordContext &context, QString *error)
{
    QString rest = thread.readLine(TrailerWaitMs);
    const auto end = thread.connection().end();
    if (rest.isEmpty() && end != net::TcpConnection::End::None && end != net::TcpConnection::End::PeerClosed)
        return std::nullopt;
    QString first;
    CutField(rest, first);
    if (first != QStringLiteral("OK"))
        return QString();
    QString name;
    CutField(rest, name);
    return saveStreamed(
        ReceiveFolder(context.savePath), name,
        [&thread](const net::TcpConnection::Sink &sink) { return thread.connection().readUntilClose(sink); }, error);
}

}  // namespace

bool NamesLocalUser(const FieldValues &fields, const RecordContext &context)
{
    return fields.value(QStringLiteral("department")) == context.department
           && fields.value(QStringLiteral("name")) == context.userName;
}

RecordContext ProgramContext()
{
    RecordContext context;
    // Read once: the GUI thread clears it at the close.
    TDataM *const data = DataM;
    context.connection = data ? &data->ADOConnection1 : nullptr;
    // Receivers build it on connection threads: from the published identity, taken once.
    const std::shared_ptr<const LocalIdentity> identity = CurrentIdentity();
    context.identity = identity->signerIdentity;
    context.department = identity->department;
    context.userName = identity->userName;
    context.localIP = LocalIP;
    context.savePath = identity->savePath;
    context.reopen = [](const RecordType &type) { type.reopen(); };
    context.count = [](const RecordType &type) { type.count(); };
    return context;
}

void SetContextProvider(std::function<RecordContext()> p)
{
    std::lock_guard lock(providerMutex);
    provider = std::move(p);
}

RecordContext CurrentContext()
{
    std::lock_guard lock(providerMutex);
    return provider ? provider() : ProgramContext();
}

void RunSend(const RecordType &type, const RecordContext &context)
{
    if (context.connection) {
        db::Query q(*context.connection,
                    QStringLiteral("select * from ") + type.table + QStringLiteral(" where ") + type.pendingCondition);
        if (q.Open()) {
            for (q.First(); !q.Eof() && !AppClosing; q.Next()) {
                SendRow(type, context, q);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }
    runHooks(type, context, type.reopenAfterSend);
}

bool StartSend(const RecordType &type)
{
    // The data module does not go while a send thread may still use its connection.
    [[maybe_unused]] static const bool waitedFor = [] {
        TDataM::addBeforeDestroy([] { return WaitForSendThreads(int(SendCloseWait.count() * 1000)); });
        return true;
    }();
    {
        std::lock_guard lock(runningMutex);
        if (AppClosing)
            return false;
        if (type.guarded && !runningTypes.insert(type.table).second) {
            // A row queued while the run goes (after it read its rows) is not left for a later
            // start: the run takes the table once more before it ends.
            rerunTypes.insert(type.table);
            return false;
        }
    }
    const RecordContext context = CurrentContext();
    const bool started = sendThreads().start([&type, context] {
        for (bool again = true; again;) {
            RunSend(type, context);
            std::lock_guard lock(runningMutex);
            again = type.guarded && rerunTypes.erase(type.table) > 0 && !AppClosing;
            if (again)
                continue;
            rerunTypes.erase(type.table);
            if (type.guarded)
                runningTypes.erase(type.table);
        }
    });
    if (!started && type.guarded) {
        std::lock_guard lock(runningMutex);
        runningTypes.erase(type.table);
        rerunTypes.erase(type.table);
    }
    return started;
}

bool SendRunning(const RecordType &type)
{
    std::lock_guard lock(runningMutex);
    return runningTypes.count(type.table) > 0;
}

int RunningSendThreads()
{
    return sendThreads().running();
}

bool WaitForSendThreads(int timeoutMs)
{
    return sendThreads().waitAll(std::chrono::milliseconds(timeoutMs));
}

void Receive(const RecordType &type, PeerThread &thread, const QString &line, const RecordContext &context)
{
    if (!context.connection)
        return;
    ParseError error = ParseError::None;
    auto parsed = ParseRecordLine(type, line, &error);
    if (!parsed) {
        // An unknown action is not answered; a line that cannot be read ends the connection.
        if (error == ParseError::BadLength)
            thread.connection().close();
        return;
    }
    if (parsed->action == ActionSign) {
        const Stored stored = applySignature(type, *parsed, context);
        if (stored == Stored::Failed) {
            // No answer and a reset: the signer sends the signature again.
            resetConnection(thread);
            reportStoreFailure(type, *parsed, context);
            return;
        }
        thread.writeLine(type.acceptReply());
    } else {
        // Numbers are stored in the form they travel in, whichever separator came.
        for (const QString &column : type.numericColumns) {
            const QString v = parsed->fields.value(column);
            if (v.isEmpty())
                continue;
            const std::optional<QString> number = NumberFromLine(v);
            if (!number) {
                thread.connection().close();
                return;
            }
            parsed->fields.set(column, *number);
        }
        if (type.refuse && type.refuse(parsed->fields, context)) {
            thread.writeLine(type.refuseReply());
            return;
        }
        if (!type.arrivalText.isEmpty())
            showTimedStatus(context, QLatin1Char(' ') + parsed->identity + type.arrivalText);
        if (type.store == ReceiverStore::InsertOnly && holdsCopy(type, *parsed, context)) {
            thread.writeLine(type.refuseReply());
            return;
        }
        // From the accepting reply on, any end of the connection but the orderly close after the
        // store is a reset, also when this process dies: the sender keeps the address.
        thread.connection().resetOnClose(true);
        thread.writeLine(type.acceptReply());
        QStringList texts;
        if (!receiveBody(type, thread, *parsed, texts)) {
            resetConnection(thread);
            return;
        }
        QString unsaved;
        const std::optional<QString> attachment = type.attachmentColumn.isEmpty()
                                                      ? QString()
                                                      : receiveTrailer(thread, context, &unsaved);
        if (!unsaved.isEmpty())
            showTimedStatus(context, QLatin1Char(' ') + parsed->identity + QStringLiteral(" ") + type.command
                                         + QStringLiteral(": the file cannot be saved, ") + unsaved);
        if (!attachment) {
            resetConnection(thread);
            return;
        }
        Stored stored = Stored::Failed;
        const bool committed = context.connection->runTogether([&] {
            stored = storeRecord(type, *parsed, texts, *attachment, context);
            return stored != Stored::Failed;
        });
        if (!committed && stored == Stored::Yes)
            stored = Stored::Failed;
        if (stored == Stored::Failed) {
            resetConnection(thread);
            reportStoreFailure(type, *parsed, context);
            return;
        }
        // Stored, or deliberately not (a copy that is kept): the orderly close tells the sender.
        thread.connection().resetOnClose(false);
        if (stored != Stored::Yes)
            return;
    }
    if (context.notify && type.notificationKind)
        context.notify(*type.notificationKind, parsed->identity);
    runHooks(type, context);
}

void RunHooks(const RecordType &type, const RecordContext &context)
{
    runHooks(type, context);
}

void RegisterReceiver(const RecordType &type)
{
    if (type.ownReceiver) {
        PeerCommands().add(type.command.toLatin1(), type.ownReceiver);
        return;
    }
    PeerCommands().add(type.command.toLatin1(), [&type](PeerThread &thread, const QString &line) {
        Receive(type, thread, line, CurrentContext());
    });
}

bool FromOwnAddress(const FieldValues &fields, const RecordContext &context)
{
    // The reply-address column holds the announced sender address, whatever its spelling.
    return fields.value(QStringLiteral("ReplyTo")) == context.localIP;
}

void QueueRow(const RecordType &type, db::Query &row, const QueueRequest &request)
{
    const bool approval = request.action == QueueAction::RequestApproval;
    const bool fromPage = request.origin == QueueOrigin::Page;
    row.setValue(QStringLiteral("sendto"), RecipientList(request.recipients));
    row.setValue(QStringLiteral("sendstate"), approval ? StatePendingApproval : StatePendingSend);
    if (approval) {
        row.setValue(QStringLiteral("checker"), request.checker);
        row.setValue(type.stateColumn, fromPage ? StatePendingApproval : QStringLiteral("Request approval"));
    } else if (fromPage && !type.forwardState.isEmpty()) {
        row.setValue(type.stateColumn, type.forwardState);
    }
    const MsgIdPolicy policy = fromPage ? type.msgIdOnForward : approval ? type.msgIdOnRequest : type.msgIdOnSend;
    if (policy == MsgIdPolicy::Always
        || (policy == MsgIdPolicy::WhenMissing && row.asText(QStringLiteral("MsgID")).isEmpty()))
        row.setValue(QStringLiteral("MsgID"), NewMsgID());
}

void SignRow(const RecordType &type, db::Query &row, const QString &identity)
{
    row.setValue(QStringLiteral("checked"), AddSignature(row.asText(QStringLiteral("checked")), identity));
    row.setValue(type.stateColumn, QStringLiteral("Signed"));
    row.setValue(QStringLiteral("sendto"), row.asText(type.replyToColumn));
    row.setValue(QStringLiteral("sendstate"), StatePendingSignature);
}

QString SafeAttachmentName(const QString &name)
{
    return net::ReceivedFileName(name);
}

QString SaveAttachment(const QString &folder, const QString &name, const QByteArray &bytes)
{
    return saveStreamed(folder, name,
                        [&bytes](const net::TcpConnection::Sink &sink) { return sink(bytes.constData(), bytes.size()); })
        .value_or(QString());
}

}  // namespace records
