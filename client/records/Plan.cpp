/*
 * Describes the work plan record to the shared record engine and starts its send runs. The
 * descriptor is data plus one refusal check; the engine reads it both when it delivers queued rows
 * and when a plan arrives.
 */
#include "client/records/Plan.h"

#include "client/core/TDataM.h"
#include "client/exchange/Counters.h"
#include "client/records/RecordEngine.h"

namespace records {

RecordType &PlanType()
{
    // Built once, on the first call, and kept for the life of the process: send threads hold a
    // reference to it, so it must not become a local or a temporary.
    static RecordType type = [] {
        RecordType t = PlainTeamRecordType(QStringLiteral("T_Plan"), QStringLiteral("SendPlanCMD"));
        t.rejectedText = QStringLiteral(" No response, Work Plan send failed!");
        t.sendingText = QStringLiteral(" Sending Work Plan ...");
        t.sentText = QStringLiteral(" Work Plan has been sent successfully!");
        using K = LineField::Kind;
        // The lengths count encoded bytes, not characters: texts of 5 and 3 bytes announce 5 and
        // 3, and 8 body bytes follow.
        t.fields = {
            {K::Column, QStringLiteral("planname")},  {K::Column, QStringLiteral("fromdate")},
            {K::Column, QStringLiteral("todate")},    {K::Column, QStringLiteral("department")},
            {K::Column, QStringLiteral("name")},      {K::Length, QStringLiteral("content")},
            {K::Length, QStringLiteral("summarize")}, {K::Column, QStringLiteral("MsgID")},
        };
        // The author's department belongs to the key: a line naming the local user's name alone
        // can never replace a plan of the local user's own.
        t.receiverKey = {QStringLiteral("name"), QStringLiteral("department"), QStringLiteral("MsgID")};
        // The old copy is deleted in the insert's transaction, so a failed store leaves it in
        // place.
        t.store = ReceiverStore::Replace;
        t.arrivalText = QStringLiteral(" send Work Plan to you");
        // A plan goes to its team, not back to its author.
        t.refuse = [](const FieldValues &fields, const RecordContext &context) {
            // Both must match, so a namesake in another department still gets the plan.
            return fields.value(QStringLiteral("department")) == context.department
                   && fields.value(QStringLiteral("name")) == context.userName;
        };
        t.bodyRead = BodyRead::UntilClose;
        t.notificationKind = NotificationKind::WorkPlan;
        t.dataSets = {&TDataM::TPlanQuery};
        t.counter = &counterTable(Counter::Plan);
        t.queue = QueuePage{
            QStringLiteral("Work Plan"),
            QStringLiteral("department,name,planname,sendto,sendstate"),
            {DepartmentColumn, NameColumn, {QStringLiteral("planname"), QStringLiteral("Plan Name")}, SendToColumn}};
        return t;
    }();
    return type;
}

}  // namespace records

void StartSendPlan()
{
    records::StartSend(records::PlanType());
}
