/*
 * Describes finance vouchers to the record engine and starts their send thread. FinanceType fills
 * a blank RecordType itself instead of starting from the application settings, so keys, signing
 * rule and refusal rule are all spelled out in it.
 */
#include "client/records/Finance.h"

#include "client/core/TDataM.h"
#include "client/exchange/Counters.h"
#include "client/records/RecordEngine.h"

namespace records {

RecordType &FinanceType()
{
    static RecordType type = [] {
        RecordType t;
        t.table = QStringLiteral("T_finance");
        t.command = QStringLiteral("SendFinance");
        // Vouchers can wait for approval or signature as well as for plain sending, so the wider
        // condition is needed to pick them all up.
        t.pendingCondition = AnyPendingCondition();
        using K = LineField::Kind;
        // The signers travel before the approvers in this command.
        t.fields = {
            {K::Column, QStringLiteral("ondate")},
            {K::Column, QStringLiteral("kind")},
            {K::Column, QStringLiteral("title")},
            {K::Column, QStringLiteral("money")},
            {K::Column, QStringLiteral("status")},
            {K::List, QStringLiteral("checked")},
            {K::List, QStringLiteral("checker")},
            {K::Column, QStringLiteral("MsgID")},
            {K::LocalIP, {}},
            {K::Length, QStringLiteral("desc")},
        };
        t.signKey = {QStringLiteral("MsgID")};
        t.receiverKey = {QStringLiteral("MsgID")};
        t.numericColumns = {QStringLiteral("money")};
        // An action word this command does not otherwise know counts as a signature, found through
        // signKey above.
        t.anyOtherActionSigns = true;
        // A voucher carries no name column to compare with the local user, so refusal goes by the
        // sending address.
        t.refuse = FromOwnAddress;
        t.bodyRead = BodyRead::Exact;
        t.stateColumn = QStringLiteral("status");
        t.replyToColumn = QStringLiteral("ReplyTo");
        t.notificationKind = NotificationKind::Finance;
        t.dataSets = {&TDataM::TFinanceQuery};
        t.counter = &counterTable(Counter::Finance);
        // sendstate is selected along with the four columns that get a title.
        t.queue = QueuePage{QStringLiteral("Finance"),
                            QStringLiteral("title,ondate,kind,sendto,sendstate"),
                            {{QStringLiteral("ondate"), QStringLiteral("Date")},
                             {QStringLiteral("kind"), QStringLiteral("Kind")},
                             {QStringLiteral("title"), QStringLiteral("TItle")},
                             SendToColumn}};
        return t;
    }();
    return type;
}

}  // namespace records

bool StartSendTFinanceThread()
{
    return records::StartSend(records::FinanceType());
}
