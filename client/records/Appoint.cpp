/*
 * Describes meetings to the record engine: which columns go onto the line, how a receiver finds
 * its copy, and what the send queue page shows. The descriptor is built on first use and shared
 * afterwards, and the start function hands that same object to the engine.
 */
#include "client/records/Appoint.h"

#include "client/core/TDataM.h"
#include "client/exchange/Counters.h"
#include "client/records/RecordEngine.h"

namespace records {

RecordType &AppointType()
{
    // Callers get a reference to this one object, so a change made through it is seen by every
    // later user.
    static RecordType type = [] {
        RecordType t;
        t.table = QStringLiteral("T_appoint");
        t.command = QStringLiteral("SendAppoint");
        // The trailing % matches on the beginning of `sendstate`, so text after the pending word
        // does not hide a row.
        t.pendingCondition = QStringLiteral("sendstate like '") + StatePendingSend + QStringLiteral("%'");
        t.approval = false;
        using K = LineField::Kind;
        t.fields = {
            {K::Constant, QStringLiteral("发送记录")}, {K::Column, QStringLiteral("todate")},
            {K::Column, QStringLiteral("totime")},     {K::Column, QStringLiteral("department")},
            {K::Column, QStringLiteral("subject")},    {K::Column, QStringLiteral("recorder")},
            {K::Column, QStringLiteral("members")},    {K::Column, QStringLiteral("members2")},
            {K::Length, QStringLiteral("content")},
        };
        // Two meetings with the same subject on different dates stay separate rows.
        t.receiverKey = {QStringLiteral("subject"), QStringLiteral("todate")};
        // The recorder's own workstation keeps its minutes: a forward never overwrites them.
        t.refuse = [](const FieldValues &fields, const RecordContext &context) {
            return fields.value(QStringLiteral("recorder")) == context.userName;
        };
        t.bodyRead = BodyRead::Exact;
        t.attachmentColumn = QStringLiteral("attach");
        t.notificationKind = NotificationKind::Meeting;
        t.dataSets = {&TDataM::TAppointQuery};
        t.counter = &counterTable(Counter::Appoint);
        t.queue = QueuePage{QStringLiteral("Meeting"),
                            QStringLiteral("subject,todate,totime,sendto,sendstate"),
                            {{QStringLiteral("subject"), QStringLiteral("Subject")},
                             {QStringLiteral("todate"), QStringLiteral("Date")},
                             {QStringLiteral("totime"), QStringLiteral("Time")},
                             SendToColumn}};
        // Same condition as `pendingCondition`, so the page lists the rows that wait for sending;
        // change both together.
        t.queue->condition = QStringLiteral("sendstate like '") + StatePendingSend + QStringLiteral("%'");
        return t;
    }();
    return type;
}

}  // namespace records

bool StartSendTAppointThread()
{
    return records::StartSend(records::AppointType());
}
