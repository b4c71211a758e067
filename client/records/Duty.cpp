/*
 * Keeps attendance rows in T_duty on both ends of an exchange. CheckIn and CheckOut queue a stamp
 * by writing a pending word into `sendstate`; dutyExchange turns that word into a line for the
 * attendance server. There ReceiveDuty sorts lines by their action word, and stampDay sets time
 * and state by the server's clock, not the sender's. The reply carries these values back into the
 * workstation's row. A check in has to come first, because a check out needs today's row to exist.
 */
#include "client/records/Duty.h"

#include "client/core/TDataM.h"
#include "client/exchange/Counters.h"
#include "client/core/Globals.h"
#include "client/core/Helpers.h"
#include "client/core/StaffDirectory.h"
#include "client/exchange/PeerDispatch.h"
#include "client/exchange/PeerWire.h"
#include "client/records/Approval.h"
#include "client/records/LineCodec.h"
#include "client/records/RecordEngine.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"

namespace records {
namespace {

// These three words go over the wire and are compared whole by the receiver, so changing one cuts
// off workstations that still use the old text. The three pending words below stay in the local
// `sendstate` column.
const QString ActionCheckIn = QStringLiteral("签入");
const QString ActionCheckOut = QStringLiteral("签出");
const QString ActionConfirm = QStringLiteral("确认正常");
const QString PendingCheckIn = QStringLiteral("待签入");
const QString PendingCheckOut = QStringLiteral("待签出");
const QString PendingConfirm = QStringLiteral("待确认");
// Stands for a time or state that no clock has stamped yet; stampDay relies on it to tell a merely
// queued row from a finished check in.
const QString NotStamped = QStringLiteral("--");
const QString Late = QStringLiteral("Late");

// The time of day in whole seconds: 09:00:00.4 is 09:00:00.
QTime wholeSeconds(const QTime &time)
{
    return QTime(time.hour(), time.minute(), time.second());
}

// Today's row of the employee; the date column holds the day's fixed-width text exactly.
bool openToday(db::Query &q, const QString &name, const QString &department, const QString &today)
{
    // With several rows for one day, the lowest id comes first and is the one the callers work on.
    // Finding no row still counts as success; callers ask IsEmpty() for that.
    q.setSQL(QStringLiteral("select * from T_duty where name=:n and department=:d and [date]=:t order by id"));
    q.bind(QStringLiteral("n"), name);
    q.bind(QStringLiteral("d"), department);
    q.bind(QStringLiteral("t"), today);
    return q.Open();
}

// A check in or out speaks only for the sender's own day, and only for a colleague this
// workstation knows (or its own user).
bool ownDayOfKnownColleague(const QString &identity, const QString &department, const QString &name,
                            const RecordContext &context)
{
    // The identity has to spell out the same person as the two separate fields: "(Sales)Li" passes
    // only with department "Sales" and name "Li".
    if (identity != QLatin1Char('(') + department + QLatin1Char(')') + name || name.isEmpty())
        return false;
    // Answered before the staff list is read, so this workstation's own user passes even when that
    // list lacks them or cannot be read.
    if (name == context.userName && department == context.department)
        return true;
    QList<StaffMember> staff;
    if (!ReadStaff(*context.connection, &staff))
        return false;
    for (const StaffMember &m : staff) {
        if (m.name == name && m.department == department)
            return true;
    }
    return false;
}

// "签入" and "签出": the reply, or nothing when the exchange ends without one.
std::optional<QString> stampDay(const QString &action, const QString &identity, QString rest,
                                const RecordContext &context, const DutySettings &settings)
{
    const QString refused = DutyType().refuseReply();
    // The cuts must follow the order in which dutyExchange writes the line: department, name,
    // MsgID. `rest` is a copy, so the caller's text stays whole.
    const QString department = CutField(rest);
    const QString name = CutField(rest);
    const QString msgid = CutField(rest);
    // The clock is read once, so date, time and state cannot disagree around midnight or the
    // limit.
    const QDateTime now = settings.now();
    const QString timeText = locale_fmt::TimeToStr(wholeSeconds(now.time()));
    const QString today = locale_fmt::DateToStr(now.date());
    const bool checkIn = action == ActionCheckIn;
    if (checkIn && context.status)
        context.status(timeText + QLatin1Char(' ') + identity + QStringLiteral(" Check in"));
    if (!ownDayOfKnownColleague(identity, department, name, context))
        return refused;
    // A limit that cannot be parsed ends the exchange without a reply. That differs from a
    // refusal, which tells the sender that the request itself was turned down.
    const auto limit = locale_fmt::StrToTime(checkIn ? settings.inTime : settings.outTime);
    if (!limit)
        return std::nullopt;

    db::Transaction transaction(*context.connection);
    if (!transaction.ok())
        return std::nullopt;
    db::Query q(*context.connection);
    if (!openToday(q, name, department, today))
        return std::nullopt;
    QString state;
    if (checkIn) {
        // A row whose state is still "--" was only queued, as happens when the server's own user
        // checks in, and is filled in below instead of getting a twin. Any other state means the
        // day is already stamped.
        if (!q.IsEmpty() && q.asText(QStringLiteral("state")) != NotStamped)
            return refused;
        if (q.IsEmpty())
            q.Append();
        else
            q.Edit();
        state = CheckInState(now.time(), *limit);
        q.setValue(QStringLiteral("date"), today);
        q.setValue(QStringLiteral("name"), name);
        q.setValue(QStringLiteral("department"), department);
        q.setValue(QStringLiteral("intime"), timeText);
        q.setValue(QStringLiteral("outtime"), NotStamped);
        q.setValue(QStringLiteral("state"), state);
        q.setValue(QStringLiteral("MsgID"), msgid);
    } else {
        if (q.IsEmpty())
            return refused;
        q.Edit();
        // The old state is read before it is overwritten, since the result depends on whether the
        // check in was late.
        state = CheckOutState(q.asText(QStringLiteral("state")), now.time(), *limit);
        q.setValue(QStringLiteral("outtime"), timeText);
        q.setValue(QStringLiteral("state"), state);
    }
    // The positive reply is built only after the commit, so a sender is not told of a stamp that
    // failed to be stored.
    if (!q.Post() || !transaction.commit())
        return std::nullopt;
    // A check in answers with date, time and state after the head, a check out with time and
    // state. takeReplyFields reads them by position, so this order and the column lists in
    // dutyExchange must change together.
    const QString head = PeerReplyLine::make(DutyType().command, 1) + QLatin1Char(';');
    return checkIn ? head + today + QLatin1Char(';') + timeText + QLatin1Char(';') + state
                   : head + timeText + QLatin1Char(';') + state;
}

// "确认正常": the server's confirmation of a record as "Normal".
void confirmNormal(PeerThread &thread, const QString &identity, QString rest, const RecordContext &context,
                   const DutySettings &settings)
{
    const QString name = CutField(rest);
    const QString msgid = CutField(rest);
    // An empty server setting matches no peer, so without a configured server no confirmation is
    // stored.
    const bool fromServer = !settings.server.isEmpty() && thread.connection().peerAddress() == settings.server;
    if (fromServer) {
        db::Query q(*context.connection, QStringLiteral("select * from T_duty where name=:n and MsgID=:m"));
        q.bind(QStringLiteral("n"), name);
        q.bind(QStringLiteral("m"), msgid);
        if (q.Open() && !q.IsEmpty()) {
            q.Edit();
            q.setValue(QStringLiteral("state"), QStringLiteral("Normal"));
            q.Post();
        }
    }
    // The accept line goes out whether or not a row was changed; only the notification depends on
    // the sender being the server.
    thread.writeLine(DutyType().acceptReply());
    if (fromServer && context.notify)
        context.notify(*DutyType().notificationKind, identity);
}

// Writes the fields a positive reply carries into the row; a field the reply lacks (or leaves
// empty) keeps the stored value.
void takeReplyFields(const RecordContext &context, qint64 id, const QString &reply, const QStringList &columns)
{
    const QStringList fields = reply.split(QLatin1Char(';'));
    db::Query q(*context.connection, QStringLiteral("select * from T_duty where id=:id"));
    q.bind(QStringLiteral("id"), id);
    // The row may have been deleted while the exchange was running; the reply is then dropped.
    if (!q.Open() || q.IsEmpty())
        return;
    q.Edit();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Positions 0 and 1 belong to the reply's head, so values start at 2. For a check out,
        // `outtime` comes from position 2 and `state` from 3.
        const qsizetype at = i + 2;
        if (at < fields.size() && !fields[at].isEmpty())
            q.setValue(columns[i], fields[at]);
    }
    q.Post();
}

// Builds the line and the reply handling for the pending words that are special to attendance. Any
// other `sendstate`, such as one waiting for approval, yields nothing; those legs are described by
// the type's `applicationActions`.
std::optional<OwnExchange> dutyExchange(const FieldValues &row, const RecordContext &context)
{
    const QString sendstate = row.value(QStringLiteral("sendstate"));
    const QString head = DutyType().command + QLatin1Char(';') + LineValue(context.identity) + QLatin1Char(';');
    const qint64 id = row.value(QStringLiteral("id")).toLongLong();
    const QString positive = PeerReplyLine::make(DutyType().command, 1);
    OwnExchange exchange;
    if (sendstate == PendingCheckIn || sendstate == PendingCheckOut) {
        const bool checkIn = sendstate == PendingCheckIn;
        exchange.line = head + (checkIn ? ActionCheckIn : ActionCheckOut) + QLatin1Char(';')
                        + LineValue(context.department) + QLatin1Char(';') + LineValue(context.userName)
                        + QLatin1Char(';') + LineValue(row.value(QStringLiteral("MsgID")));
        exchange.accepts = positive;
        const QStringList columns = checkIn ? QStringList{QStringLiteral("date"), QStringLiteral("intime"),
                                                          QStringLiteral("state")}
                                            : QStringList{QStringLiteral("outtime"), QStringLiteral("state")};
        // Runs after this function has returned, so context, id and columns are captured by copy.
        // The connection the context points to must still be alive by then.
        exchange.accepted = [context, id, columns](const QString &reply) {
            takeReplyFields(context, id, reply, columns);
        };
        exchange.acceptedText = checkIn ? QStringLiteral(" Check in successfully!")
                                        : QStringLiteral(" Check out successfully!");
        exchange.refusedText = checkIn ? QStringLiteral(" Repeat check in was refused!")
                                       : QStringLiteral(" You do not have a check in, check out was denied!");
        return exchange;
    }
    if (sendstate == PendingConfirm) {
        // Name and MsgID come from the row, not from the context: the server confirms another
        // person's day, and confirmNormal looks up the row by exactly these two.
        exchange.line = head + ActionConfirm + QLatin1Char(';') + LineValue(row.value(QStringLiteral("name")))
                        + QLatin1Char(';') + LineValue(row.value(QStringLiteral("MsgID")));
        return exchange;
    }
    return std::nullopt;
}

}  // namespace

RecordType &DutyType()
{
    // The handlers are only stored here, not called. They use DutyType() themselves, and calling
    // one during this initialisation would enter it a second time.
    static RecordType type = [] {
        RecordType t;
        t.table = QStringLiteral("T_duty");
        t.command = QStringLiteral("SendDutyCMD");
        t.pendingCondition = AnyPendingCondition();
        t.notOnlineText = QStringLiteral("Unable to connect server!");
        using K = LineField::Kind;
        // This layout serves the approval legs; check in, check out and confirmation build their
        // own shorter lines in dutyExchange.
        t.fields = {
            {K::Column, QStringLiteral("department")},
            {K::Column, QStringLiteral("name")},
            {K::Column, QStringLiteral("date")},
            {K::List, QStringLiteral("checked")},
            {K::List, QStringLiteral("checker")},
            {K::Column, QStringLiteral("MsgID")},
            {K::LocalIP, {}},
            {K::Length, QStringLiteral("reason")},
        };
        t.signKey = {QStringLiteral("name"), QStringLiteral("MsgID")};
        t.receiverKey = {QStringLiteral("name"), QStringLiteral("MsgID")};
        t.applicantNameColumn = QStringLiteral("name");
        t.applicantDepartmentColumn = QStringLiteral("department");
        t.bodyRead = BodyRead::UntilClose;
        t.applicationActions = {
            {StatePendingApproval, QStringLiteral("请求审批"), QStringLiteral("Request approval"), QString(),
             QStringLiteral(" Approval of refusal!")},
            {QStringLiteral("待提交"), QStringLiteral("提交"), QStringLiteral("Signed"),
             QStringLiteral(" Submit successfully!"), QStringLiteral(" Submit Failed!")},
        };
        t.acceptCode = QStringLiteral("3");
        t.ownExchange = dutyExchange;
        t.ownReceiver = ::HandleSendDutyCMD;
        t.notificationKind = NotificationKind::Attendance;
        t.dataSets = {&TDataM::TDutyQuery};
        t.counter = &counterTable(Counter::Duty);
        t.queue = QueuePage{QStringLiteral("Attendance"),
                            QStringLiteral("department,name,[date],sendto,sendstate"),
                            {{QStringLiteral("date"), QStringLiteral("Date")}, DepartmentColumn, NameColumn, SendToColumn}};
        return t;
    }();
    return type;
}

// Copies the configured values at the time of the call. `now` is not set here and keeps the
// default that DutySettings gives it.
DutySettings ProgramDutySettings()
{
    DutySettings settings;
    settings.inTime = ConfigDutyInTime;
    settings.outTime = ConfigDutyOutTime;
    settings.server = ConfigDutyServer;
    return settings;
}

// Arriving exactly on the limit is on time. With a limit of 09:00:00, 09:00:00.9 still gives
// "Check in" and 09:00:01 gives "Late".
QString CheckInState(const QTime &time, const QTime &inTime)
{
    return wholeSeconds(time) > wholeSeconds(inTime) ? Late : QStringLiteral("Check in");
}

// A check out may be repeated, and a later one can mend an early one. With a limit of 17:00:00,
// "Check in" at 16:59:59 becomes "Leave early", and a second check out at 17:00:00 makes that
// "Normal". A late arrival is never lost: "Late" becomes "Late and leave early" before the limit
// and returns to "Late" from the limit on.
QString CheckOutState(const QString &state, const QTime &time, const QTime &outTime)
{
    const bool lateIn = state == Late || state == QStringLiteral("Late and leave early");
    if (wholeSeconds(time) >= wholeSeconds(outTime))
        return lateIn ? Late : QStringLiteral("Normal");
    if (state == QStringLiteral("Check in"))
        return QStringLiteral("Leave early");
    if (state == Late)
        return QStringLiteral("Late and leave early");
    // States that already include leaving early, and those not handled above such as "Normal",
    // stay as they are.
    return state;
}

void ReceiveDuty(PeerThread &thread, const QString &line, const RecordContext &context, const DutySettings &settings)
{
    if (!context.connection)
        return;
    QString rest = line;
    CutField(rest);  // the command word
    const QString identity = CutField(rest);
    const QString action = CutField(rest);
    if (action == ActionCheckIn || action == ActionCheckOut) {
        const auto reply = stampDay(action, identity, rest, context, settings);
        // No value means that storing or a setting failed: the exchange ends unanswered and the
        // hooks do not run.
        if (!reply)
            return;
        thread.writeLine(*reply);
        // A refusal changed no row, so there is nothing for the hooks to show.
        if (*reply != DutyType().refuseReply())
            RunHooks(DutyType(), context);
        return;
    }
    if (action == ActionConfirm) {
        confirmNormal(thread, identity, rest, context, settings);
        RunHooks(DutyType(), context);
        return;
    }
    // The approval legs: "请求审批", "提交" and "审批".
    if (action == ActionSign || DutyType().isApplicationAction(action)) {
        // Gets the untouched `line`, not `rest`, from which the leading fields have already been
        // cut.
        Receive(DutyType(), thread, line, context);
        return;
    }
    // Any other action: no answer and nothing stored, but the page is reopened all the same.
    RunHooks(DutyType(), context);
}

DutyResult CheckIn(const RecordContext &context, const DutySettings &settings)
{
    const QString today = locale_fmt::DateToStr(settings.now().date());
    db::Query q(*context.connection);
    if (!openToday(q, context.userName, context.department, today))
        return DutyResult::Failed;
    // Any row for today blocks a second check in, even one still waiting to be sent.
    if (!q.IsEmpty())
        return DutyResult::Repeated;
    q.Append();
    q.setValue(QStringLiteral("date"), today);
    q.setValue(QStringLiteral("name"), context.userName);
    q.setValue(QStringLiteral("department"), context.department);
    // The local clock leaves no time in the row; the "--" marks stand until the server's reply
    // replaces them.
    for (const char *column : {"intime", "outtime", "state"})
        q.setValue(QString::fromLatin1(column), NotStamped);
    q.setValue(QStringLiteral("sendstate"), PendingCheckIn);
    q.setValue(QStringLiteral("sendto"), settings.server);
    // The same MsgID goes out with the check in and, later, with the check out of this row.
    q.setValue(QStringLiteral("MsgID"), NewMsgID());
    return q.Post() ? DutyResult::Queued : DutyResult::Failed;
}

DutyResult CheckOut(const RecordContext &context, const DutySettings &settings)
{
    const QDateTime now = settings.now();
    db::Query q(*context.connection);
    if (!openToday(q, context.userName, context.department, locale_fmt::DateToStr(now.date())))
        return DutyResult::Failed;
    if (q.IsEmpty())
        return DutyResult::NoCheckIn;
    // The check out is only queued here, and `outtime` and `state` keep their old values until the
    // server has answered.
    if (settings.server != context.localIP) {
        q.Edit();
        q.setValue(QStringLiteral("sendstate"), PendingCheckOut);
        q.setValue(QStringLiteral("sendto"), settings.server);
        return q.Post() ? DutyResult::Queued : DutyResult::Failed;
    }
    // This workstation is the attendance server: its own clock and rule, no exchange.
    const auto limit = locale_fmt::StrToTime(settings.outTime);
    // Checked before the row is edited, so a limit that cannot be parsed changes nothing.
    if (!limit)
        return DutyResult::Failed;
    q.Edit();
    q.setValue(QStringLiteral("outtime"), locale_fmt::TimeToStr(wholeSeconds(now.time())));
    q.setValue(QStringLiteral("state"), CheckOutState(q.asText(QStringLiteral("state")), now.time(), *limit));
    return q.Post() ? DutyResult::StampedLocally : DutyResult::Failed;
}

}  // namespace records

bool StartSendTDutyThread()
{
    return records::StartSend(records::DutyType());
}

void ReopenTDutyQuery()
{
    records::DutyType().reopen();
}

// The entry point for lines from other workstations, stored in the descriptor as `ownReceiver`.
// Context and settings are fetched anew for each line, so ReceiveDuty itself depends only on what
// it is given.
void HandleSendDutyCMD(PeerThread &AThread, const QString &Line)
{
    records::ReceiveDuty(AThread, Line, records::CurrentContext(), records::ProgramDutySettings());
}
