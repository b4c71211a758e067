/*
 * Describes wage records to the record engine, computes a wage from the text of its input boxes,
 * looks up wage base rows and updates approval states in bulk. The calculation works on text
 * throughout: WageNumber reads a box, WageText writes a result, and the next step reads that
 * result again. The bulk updates only mark rows in T_pay; sending them is left to the thread
 * started by StartSendTPayThread. A record moves from pending approval to approved and awaiting
 * signature, and finally to paid.
 */
#include "client/records/Pay.h"

#include "client/core/TDataM.h"
#include "client/exchange/Counters.h"
#include "client/records/RecordEngine.h"
#include "platform/db/Query.h"

#include <cmath>
#include <functional>
#include <vector>

namespace records {

namespace {

// Written as the forward state and compared in RequestApprovalOfUnpaid, so both uses must keep
// exactly the same text.
const QString StatePaid = QStringLiteral("已发放");

// The amounts of a wage record, in the order they travel.
QStringList amountColumns()
{
    // PayType uses this list both for the line's fields and for numericColumns, so an amount added
    // here is also treated as a number. Its position changes the line's format.
    return {QStringLiteral("basic"),   QStringLiteral("allowance"), QStringLiteral("overtime"),
            QStringLiteral("other"),   QStringLiteral("revenue"),   QStringLiteral("deduct1"),
            QStringLiteral("deduct2"), QStringLiteral("deduct3"),   QStringLiteral("money")};
}

std::optional<WageBaseRow> onlyRow(db::Query &q)
{
    // Exactly one row is accepted. Two people with the same name give nullopt, not an arbitrary
    // one of them, and the caller cannot tell that from no match or a failed query.
    if (!q.Open() || q.RecordCount() != 1)
        return std::nullopt;
    q.First();
    return WageBaseRow{q.asText(QStringLiteral("Department")), q.asText(QStringLiteral("Name")),
                       q.asText(QStringLiteral("NO")),         q.asText(QStringLiteral("Account")),
                       q.asText(QStringLiteral("Basic")),      q.asText(QStringLiteral("Allowance")),
                       q.asText(QStringLiteral("Deduct"))};
}

}  // namespace

RecordType &PayType()
{
    static RecordType type = [] {
        RecordType t;
        t.table = QStringLiteral("T_pay");
        t.command = QStringLiteral("SendPay");
        t.pendingCondition = AnyPendingCondition();
        using K = LineField::Kind;
        t.fields = {{K::Column, QStringLiteral("ondate")},
                    {K::Column, QStringLiteral("Department")},
                    {K::Column, QStringLiteral("Name")},
                    {K::Column, QStringLiteral("NO")},
                    {K::Column, QStringLiteral("Account")}};
        for (const QString &column : amountColumns())
            t.fields.push_back({K::Column, column});
        // The signers travel before the approvers in this command.
        t.fields.insert(t.fields.end(), {{K::Column, QStringLiteral("status")},
                                         {K::List, QStringLiteral("checked")},
                                         {K::List, QStringLiteral("checker")},
                                         {K::Column, QStringLiteral("MsgID")},
                                         {K::LocalIP, {}},
                                         {K::Length, QStringLiteral("desc")}});
        t.signKey = {QStringLiteral("MsgID")};
        t.receiverKey = {QStringLiteral("MsgID")};
        t.numericColumns = amountColumns();
        t.anyOtherActionSigns = true;
        // The test is on the sending address, not on the name, so the employee whose wage it is
        // can receive the record.
        t.refuse = FromOwnAddress;
        t.bodyRead = BodyRead::Exact;
        t.stateColumn = QStringLiteral("status");
        // "Send to" from the page pays the record out.
        t.forwardState = StatePaid;
        t.replyToColumn = QStringLiteral("ReplyTo");
        t.notificationKind = NotificationKind::Salary;
        t.dataSets = {&TDataM::TPayQuery};
        t.counter = &counterTable(Counter::Pay);
        t.queue =
            QueuePage{QStringLiteral("Salary"),
                      QStringLiteral("ondate,department,name,sendto,sendstate"),
                      {{QStringLiteral("ondate"), QStringLiteral("Date")}, DepartmentColumn, NameColumn, SendToColumn}};
        return t;
    }();
    return type;
}

// Only the table and the approval flag are set: the wage base rows get no command, fields or queue
// page here.
RecordType &PayInfoType()
{
    static RecordType type = [] {
        RecordType t;
        t.table = QStringLiteral("T_payInfo");
        t.approval = false;
        return t;
    }();
    return type;
}

std::optional<double> WageNumber(const QString &text, QChar decimalPoint)
{
    QString plain = text.trimmed();
    if (decimalPoint != QLatin1Char('.')) {
        if (plain.contains(QLatin1Char('.')))
            return std::nullopt;
        plain.replace(decimalPoint, QLatin1Char('.'));
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString WageText(double value, QChar decimalPoint)
{
    // Negative zero compares equal to zero, so this assignment replaces it with the positive one.
    if (value == 0)
        value = 0;  // no "-0"
    QString text = QString::number(value, 'g', 15);
    // An exponent as "1E15" and "1E-5".
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // Qt writes the exponent with a sign and at least two digits. "1e-05" leaves "-05", then
        // "05" after the sign is cut, then "5", giving "1E-5"; "1e+15" becomes "1E15".
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        exponent.remove(0, 1);
        // The size test keeps the last digit even if it is a zero.
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        text = text.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    if (decimalPoint != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

// Runs total, tax, after-tax and real wages in that order and ends at the first step that cannot
// be computed. Results already written stay in their boxes, and the boxes of later steps keep
// their former text. The outcome counts the finished steps and holds the text that was no number,
// if that was the cause.
WageOutcome ComputeWageChain(WageBoxes &boxes, QChar decimalPoint)
{
    WageOutcome outcome;
    // One step: its inputs read in order, stopping at an empty box or a text that is no number.
    auto step = [&](std::initializer_list<const QString *> inputs, QString &result,
                    const std::function<double(const std::vector<double> &)> &compute) {
        // All inputs are tested for emptiness before one is parsed, so an unfinished form stops
        // quietly even if another box holds bad text. A box with only blanks is not empty and is
        // reported as no number.
        for (const QString *input : inputs) {
            if (input->isEmpty())
                return false;
        }
        std::vector<double> values;
        for (const QString *input : inputs) {
            const auto value = WageNumber(*input, decimalPoint);
            if (!value) {
                outcome.notANumber = *input;
                return false;
            }
            values.push_back(*value);
        }
        // The result must be in a form WageNumber accepts with the same decimal point, because the
        // next step reads it from the box.
        result = WageText(compute(values), decimalPoint);
        ++outcome.steps;
        return true;
    };
    // The first value is taken as it is and the sign applies to the rest: 1 adds them, -1
    // subtracts them. Each caller passes at least two inputs, so v[0] exists.
    auto inOrder = [](double sign) {
        return [sign](const std::vector<double> &v) {
            double r = v[0];
            for (size_t i = 1; i < v.size(); ++i)
                r += sign * v[i];
            return r;
        };
    };
    // With allowance 200, basic 3000, overtime 300 and other 500 the total is 4000. A rate of 5 is
    // a percentage and gives a tax of 200, leaving 3800 after tax. Absent 100, premium 300 and
    // otherDeduct 50 are then all subtracted, so the real wages are 3350 and steps is 4.
    if (!step({&boxes.allowance, &boxes.basic, &boxes.overtime, &boxes.other}, boxes.total, inOrder(1)))
        return outcome;
    if (!step({&boxes.total, &boxes.rate}, boxes.tax, [](const std::vector<double> &v) { return v[0] * v[1] / 100; }))
        return outcome;
    if (!step({&boxes.total, &boxes.tax}, boxes.afterTax, inOrder(-1)))
        return outcome;
    // The return value is not needed, since nothing follows and the outcome already shows whether
    // the step ran.
    step({&boxes.afterTax, &boxes.absent, &boxes.premium, &boxes.otherDeduct}, boxes.realWages, inOrder(-1));
    return outcome;
}

std::optional<WageBaseRow> FindWageBaseByName(db::Connection &connection, const QString &name, const QString &department)
{
    // An empty name ends the search before the database is asked.
    if (name.isEmpty())
        return std::nullopt;
    db::Query q(connection, department.isEmpty()
                                ? QStringLiteral("select * from T_payInfo where name=:name")
                                : QStringLiteral("select * from T_payInfo where name=:name and department=:department"));
    q.bind(QStringLiteral("name"), name);
    // The department is bound only if the chosen statement has a placeholder for it; without one,
    // the name alone must be unique.
    if (!department.isEmpty())
        q.bind(QStringLiteral("department"), department);
    return onlyRow(q);
}

std::optional<WageBaseRow> FindWageBaseByNumber(db::Connection &connection, const QString &no)
{
    db::Query q(connection, QStringLiteral("select * from T_payInfo where [no]=:no"));
    q.bind(QStringLiteral("no"), no);
    return onlyRow(q);
}

bool RequestApprovalOfUnpaid(db::Connection &connection, const QString &checker, const QString &sendto)
{
    // In SQL a null status compared with <> yields neither true nor false, so new records without
    // a status need the separate null test. Records already pending or approved match too and are
    // set back to pending with the new approver and recipients.
    db::Query q(connection, QStringLiteral("update T_pay set sendstate=:pending, status=:pending, checker=:checker, "
                                           "sendto=:sendto where status is null or status<>:paid"));
    q.bind(QStringLiteral("pending"), StatePendingApproval);
    q.bind(QStringLiteral("checker"), checker);
    q.bind(QStringLiteral("sendto"), sendto);
    q.bind(QStringLiteral("paid"), StatePaid);
    return q.ExecSQL();
}

bool SignPendingApprovals(db::Connection &connection, const QString &identity, const QString &sendto)
{
    // Only pending rows match, and the update moves them out of that state, so a second call
    // leaves them alone. The status says approved while sendstate asks for a signature, and
    // checked is overwritten with the given identity, not extended.
    db::Query q(connection, QStringLiteral("update T_pay set sendstate=:signature, status=:approved, checked=:identity, "
                                           "sendto=:sendto where status=:pending"));
    q.bind(QStringLiteral("signature"), StatePendingSignature);
    q.bind(QStringLiteral("approved"), QStringLiteral("已审批"));
    q.bind(QStringLiteral("identity"), identity);
    q.bind(QStringLiteral("sendto"), sendto);
    q.bind(QStringLiteral("pending"), StatePendingApproval);
    return q.ExecSQL();
}

}  // namespace records

bool StartSendTPayThread()
{
    // PayInfoType is not started here; only wage records go out.
    return records::StartSend(records::PayType());
}
