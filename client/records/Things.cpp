#include "client/records/Things.h"

#include "client/core/TDataM.h"
#include "client/exchange/Counters.h"
#include "client/records/RecordEngine.h"

namespace records {

namespace {

// What purchases and requisitions share: no approval, no body, the rows "待发送", the office
// supply sender, the first copy kept.
RecordType officeSupplyType(const QString &table, const QString &command)
{
    RecordType t;
    t.table = table;
    t.command = command;
    t.pendingCondition = PendingSendCondition();
    t.approval = false;
    t.senderKind = SenderKind::OfficeSupply;
    // A recipient that answered neither yes nor no may not have the record: it is tried again.
    t.dropOnlyOnRefusal = true;
    t.store = ReceiverStore::InsertOnly;
    t.bodyRead = BodyRead::Exact;
    return t;
}

}  // namespace

RecordType &ThingsType()
{
    static RecordType type = [] {
        RecordType t = officeSupplyType(QStringLiteral("T_things"), QStringLiteral("SendThings"));
        using K = LineField::Kind;
        t.fields = {
            {K::Column, QStringLiteral("date")},       {K::Column, QStringLiteral("title")},
            {K::Column, QStringLiteral("department")}, {K::Column, QStringLiteral("name")},
            {K::Column, QStringLiteral("price")},      {K::Column, QStringLiteral("count")},
            {K::Column, QStringLiteral("remain")},     {K::Column, QStringLiteral("state")},
        };
        t.receiverKey = {QStringLiteral("title"), QStringLiteral("date")};
        t.numericColumns = {QStringLiteral("price"), QStringLiteral("count"), QStringLiteral("remain")};
        // A received purchase is never an unread arrival.
        t.arrivalMarksNew = false;
        t.notificationKind = NotificationKind::SupplyPurchase;
        // The purchases and the requisitions share one page: both grids are reopened.
        t.dataSets = {&TDataM::TthingsQuery, &TDataM::TuseThingsQuery};
        return t;
    }();
    return type;
}

RecordType &UseThingsType()
{
    static RecordType type = [] {
        RecordType t = officeSupplyType(QStringLiteral("T_use_things"), QStringLiteral("SendUseThings"));
        using K = LineField::Kind;
        t.fields = {
            {K::Column, QStringLiteral("date")},
            {K::Column, QStringLiteral("title")},
            {K::Column, QStringLiteral("department")},
            {K::Column, QStringLiteral("name")},
            {K::Column, QStringLiteral("state")},
            {K::Column, QStringLiteral("msgid")},
            {K::LocalIP, {}},
        };
        t.receiverKey = {QStringLiteral("title"), QStringLiteral("msgid")};
        t.replyToColumn = QStringLiteral("replyto");
        t.notificationKind = NotificationKind::SupplyRequisition;
        // Each forward from the page reaches the recipients as a new requisition.
        t.msgIdOnForward = MsgIdPolicy::Always;
        // The purchases and the requisitions share one page: both grids are reopened.
        t.dataSets = {&TDataM::TthingsQuery, &TDataM::TuseThingsQuery};
        t.counter = &counterTable(Counter::UseThings);
        t.queue =
            QueuePage{QStringLiteral("Office supplies"),
                      QStringLiteral("department,name,title,sendto,sendstate"),
                      {{QStringLiteral("title"), QStringLiteral("Title")}, DepartmentColumn, NameColumn, SendToColumn}};
        // The purchases' queue is pushed along with the requisitions.
        t.queue->alsoSends = {ThingsType};
        return t;
    }();
    return type;
}

}  // namespace records

bool StartSendTThingsThread()
{
    return records::StartSend(records::ThingsType());
}

bool StartSendTUseThingsThread()
{
    return records::StartSend(records::UseThingsType());
}
