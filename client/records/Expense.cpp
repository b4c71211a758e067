/*
 * Describes expenses and loans to the record engine and starts their send thread. ExpenseType lays
 * its own fields, amount column and queue page over the common application settings, then serves
 * one shared object to all callers.
 */
#include "client/records/Expense.h"

#include "client/core/TDataM.h"
#include "client/exchange/Counters.h"
#include "client/records/RecordEngine.h"

namespace records {

RecordType &ExpenseType()
{
    static RecordType type = [] {
        RecordType t = ApplicationRecordType(QStringLiteral("T_expense"), QStringLiteral("SendExpense"));
        using K = LineField::Kind;
        // Reimbursements and loans share this one list and are told apart by the value in kind.
        // Moving an entry changes the line's format for every workstation.
        t.fields = {
            {K::Column, QStringLiteral("kind")},        {K::Column, QStringLiteral("department")},
            {K::Column, QStringLiteral("name")},        {K::Column, QStringLiteral("date")},
            {K::Column, QStringLiteral("money")},       {K::Column, QStringLiteral("state")},
            {K::List, QStringLiteral("checked")},       {K::List, QStringLiteral("checker")},
            {K::Column, QStringLiteral("MsgID")},       {K::LocalIP, {}},
            {K::Length, QStringLiteral("description")},
        };
        t.numericColumns = {QStringLiteral("money")};
        t.bodyRead = BodyRead::UntilClose;
        t.notificationKind = NotificationKind::ExpenseLoan;
        t.dataSets = {&TDataM::TExpenseQuery};
        t.counter = &counterTable(Counter::Expense);
        // The select text puts date in brackets because it is a reserved word in several SQL
        // dialects; the grid column below uses the bare name.
        t.queue = QueuePage{QStringLiteral("Expense / Loan"),
                            QStringLiteral("department,name,[date],sendto,sendstate"),
                            {{QStringLiteral("date"), QStringLiteral("Date")}, DepartmentColumn, NameColumn, SendToColumn}};
        return t;
    }();
    return type;
}

}  // namespace records

bool StartSendTExpenseThread()
{
    return records::StartSend(records::ExpenseType());
}
