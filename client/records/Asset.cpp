/*
 * Describes assets to the record engine as a type without approval, and starts its sending through
 * the same shared descriptor. The descriptor is filled once, on first use.
 */
#include "client/records/Asset.h"

#include "client/core/TDataM.h"
#include "client/exchange/Counters.h"
#include "client/records/RecordEngine.h"

namespace records {

RecordType &AssetType()
{
    static RecordType type = [] {
        RecordType t;
        t.table = QStringLiteral("T_asset");
        t.command = QStringLiteral("SendAsset");
        // The engine reads every type's send state from `sendstate`; `state` is the asset's
        // condition.
        t.pendingCondition = PendingSendCondition();
        t.approval = false;
        using K = LineField::Kind;
        // `state` travels as ordinary data here; the send state is not among the fields of the
        // line.
        t.fields = {
            {K::Column, QStringLiteral("no")},         {K::Column, QStringLiteral("title")},
            {K::Column, QStringLiteral("department")}, {K::Column, QStringLiteral("name")},
            {K::Column, QStringLiteral("state")},      {K::Length, QStringLiteral("description")},
        };
        // Two assets titled "Desk" with the numbers 1 and 2 stay apart. Changing either value at
        // the sender makes the next delivery look like a different asset.
        t.receiverKey = {QStringLiteral("title"), QStringLiteral("no")};
        t.bodyRead = BodyRead::UntilClose;
        t.notificationKind = NotificationKind::Asset;
        t.dataSets = {&TDataM::TAssetQuery};
        t.counter = &counterTable(Counter::Asset);
        // `title` is the asset's own name, while NameColumn shows the separate `name` column.
        t.queue = QueuePage{
            QStringLiteral("Asset"),
            QStringLiteral("department,name,title,sendto,sendstate"),
            {{QStringLiteral("title"), QStringLiteral("Asset Name")}, DepartmentColumn, NameColumn, SendToColumn}};
        return t;
    }();
    return type;
}

}  // namespace records

bool StartSendTAssetThread()
{
    return records::StartSend(records::AssetType());
}
