#include "client/records/Finance.h"

#include "client/records/RecordEngine.h"

namespace records {

RecordType &FinanceType()
{
    static RecordType type = [] {
        RecordType t;
        t.table = QStringLiteral("T_finance");
        t.command = QStringLiteral("SendFinance");
        t.pendingCondition = QStringLiteral("sendstate like '待%'");
        using K = LineField::Kind;
        // The signers travel before the approvers in this command.
        t.fields = {
            {K::Column, QStringLiteral("ondate")}, {K::Column, QStringLiteral("kind")},
            {K::Column, QStringLiteral("title")},  {K::Column, QStringLiteral("money")},
            {K::Column, QStringLiteral("status")}, {K::List, QStringLiteral("checked")},
            {K::List, QStringLiteral("checker")},  {K::Column, QStringLiteral("MsgID")},
            {K::LocalIP, {}},                      {K::Length, QStringLiteral("desc")},
        };
        t.signKey = {QStringLiteral("MsgID")};
        t.receiverKey = {QStringLiteral("MsgID")};
        t.numericColumns = {QStringLiteral("money")};
        t.anyOtherActionSigns = true;
        t.refuse = FromOwnAddress;
        t.bodyRead = BodyRead::Exact;
        t.stateColumn = QStringLiteral("status");
        t.replyToColumn = QStringLiteral("ReplyTo");
        t.notificationKind = 18;
        return t;
    }();
    return type;
}

}  // namespace records

void TSendTFinanceThread::Execute()
{
    records::RunSend(records::FinanceType(), records::CurrentContext());
}

bool StartSendTFinanceThread()
{
    return records::StartSend(records::FinanceType());
}

void HandleSendFinance(PeerThread &AThread, const QString &Line)
{
    records::Receive(records::FinanceType(), AThread, Line, records::CurrentContext());
}
