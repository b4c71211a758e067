#include "client/records/Leave.h"

#include "client/core/TDataM.h"
#include "client/exchange/Counters.h"
#include "client/records/RecordEngine.h"

namespace records {

RecordType &LeaveType()
{
    static RecordType type = [] {
        RecordType t = ApplicationRecordType(QStringLiteral("T_leave"), QStringLiteral("SendLeave"));
        using K = LineField::Kind;
        t.fields = {
            {K::Column, QStringLiteral("kind")},        {K::Column, QStringLiteral("department")},
            {K::Column, QStringLiteral("name")},        {K::Column, QStringLiteral("date")},
            {K::Column, QStringLiteral("days")},        {K::Column, QStringLiteral("startdate")},
            {K::Column, QStringLiteral("enddate")},     {K::Column, QStringLiteral("state")},
            {K::List, QStringLiteral("checked")},       {K::List, QStringLiteral("checker")},
            {K::Column, QStringLiteral("MsgID")},       {K::LocalIP, {}},
            {K::Length, QStringLiteral("description")},
        };
        t.numericColumns = {QStringLiteral("days")};
        t.bodyRead = BodyRead::UntilClose;
        t.notificationKind = NotificationKind::Leave;
        // Receivers find their copy by name and MsgID: a record sent without one would take the
        // place of the applicant's every other such record on each receiver. Each request for
        // approval from the dialog goes out as a new application.
        t.msgIdOnSend = MsgIdPolicy::WhenMissing;
        t.msgIdOnForward = MsgIdPolicy::WhenMissing;
        t.msgIdOnRequest = MsgIdPolicy::Always;
        t.dataSets = {&TDataM::TLeaveQuery};
        t.counter = &counterTable(Counter::Leave);
        t.queue = QueuePage{
            QStringLiteral("Overtime / Leave"),
            QStringLiteral("department,name,[date],sendto,sendstate"),
            {{QStringLiteral("date"), QStringLiteral("Apply Date")}, DepartmentColumn, NameColumn, SendToColumn}};
        return t;
    }();
    return type;
}

}  // namespace records

bool StartSendTLeaveThread()
{
    return records::StartSend(records::LeaveType());
}
