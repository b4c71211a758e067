#pragma once
// A company record type as data: which table, which command, which fields travel in which order,
// how a receiver finds its copy and what it writes. The engine runs every record type from its
// descriptor; a record type's own module adds only what is truly its own (its dialog, its page).

#include "client/exchange/Notification.h"
#include "client/exchange/PeerDispatch.h"
#include "client/exchange/PeerSender.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class TDataM;
struct CounterTable;
namespace db {
class Query;
}

namespace records {

// The send states of a row, its `sendstate` column. A row whose state begins with "待" waits
// for a send run; the queue counter counts only StatePendingSend.
inline const QString StatePendingSend = QStringLiteral("待发送");       // to be sent
inline const QString StatePendingApproval = QStringLiteral("待审批");   // to be sent as a request for approval
inline const QString StatePendingSignature = QStringLiteral("待通过");  // a signature to be sent to the applicant
inline const QString StateSent = QStringLiteral("已发送");              // every recipient has it
inline const QString StateNew = QStringLiteral("新");                   // arrived and not opened yet

// Whether a send state is one a send run takes ("待...").
bool IsPendingState(const QString &sendstate);
// Conditions of "select ... where ..." over a table's rows: those exactly "待发送", and every
// pending one ("待...").
QString PendingSendCondition();
QString AnyPendingCondition();

// When queuing a row gives it a new MsgID.
enum class MsgIdPolicy {
    Keep,         // the row keeps what it has
    WhenMissing,  // a row without one gets one (receivers that key on it would otherwise
                  // overwrite one such record with the next)
    Always,       // every time, so that each forward reaches the recipients as a new record
};

// Column values of one row, by column name without regard to case.
class FieldValues {
public:
    QString value(const QString &column) const;
    bool contains(const QString &column) const;
    void set(const QString &column, const QString &value);
    const std::map<QString, QString> &all() const { return values_; }

private:
    std::map<QString, QString> values_;  // keys in lower case
};

// One field of a record line after the command word, the identity and the action word.
struct LineField {
    enum class Kind {
        Column,    // a column's text (";" and line breaks made safe)
        List,      // an approver or signer list (entries joined by "|" on the line)
        LocalIP,   // the sender's own address; the receiver keeps it as the reply address
        Length,    // the byte length of a long text, `column` naming it
        Constant,  // a fixed text, `column` holding it; the receiver reads past it
    };
    Kind kind = Kind::Column;
    QString column;
};

enum class BodyRead {
    UntilClose,  // the body is read to the sender's close and cut by the announced lengths
    Exact,       // exactly the announced number of bytes, then the attachment line if any
    // The whole body up to the sender's close is the one long text, whatever length the line
    // announced; a length that is not a number reads as 0 (work logs).
    WholeUntilClose,
};

// How a receiver stores an arrival against the copy it finds by `receiverKey`.
enum class ReceiverStore {
    Update,      // the copy takes the new values; a new row when there is none
    Replace,     // the copy is deleted and the arrival inserted, in one transaction (work plans)
    InsertOnly,  // a copy already held refuses the arrival with ";ret=0" (work logs)
};

struct RecordContext;

// An application action of a type's own in place of "发送" (attendance: "请求审批", "提交").
struct ApplicationAction {
    QString sendstate;     // the send state whose rows send it ("待审批")
    QString action;        // the action word on the line ("请求审批")
    QString state;         // the display state the receiver writes ("Request approval")
    QString acceptedText;  // sender's status texts after the time of day; empty: none
    QString refusedText;
};

// One exchange of a send state of a type's own (attendance check in, check out, confirm).
struct OwnExchange {
    QString line;
    // A positive reply begins with it; empty: the reply is read and not examined.
    QString accepts;
    // Runs on a positive reply, with its text.
    std::function<void(const QString &reply)> accepted;
    // Sender's status texts after the time of day; empty: none.
    QString acceptedText;
    QString refusedText;
};

struct RecordType;

// A grid column: the field it shows and its title.
struct GridColumn {
    QString field;
    QString title;
};
inline const GridColumn DepartmentColumn{QStringLiteral("department"), QStringLiteral("Department")};
inline const GridColumn NameColumn{QStringLiteral("name"), QStringLiteral("Name")};
inline const GridColumn SendToColumn{QStringLiteral("sendto"), QStringLiteral("Send to")};

// A type's page in the send-queue viewer: its rows still waiting for delivery, with the
// addresses not reached yet.
struct QueuePage {
    QueuePage(QString caption, QString selected, std::vector<GridColumn> columns)
        : caption(std::move(caption)), selected(std::move(selected)), columns(std::move(columns))
    {
    }
    QString caption;   // the tab's caption
    QString selected;  // the columns the page's statement selects
    std::vector<GridColumn> columns;
    // The rows listed, as a condition of "where"; empty: those exactly "待发送".
    QString condition;
    // Types whose queues "Send immediately" pushes after this one's, which have no page of
    // their own (office-supply purchases with the requisitions, evaluations with staff files).
    std::vector<RecordType &(*)()> alsoSends;
};

struct RecordType {
    QString table;    // "T_leave"
    QString command;  // "SendLeave"
    // The rows a send run takes, as the condition of "select * from <table> where ...".
    QString pendingCondition;
    // At most one send thread of this type at a time (the plain plan and log senders have none).
    bool guarded = true;
    // Approval types carry an action word ("发送", "审批") after the identity.
    bool approval = true;

    // The sender kind: local port rule, connect and reply time-outs, success test.
    SenderKind senderKind = SenderKind::Record;
    // Work plans and logs: a refusal or a failed exchange leaves the whole row for the next run.
    bool keepRowOnFailure = false;
    // The sender sends application lines only for rows whose applicant columns name the local
    // user (documents: only the author sends the document); another author's pending row uses
    // up its addresses without sending and becomes "已发送".
    bool sendsOwnApplicationsOnly = false;
    QString notOnlineText = QStringLiteral("The current user is not online!");
    QString rejectedText = QStringLiteral(" Applications were rejected!");
    // Status texts after the time of day around a body's delivery; empty ones are not written.
    QString sendingText;
    QString sentText;
    // A row without a MsgID gets one after the first successful connect (work plans and logs).
    bool msgIdOnFirstConnect = false;
    // Whether the send run ends with the page's reopen callback (the plain types only count).
    bool reopenAfterSend = true;

    // The application line's fields, in order.
    std::vector<LineField> fields;
    // The signature line's key fields, in order (author's name and MsgID for most types).
    QStringList signKey;
    // The columns a receiver finds its copy by, and what it does with it.
    QStringList receiverKey;
    ReceiverStore store = ReceiverStore::Update;
    // Written into the status panel on an arrival, after the time of day, a blank and the
    // sender's identity (" send Work Plan to you"); empty: nothing is written.
    QString arrivalText;
    // Columns whose received values must be numbers (checked before they are stored).
    QStringList numericColumns;
    // Approval types whose name and department fields name the applicant (leave, business trips,
    // ...): a "发送" arrival whose key finds a row of the local user's own is answered as usual
    // but changes nothing, so the applicant's row changes only through its approvers'
    // signatures. Empty: records about a person that someone else writes (wages, staff files).
    QString applicantNameColumn;
    QString applicantDepartmentColumn;
    // Any action word other than "发送" is read as a signature ("审批") whose key fields follow
    // (finance vouchers, wage records); false: an unknown action word is not answered.
    bool anyOtherActionSigns = false;

    BodyRead bodyRead = BodyRead::UntilClose;
    // Column holding the attached file's path; empty when the type has no attachment. The
    // sender names the file on the trailer line by `attachmentNameColumn` when set (else by the
    // file's own name).
    QString attachmentColumn;
    QString attachmentNameColumn;
    // The display-state column ("state" or "status") and the reply address column.
    QString stateColumn = QStringLiteral("state");
    QString replyToColumn = QStringLiteral("Replyto");

    // Application actions of the type's own: the receiver takes them as "发送" and writes their
    // display state; the sender sends them for their send states. Empty: "发送" alone, sent
    // for "待发送" and "待审批", the state as the line carries it.
    std::vector<ApplicationAction> applicationActions;
    // The code of the receiver's acceptance of an application or a signature ("3":
    // "RpSendDuty;ret=3"), which is also what the sender takes as positive.
    QString acceptCode = QStringLiteral("1");
    // Send states with exchanges of the type's own: for the row about to be sent, its exchange
    // with each address, or nullopt to leave the row to the engine's exchanges. Empty: none.
    std::function<std::optional<OwnExchange>(const FieldValues &row, const RecordContext &context)> ownExchange;

    // The receiver of the type's command when it is one of the type's own (attendance); empty:
    // the engine's.
    PeerHandler ownReceiver;
    // What an arrival announces; none: nothing is announced.
    std::optional<NotificationKind> notificationKind;
    // The data module's datasets that show the table, reopened in this order after a send run or
    // an arrival (office supplies: the purchases, then the requisitions).
    std::vector<db::Query TDataM::*> dataSets;
    // The table's queue counter; null for a table without one (purchases, evaluations).
    const CounterTable *counter = nullptr;
    // The type's page in the send-queue viewer; none for a type without one.
    std::optional<QueuePage> queue;

    // Queuing a row (QueueRow): the MsgID it gets from a dialog's "Send to" / "Submit", from a
    // dialog's "Request approval", and from a page's "Send to" or "Request approval" on a row of
    // its grid (a forward of a row that may have gone out before).
    MsgIdPolicy msgIdOnSend = MsgIdPolicy::Keep;
    MsgIdPolicy msgIdOnRequest = MsgIdPolicy::Keep;
    MsgIdPolicy msgIdOnForward = MsgIdPolicy::Keep;
    // The display state a page's "Send to" writes (wage records: "已发放"); empty: left as it is.
    QString forwardState;
    // A receiver's refusal rule over the received fields: true answers ";ret=0" and stores nothing.
    std::function<bool(const FieldValues &, const RecordContext &)> refuse;
    // Whether an arrival is marked unread ("新"); false: `sendstate` is not written (office-supply
    // purchases, which nobody opens as an arrival).
    bool arrivalMarksNew = true;
    // Only the type's refusal reply (";ret=0") drops an address, with the rejection text; silence
    // or any other answer keeps it for the next run.
    bool dropOnlyOnRefusal = false;
    // The sender never sends to its own address: a recipient equal to the local IP is passed
    // over without a connection and is not kept for another run (staff files).
    bool skipOwnAddress = false;
    // The column the sender's trailer takes its file from, when it is not `attachmentColumn`
    // (staff files send the photo; the receiver keeps the saved file in `attach`). Empty: the
    // attachment column on both sides.
    QString attachmentSendColumn;

    // The long texts of the body, in the order of their lengths on the line.
    QStringList longTexts() const;
    // "Rp" + the command word less a trailing "CMD"; the replies add ";ret=" and the code.
    QString replyWord() const;
    QString acceptReply() const;
    QString refuseReply() const;
    // The application action of an action word or of a send state; null when none.
    const ApplicationAction *applicationActionFor(const QString &action) const;
    const ApplicationAction *applicationActionOfState(const QString &sendstate) const;
    // Whether the action word carries an application line.
    bool isApplicationAction(const QString &action) const;

    // The grids of the table show the newest rows (any thread; the work runs on the GUI thread).
    void reopen() const;
    // The table's queue counter runs, if it has one (any thread).
    void count() const;
    // The statement of the type's queue page (with a queue page only).
    QString queueStatement() const;
};

// The common part of the work-plan and work-log types: no approval, no guard (every "Submit"
// starts a run), the rows "待发送", the plan-or-log sender, a refusal or failed exchange leaving
// the row as it was, the identity given at the first connect, and no reopen after a run.
RecordType PlainTeamRecordType(const QString &table, const QString &command);

// The common part of the approval types whose rows name their applicant (leave, business trips,
// expenses and loans, documents): every pending row ("待..."), signatures and arrivals keyed on
// the applicant's name and MsgID, and the applicant-row rule on `name` and `department`.
RecordType ApplicationRecordType(const QString &table, const QString &command);

// The application line ("发送" for approval types) for a row.
QString BuildApplicationLine(const RecordType &type, const FieldValues &row, const QString &identity,
                             const QString &localIP, const QStringList &longTextBytes);
// The signature line ("审批").
QString BuildSignatureLine(const RecordType &type, const FieldValues &row, const QString &identity);

// A received line taken apart.
struct ParsedLine {
    QString identity;
    QString action;               // empty for plain types
    FieldValues fields;           // columns by name; the LocalIP field as the reply-address column
    std::vector<qint64> lengths;  // announced byte counts of the long texts, in order
    qint64 totalLength() const;
};

enum class ParseError { None, UnknownAction, BadLength };

// Parses a whole line of the type's command. An action word other than "发送" and "审批" gives
// UnknownAction; a length that is not ASCII digits (or too large) gives BadLength.
std::optional<ParsedLine> ParseRecordLine(const RecordType &type, const QString &line, ParseError *error = nullptr);

inline const QString ActionSend = QStringLiteral("发送");
inline const QString ActionSign = QStringLiteral("审批");

}  // namespace records
