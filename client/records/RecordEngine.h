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
}

namespace records {

struct RecordContext {
    db::Connection *connection = nullptr;
    QString identity;   // SignerIdentity, or PeerLabel for plans and logs
    QString department; // CurrentDepartment
    QString userName;   // CurrentUserName
    QString localIP;
    QString savePath;   // folder asked for received attachments (ReceiveFolder picks the one used)
    // Status panel 1 of the main window (any thread).
    std::function<void(const QString &)> status;
    // ShowNotification(kind, who) (any thread).
    std::function<void(int kind, const QString &who)> notify;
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
// that is no longer pending, is left alone.
void SendRow(const RecordType &type, const RecordContext &context, const db::Query &row);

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
// The type's reopen callback and counter, on the GUI thread when the context says so.
void RunHooks(const RecordType &type, const RecordContext &context);
// Makes the type's command word live in the program's dispatch table.
void RegisterReceiver(const RecordType &type);

// The refusal rule of the types whose receiver refuses a record that names the receiver's own
// address as its sender's.
bool FromOwnAddress(const FieldValues &fields, const RecordContext &context);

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
