#pragma once
// The one workflow engine of every company record type: the send run over a type's pending rows,
// the row sender with its exchange per recipient, the receiver of the type's command, the
// attachment trailer on both sides, and the starters with their one-run-per-type guard.
//
// Everything a run needs from its surroundings comes through a RecordContext, so that tests run
// two engines (two workstations, two database files) in one process; the program's context is
// built from the process globals.

#include "client/records/RecordType.h"

#include <QString>

#include <functional>

class PeerThread;
namespace db {
class Connection;
class Query;
}  // namespace db

namespace records {

struct RecordContext {
    db::Connection *connection = nullptr;
    QString identity;    // SignerIdentity, or PeerLabel for plans and logs
    QString department;  // CurrentDepartment
    QString userName;    // CurrentUserName
    QString localIP;
    QString savePath;  // folder asked for received attachments (ReceiveFolder picks the one used)
    // Status panel 1 of the main window (any thread).
    std::function<void(const QString &)> status;
    // ShowNotification(kind, who) (any thread).
    std::function<void(NotificationKind kind, const QString &who)> notify;
    // After a send run or an arrival changed the type's table: the reopen of its grids and its
    // queue counter. The program's context runs the type's own; empty ones run nothing.
    std::function<void(const RecordType &type)> reopen;
    std::function<void(const RecordType &type)> count;
    // Reopen and counters run on the GUI thread (the engine hands them there).
    bool runHooksOnGuiThread = true;
    // The recipients' command port (9235, or a test's own per address).
    std::function<quint16(const QString &ip)> peerPort;
};

// The refusal rule of records about a member of staff: the received department and name are the
// receiving workstation's own user, who does not receive what is written about them.
bool NamesLocalUser(const FieldValues &fields, const RecordContext &context);

// The program's context from the globals and the data module.
RecordContext ProgramContext();
// Tests may replace the program's context.
void SetContextProvider(std::function<RecordContext()> provider);
RecordContext CurrentContext();

// One run of the type's sender over its pending rows (the body of every send thread).
void RunSend(const RecordType &type, const RecordContext &context);

// The row sender: delivers the query's current row to each address of its `sendto` and rewrites
// `sendto` and `sendstate`. The row is read again first; a row that another run is delivering, or
// that is no longer pending, is left alone. What it sends is PlanSend's, what becomes of an
// address that did not take it JudgeMiss's.
void SendRow(const RecordType &type, const RecordContext &context, const db::Query &row);

// What the row sender does with a pending row, decided from the row and the workstation alone.
struct SendPlan {
    enum class Kind {
        Nothing,      // nothing to send for this state or row: no address is kept ("已发送")
        Application,  // the application line, then the body and the attachment
        Signature,    // the signature line ("审批"); its answer is not examined
        Own,          // the type's own exchange for the row's send state
    };
    Kind kind = Kind::Nothing;
    // The addresses of `sendto` the run goes to, in order.
    QStringList recipients;
    // The type's own application action for the row's send state; null for "发送".
    const ApplicationAction *action = nullptr;
    std::optional<OwnExchange> own;
    // The row gets a MsgID once the first recipient is reached.
    bool msgIdAtFirstConnect = false;
};
SendPlan PlanSend(const RecordType &type, const FieldValues &row, const RecordContext &context);

// What becomes of an address whose exchange did not end in an acceptance.
enum class Miss {
    Final,     // the address is dropped
    Retry,     // the address is kept for the next run
    RowStays,  // the run stops and the whole row stays as it was (plans and logs)
};
struct MissOutcome {
    Miss miss = Miss::Final;
    QString status;  // written after the time of day; empty: nothing
};
// A reply that is not an acceptance: `reply` as it came (empty when none did), `broken` when the
// connection broke without one.
MissOutcome JudgeMiss(const RecordType &type, const SendPlan &plan, const QString &reply, bool broken);

// Starts a send thread of the type: for guarded types only when none of that type is running.
// Returns at once; false when a run of the type was already going.
bool StartSend(const RecordType &type);
// True while a guarded type's run goes on (for tests and the queue viewer).
bool SendRunning(const RecordType &type);
// The number of send threads running now, of every type (tests).
int RunningSendThreads();
// Waits at most `timeoutMs` for every running send thread to end (shutdown, tests).
bool WaitForSendThreads(int timeoutMs);

// The receiver of the type's command on a connection thread (the dispatcher hands it the line).
void Receive(const RecordType &type, PeerThread &thread, const QString &line, const RecordContext &context);
// The context's reopen and counter for the type, on the GUI thread when the context says so.
void RunHooks(const RecordType &type, const RecordContext &context);
// Makes the type's command word live in the program's dispatch table.
void RegisterReceiver(const RecordType &type);

// The refusal rule of the types whose receiver refuses a record that names the receiver's own
// address as its sender's.
bool FromOwnAddress(const FieldValues &fields, const RecordContext &context);

// What queuing a row does.
enum class QueueAction {
    Send,             // "Send to" / "Submit": the row goes to the recipients ("待发送")
    RequestApproval,  // "Request approval": the recipients become its approvers ("待审批")
};
// Where a row is queued from: the dialog over the row being edited, or a page's grid.
enum class QueueOrigin { Dialog, Page };

struct QueueRequest {
    QStringList recipients;  // the addresses
    QString checker;         // the approvers, for RequestApproval
    QueueAction action = QueueAction::Send;
    QueueOrigin origin = QueueOrigin::Dialog;
};

// Sets up the row being edited or inserted for the send run: `sendto` the recipients and
// `sendstate` the action's state; a request for approval also writes the approvers into
// `checker` and its display state ("Request approval" from a dialog, "待审批" from a page); a
// page's "Send to" writes the type's `forwardState` when it has one. The MsgID follows the type's
// policy for the action and origin. The caller posts the row and starts the send run.
void QueueRow(const RecordType &type, db::Query &row, const QueueRequest &request);

// Signing in a dialog, on the row being edited: `checked` gains the identity once, the display
// state becomes "Signed", `sendto` the row's reply address and `sendstate` "待通过".
void SignRow(const RecordType &type, db::Query &row, const QString &identity);

// A received attachment's name reduced to something that may be saved: the last path component
// after decoding, or empty when nothing usable remains ("", ".", "..", control characters).
QString SafeAttachmentName(const QString &name);
// Creates a new file for a received attachment inside `folder`: `name`, or tick count, "-" and
// the name when that exists. Never follows a link, never executable. Empty path on failure.
QString SaveAttachment(const QString &folder, const QString &name, const QByteArray &bytes);

}  // namespace records
