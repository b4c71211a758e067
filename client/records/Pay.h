#pragma once
// Wage records (T_pay, command "SendPay"), an approval record type about a member of staff that
// the payroll clerk writes; the wage computation of the record dialog; the fill from the wage
// base data (T_payInfo, local only); the salary page's bulk approval statements.

#include "client/records/RecordType.h"

#include <QChar>
#include <QString>

#include <optional>

namespace db {
class Connection;
}

namespace records {

// The type's descriptor.
RecordType &PayType();
// The wage base data as a table of the record pages: local, never sent.
RecordType &PayInfoType();

// The texts of the wage-record dialog's amount boxes, as the computation reads and writes them.
struct WageBoxes {
    QString basic, allowance, overtime, other;  // payables
    QString total;                              // computed
    QString rate;                               // income-tax rate in percent
    QString tax, afterTax;                      // computed
    QString absent, premium, otherDeduct;       // deductions
    QString realWages;                          // computed, the record's `money`
};

// How far a computation came: the steps that ran (0 to 4), and the text that stopped it by not
// being a number (empty when an empty box or the end stopped it).
struct WageOutcome {
    int steps = 0;
    QString notANumber;
};

// The chain of the dialog: Total := Allowance + Basic + Overtime + Other; Income Tax := Total ×
// Rate ÷ 100; After-tax := Total − Income Tax; Real wages := After-tax − Absent − Premium −
// Other deduct. Each step reads the texts of the boxes, the results of the steps before
// included, and runs only when none of them is empty; a step that does not run ends the chain.
WageOutcome ComputeWageChain(WageBoxes &boxes, QChar decimalPoint);

// A box's text as a number, with `decimalPoint` as the decimal separator; nothing when it is
// not one.
std::optional<double> WageNumber(const QString &text, QChar decimalPoint);
// A number in the general format: up to 15 significant digits, no grouping, no fixed decimals.
QString WageText(double value, QChar decimalPoint);

// The wage base row a wage record is filled from, found by name (and department when one is
// given) or by staff number; nothing unless exactly one row matches.
struct WageBaseRow {
    QString department, name, no, account, basic, allowance, deduct;
};
std::optional<WageBaseRow> FindWageBaseByName(db::Connection &connection, const QString &name, const QString &department);
std::optional<WageBaseRow> FindWageBaseByNumber(db::Connection &connection, const QString &no);

// The salary page's bulk "Request approval": every record not yet paid ("已发放") waits for the
// approvers `checker` at `sendto`.
bool RequestApprovalOfUnpaid(db::Connection &connection, const QString &checker, const QString &sendto);
// The bulk "Sign": every record awaiting approval ("待审批") is signed by `identity` alone and
// its signature goes to `sendto`.
bool SignPendingApprovals(db::Connection &connection, const QString &identity, const QString &sendto);

}  // namespace records

// Starts the type's send thread unless one of the type is running.
bool StartSendTPayThread();
