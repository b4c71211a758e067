/*
 * Describes business trips to the record engine and starts their send thread. EvectionType begins
 * with the settings shared by applications, overrides what is particular to trips, and returns the
 * same object on each call.
 */
#include "client/records/Evection.h"

#include "client/core/TDataM.h"
#include "client/exchange/Counters.h"
#include "client/records/RecordEngine.h"

namespace records {

RecordType &EvectionType()
{
    static RecordType type = [] {
        // No keys, pending condition or refusal rule are set below, so they stay as
        // ApplicationRecordType leaves them.
        RecordType t = ApplicationRecordType(QStringLiteral("T_evection"), QStringLiteral("SendEvection"));
        using K = LineField::Kind;
        // The two Length entries close the list, and their order decides which length belongs to
        // the description and which to the report.
        t.fields = {
            {K::Column, QStringLiteral("department")},
            {K::Column, QStringLiteral("name")},
            {K::Column, QStringLiteral("date")},
            {K::Column, QStringLiteral("days")},
            {K::Column, QStringLiteral("state")},
            {K::List, QStringLiteral("checked")},
            {K::List, QStringLiteral("checker")},
            {K::Column, QStringLiteral("MsgID")},
            {K::LocalIP, {}},
            {K::Length, QStringLiteral("description")},
            {K::Length, QStringLiteral("report")},
        };
        t.numericColumns = {QStringLiteral("days")};
        t.bodyRead = BodyRead::UntilClose;
        t.notificationKind = NotificationKind::BusinessTrip;
        t.dataSets = {&TDataM::TEvectionQuery};
        t.counter = &counterTable(Counter::Evection);
        t.queue = QueuePage{
            QStringLiteral("Evection"),
            QStringLiteral("department,name,[date],sendto,sendstate"),
            {{QStringLiteral("date"), QStringLiteral("Travel Date")}, DepartmentColumn, NameColumn, SendToColumn}};
        return t;
    }();
    return type;
}

}  // namespace records

bool StartSendTEvectionThread()
{
    return records::StartSend(records::EvectionType());
}
