#include "client/records/Leave.h"

#include "client/records/RecordEngine.h"

namespace records {

RecordType &LeaveType()
{
    static RecordType type = [] {
        RecordType t;
        t.table = QStringLiteral("T_leave");
        t.command = QStringLiteral("SendLeave");
        t.pendingCondition = QStringLiteral("sendstate like '待%'");
        using K = LineField::Kind;
        t.fields = {
            {K::Column, QStringLiteral("kind")},      {K::Column, QStringLiteral("department")},
            {K::Column, QStringLiteral("name")},      {K::Column, QStringLiteral("date")},
            {K::Column, QStringLiteral("days")},      {K::Column, QStringLiteral("startdate")},
            {K::Column, QStringLiteral("enddate")},   {K::Column, QStringLiteral("state")},
            {K::List, QStringLiteral("checked")},     {K::List, QStringLiteral("checker")},
            {K::Column, QStringLiteral("MsgID")},     {K::LocalIP, {}},
            {K::Length, QStringLiteral("description")},
        };
        t.signKey = {QStringLiteral("name"), QStringLiteral("MsgID")};
        t.receiverKey = {QStringLiteral("name"), QStringLiteral("MsgID")};
        t.numericColumns = {QStringLiteral("days")};
        t.applicantNameColumn = QStringLiteral("name");
        t.applicantDepartmentColumn = QStringLiteral("department");
        t.bodyRead = BodyRead::UntilClose;
        t.notificationKind = 10;
        return t;
    }();
    return type;
}

}  // namespace records

void TSendTLeaveThread::Execute()
{
    records::RunSend(records::LeaveType(), records::CurrentContext());
}

bool StartSendTLeaveThread()
{
    return records::StartSend(records::LeaveType());
}

void HandleSendLeave(PeerThread &AThread, const QString &Line)
{
    records::Receive(records::LeaveType(), AThread, Line, records::CurrentContext());
}
