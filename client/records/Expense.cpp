#include "client/records/Expense.h"

#include "client/records/RecordEngine.h"

namespace records {

RecordType &ExpenseType()
{
    static RecordType type = [] {
        RecordType t = ApplicationRecordType(QStringLiteral("T_expense"), QStringLiteral("SendExpense"));
        using K = LineField::Kind;
        t.fields = {
            {K::Column, QStringLiteral("kind")},  {K::Column, QStringLiteral("department")},
            {K::Column, QStringLiteral("name")},  {K::Column, QStringLiteral("date")},
            {K::Column, QStringLiteral("money")}, {K::Column, QStringLiteral("state")},
            {K::List, QStringLiteral("checked")}, {K::List, QStringLiteral("checker")},
            {K::Column, QStringLiteral("MsgID")}, {K::LocalIP, {}},
            {K::Length, QStringLiteral("description")},
        };
        t.numericColumns = {QStringLiteral("money")};
        t.bodyRead = BodyRead::UntilClose;
        t.notificationKind = 7;
        return t;
    }();
    return type;
}

}  // namespace records

void TSendTExpenseThread::Execute()
{
    records::RunSend(records::ExpenseType(), records::CurrentContext());
}

bool StartSendTExpenseThread()
{
    return records::StartSend(records::ExpenseType());
}

void HandleSendExpense(PeerThread &AThread, const QString &Line)
{
    records::Receive(records::ExpenseType(), AThread, Line, records::CurrentContext());
}
