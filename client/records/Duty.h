#pragma once
// Attendance (T_duty, command "SendDutyCMD"): check in and check out stamped by the attendance
// server's clock, and irregular days explained, approved, submitted to the server and there
// confirmed "Normal". The approval legs run on the record engine; the check-in, check-out and
// confirm exchanges are the type's own.

#include "client/records/RecordType.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class PeerThread;

namespace records {

struct RecordContext;

// The type's descriptor.
RecordType &DutyType();

// What the attendance rules read besides the database: the clock and the Duty settings.
struct DutySettings {
    QString inTime;   // ConfigDutyInTime: latest on-time check-in
    QString outTime;  // ConfigDutyOutTime: earliest on-time check-out
    QString server;   // ConfigDutyServer: the attendance server's address
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

// The program's settings from the configuration, with the machine's clock.
DutySettings ProgramDutySettings();

// The state a check-in gets at `time` against the latest on-time check-in (whole seconds).
QString CheckInState(const QTime &time, const QTime &inTime);
// The state a check-out at `time` leaves after `state`, against the earliest on-time check-out.
QString CheckOutState(const QString &state, const QTime &time, const QTime &outTime);

// The receiver of "SendDutyCMD" with its six actions.
void ReceiveDuty(PeerThread &thread, const QString &line, const RecordContext &context, const DutySettings &settings);

// The local user's check in and check out from the attendance page (the server is configured).
enum class DutyResult {
    Queued,          // the row waits for the send thread
    StampedLocally,  // this workstation is the server: the check-out was stamped here
    Repeated,        // check in: today's own row exists already
    NoCheckIn,       // check out: no own row for today
    Failed,          // the database refused
};
DutyResult CheckIn(const RecordContext &context, const DutySettings &settings);
DutyResult CheckOut(const RecordContext &context, const DutySettings &settings);

}  // namespace records

// Starts the type's send thread unless one of the type is running.
bool StartSendTDutyThread();

// The attendance grid shows the newest rows.
void ReopenTDutyQuery();

// The receiver of "SendDutyCMD" on a connection thread.
void HandleSendDutyCMD(PeerThread &AThread, const QString &Line);
