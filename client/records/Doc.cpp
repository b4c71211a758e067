#include "client/records/Doc.h"

#include "client/core/TDataM.h"
#include "client/exchange/Counters.h"
#include "client/records/RecordEngine.h"

namespace records {

RecordType &DocType()
{
    static RecordType type = [] {
        RecordType t = ApplicationRecordType(QStringLiteral("T_doc"), QStringLiteral("SendDoc"));
        using K = LineField::Kind;
        t.fields = {
            {K::Column, QStringLiteral("kind")},
            {K::Column, QStringLiteral("title")},
            {K::Column, QStringLiteral("department")},
            {K::Column, QStringLiteral("name")},
            {K::Column, QStringLiteral("status")},
            {K::List, QStringLiteral("checked")},
            {K::List, QStringLiteral("checker")},
            {K::Column, QStringLiteral("MsgID")},
            {K::LocalIP, {}},
            {K::Length, QStringLiteral("desc")},
        };
        // Arrivals are keyed on the author with the MsgID, so that one author's document never
        // takes the place of another's that happens to share its MsgID; only the author sends.
        t.sendsOwnApplicationsOnly = true;
        t.anyOtherActionSigns = true;
        t.bodyRead = BodyRead::Exact;
        t.attachmentColumn = QStringLiteral("filepath");
        t.attachmentNameColumn = QStringLiteral("title");
        t.stateColumn = QStringLiteral("status");
        t.replyToColumn = QStringLiteral("ReplyTo");
        t.notificationKind = NotificationKind::Document;
        // The author's own workstation does not take its document back.
        t.refuse = [](const FieldValues &fields, const RecordContext &context) {
            return fields.value(QStringLiteral("name")) == context.userName;
        };
        t.dataSets = {&TDataM::TDocQuery};
        t.counter = &counterTable(Counter::Doc);
        t.queue =
            QueuePage{QStringLiteral("Documents"),
                      QStringLiteral("title,department,name,sendto,sendstate"),
                      {DepartmentColumn, NameColumn, {QStringLiteral("title"), QStringLiteral("Title")}, SendToColumn}};
        return t;
    }();
    return type;
}

}  // namespace records

bool StartSendTDocThread()
{
    return records::StartSend(records::DocType());
}
