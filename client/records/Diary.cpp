/*
 * Describes work logs to the record engine by taking the common team record descriptor and
 * replacing the texts, fields and storing rule that differ. The start function passes the shared
 * descriptor on and drops the engine's result, so its caller does not learn whether a run began.
 */
#include "client/records/Diary.h"

#include "client/core/TDataM.h"
#include "client/exchange/Counters.h"
#include "client/records/RecordEngine.h"

namespace records {

RecordType &DiaryType()
{
    static RecordType type = [] {
        // The preset has to come first; the assignments below overwrite parts of it.
        RecordType t = PlainTeamRecordType(QStringLiteral("T_diary"), QStringLiteral("SendDiaryCMD"));
        t.rejectedText = QStringLiteral(" No response，send failed!");
        t.sendingText = QStringLiteral(" Sending Work Log...");
        t.sentText = QStringLiteral(" Work Log has been sent successfully!");
        using K = LineField::Kind;
        t.fields = {
            {K::Column, QStringLiteral("date")},  {K::Column, QStringLiteral("department")},
            {K::Column, QStringLiteral("name")},  {K::Length, QStringLiteral("content")},
            {K::Column, QStringLiteral("MsgID")},
        };
        t.receiverKey = {QStringLiteral("name"), QStringLiteral("MsgID")};
        // With the key above, a log edited later but sent under its old MsgID does not replace the
        // receiver's copy.
        t.store = ReceiverStore::InsertOnly;
        t.arrivalText = QStringLiteral(" send Work Log to you");
        t.bodyRead = BodyRead::WholeUntilClose;
        t.notificationKind = NotificationKind::WorkLog;
        t.dataSets = {&TDataM::TDiaryQuery};
        t.counter = &counterTable(Counter::Diary);
        // `date` is bracketed in the select list because it is also an SQL type name; the column
        // entry uses the bare name.
        t.queue = QueuePage{QStringLiteral("Work Log"),
                            QStringLiteral("department,name,[date],sendto,sendstate"),
                            {{QStringLiteral("date"), QStringLiteral("Date")}, DepartmentColumn, NameColumn, SendToColumn}};
        return t;
    }();
    return type;
}

}  // namespace records

void StartSendDiary()
{
    records::StartSend(records::DiaryType());
}
