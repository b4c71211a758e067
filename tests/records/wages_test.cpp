// The wage computation of the wage-record dialog, the fill from the wage base data and the
// salary page's bulk approval statements, on a real database file.

#include "../db/TestDatabase.h"

#include "client/records/Pay.h"

#include <gtest/gtest.h>

using namespace records;

namespace {

// Fills the eight input boxes by position. All parameters have the same type, so the compiler
// won't notice two that are swapped. The four computed boxes start as "old", which lets a test
// tell a step that never ran from one that gave "0".
WageBoxes boxes(const char *basic, const char *allowance, const char *overtime, const char *other, const char *rate,
                const char *absent, const char *premium, const char *otherDeduct)
{
    WageBoxes b;
    b.basic = QString::fromUtf8(basic);
    b.allowance = QString::fromUtf8(allowance);
    b.overtime = QString::fromUtf8(overtime);
    b.other = QString::fromUtf8(other);
    b.rate = QString::fromUtf8(rate);
    b.absent = QString::fromUtf8(absent);
    b.premium = QString::fromUtf8(premium);
    b.otherDeduct = QString::fromUtf8(otherDeduct);
    // What the computed boxes showed before.
    b.total = b.tax = b.afterTax = b.realWages = QStringLiteral("old");
    return b;
}

}  // namespace

// The chain has four steps, each reading the text the one before wrote: total is the sum of the
// four earnings, tax is total times rate over 100, afterTax is total less tax, and realWages is
// afterTax less the three deductions. In the worked example 3000 + 500 + 200 gives 3700, 10
// percent of it is 370, which leaves 3330, and taking off 50 and 100 gives 3180.
TEST(WageComputation, ChainOfStepsOnTheTextsOfTheStepsBefore)
{
    struct Case {
        const char *name;
        WageBoxes in;
        QChar point;
        // How many steps were completed, 0 to 4; boxes of later steps must still show "old".
        int steps;
        const char *total, *tax, *afterTax, *realWages;
        // The text that stopped the chain because it is no number. It stays empty when the chain
        // finished, and also when an empty box stopped it.
        const char *notANumber;
    };
    const QChar dot = QLatin1Char('.');
    const QChar comma = QLatin1Char(',');
    const Case cases[] = {
        {"new record", boxes("0", "0", "0", "0", "0", "0", "0", "0"), dot, 4, "0", "0", "0", "0", ""},
        {"worked example", boxes("3000", "500", "200", "0", "10", "50", "100", "0"), dot, 4, "3700", "370", "3330",
         "3180", ""},
        // 0.1 + 0.2 is 0.30000000000000004 in binary; 15 digits show 0.3, and the next step
        // computes on that text.
        {"0.1 + 0.2", boxes("0.1", "0.2", "0", "0", "100", "0", "0", "0"), dot, 4, "0.3", "0.3", "0", "0", ""},
        // A rate giving more decimals than cents: kept as the 15-digit text, not rounded to cents.
        {"rate beyond cents", boxes("3333", "0", "0", "0", "3.3", "0.011", "0", "0"), dot, 4, "3333", "109.989",
         "3223.011", "3223", ""},
        {"one third", boxes("100", "0", "0", "0", "33.3333333333333333", "0", "0", "0"), dot, 4, "100",
         "33.3333333333333", "66.6666666666667", "66.6666666666667", ""},
        {"the locale's decimal comma", boxes("0,1", "0,2", "0", "0", "10", "0", "0", "0,01"), comma, 4, "0,3", "0,03",
         "0,27", "0,26", ""},
        {"a point under a comma locale", boxes("0.5", "0", "0", "0", "10", "0", "0", "0"), comma, 0, "old", "old",
         "old", "old", "0.5"},
        {"empty rate stops after Total", boxes("3000", "500", "200", "0", "", "50", "100", "0"), dot, 1, "3700", "old",
         "old", "old", ""},
        {"empty basic stops at once", boxes("", "500", "200", "0", "10", "0", "0", "0"), dot, 0, "old", "old", "old",
         "old", ""},
        {"empty deduction stops the last step", boxes("1000", "0", "0", "0", "10", "0", "", "0"), dot, 3, "1000", "100",
         "900", "old", ""},
        {"not a number stops at the step reading it", boxes("1000", "0", "0", "0", "10", "5x", "0", "0"), dot, 3,
         "1000", "100", "900", "old", "5x"},
        {"negative result", boxes("100", "0", "0", "0", "0", "150", "0", "0"), dot, 4, "100", "0", "100", "-50", ""},
        {"large amounts keep 15 digits", boxes("123456789012.34", "0", "0", "0", "0", "0", "0", "0"), dot, 4,
         "123456789012.34", "0", "123456789012.34", "123456789012.34", ""},
    };
    for (const Case &c : cases) {
        // The chain writes its results into the boxes it is given, so it works on a copy of the
        // constant case.
        WageBoxes b = c.in;
        const WageOutcome outcome = ComputeWageChain(b, c.point);
        EXPECT_EQ(outcome.steps, c.steps) << c.name;
        EXPECT_EQ(b.total, QString::fromUtf8(c.total)) << c.name;
        EXPECT_EQ(b.tax, QString::fromUtf8(c.tax)) << c.name;
        EXPECT_EQ(b.afterTax, QString::fromUtf8(c.afterTax)) << c.name;
        EXPECT_EQ(b.realWages, QString::fromUtf8(c.realWages)) << c.name;
        EXPECT_EQ(outcome.notANumber, QString::fromUtf8(c.notANumber)) << c.name;
    }
}

// Numbers are shown with at most 15 significant digits, without trailing zeros or a negative zero.
// Very large and very small ones switch to an exponent: 1e15 would need 16 digits and becomes
// "1E15".
TEST(WageComputation, GeneralNumberFormat)
{
    const QChar dot = QLatin1Char('.');
    EXPECT_EQ(WageText(0.1 + 0.2, dot), QStringLiteral("0.3"));
    EXPECT_EQ(WageText(-0.0, dot), QStringLiteral("0"));
    EXPECT_EQ(WageText(1e15, dot), QStringLiteral("1E15"));
    EXPECT_EQ(WageText(0.00001, dot), QStringLiteral("1E-5"));
    EXPECT_EQ(WageText(2.5, QLatin1Char(',')), QStringLiteral("2,5"));
    // Grouping signs are refused and not skipped, so "1,000" can't be taken for 1000 or for 1.
    // Spaces around a number are allowed, as the last check shows.
    EXPECT_FALSE(WageNumber(QStringLiteral("1,000"), dot).has_value());
    EXPECT_FALSE(WageNumber(QStringLiteral("nan"), dot).has_value());
    // An empty optional is unequal to any number, so this also fails when nothing was parsed.
    EXPECT_EQ(WageNumber(QStringLiteral(" 12.5 "), dot), 12.5);
}

TEST(WageBase, FillsFromExactlyOneRow)
{
    TestDatabase database;
    ASSERT_TRUE(database.ok()) << database.error().toStdString();
    // Built for ambiguity: 李四 appears in two departments, and the number E4 belongs to two people.
    ASSERT_TRUE(database.exec(QStringLiteral(
        "insert into T_payInfo (\"NO\", Department, Name, Account, \"Level\", Basic, Allowance, Deduct) values "
        "('E1', '财务', '李四', 'A-1', '3', 3000, 500, 120),"
        "('E2', 'IT', '李四', 'A-2', '4', 4000, 600, 130),"
        "('E3', 'IT', '王五', 'A-3', '5', 5000, 700, 140),"
        "('E4', 'HR', '赵六', 'A-4', '6', 6000, 800, 150),"
        "('E4', 'HR', '孙七', 'A-5', '7', 7000, 900, 160)")));
    auto text = [](const std::optional<WageBaseRow> &r) {
        return r ? QStringList{r->department, r->name, r->no, r->account, r->basic, r->allowance, r->deduct}.join(
                   QLatin1Char('|'))
                 : QStringLiteral("<none>");
    };
    struct Case {
        const char *name, *department, *no;
        bool byNumber;
        const char *found;
    };
    // An empty department means no restriction. 李四 alone matches E1 and E2 and so gives nothing,
    // while 李四 with IT leaves only E2. An ambiguous match is treated like no match, so the dialog
    // is never filled from an arbitrary one of several rows.
    const Case cases[] = {
        {"王五", "", "", false, "IT|王五|E3|A-3|5000|700|140"},
        {"李四", "IT", "", false, "IT|李四|E2|A-2|4000|600|130"},
        {"李四", "", "", false, "<none>"},    // two rows share the name
        {"李四", "HR", "", false, "<none>"},  // none in that department
        {"", "IT", "", false, "<none>"},      // no name shown
        {"", "", "E1", true, "财务|李四|E1|A-1|3000|500|120"},
        {"", "", "E4", true, "<none>"},  // two rows share the number
        {"", "", "E9", true, "<none>"},
        {"", "", "e1", true, "财务|李四|E1|A-1|3000|500|120"},  // numbers compare without case
    };
    for (const Case &c : cases) {
        const auto row = c.byNumber ? FindWageBaseByNumber(database.connection, QString::fromUtf8(c.no))
                                    : FindWageBaseByName(database.connection, QString::fromUtf8(c.name),
                                                         QString::fromUtf8(c.department));
        EXPECT_EQ(text(row), QString::fromUtf8(c.found)) << c.name << c.department << c.no;
    }
}

TEST(WageBulk, RequestApprovalSparesPaidRecordsAndSignTakesOnlyPendingOnes)
{
    TestDatabase database;
    ASSERT_TRUE(database.ok());
    // One row for each situation: a is untouched, b is paid, c is already signed, and d has the
    // pending status with a trailing space.
    ASSERT_TRUE(database.exec(QStringLiteral(
        "insert into T_pay (Name, status, checked, sendto, sendstate) values "
        "('a', '--', '', '', ' '), ('b', '已发放', '', 'x', '已发送'), ('c', 'Signed', 'old', '', '新'), "
        "('d', '待审批 ', '', '', ' ')")));
    ASSERT_TRUE(RequestApprovalOfUnpaid(database.connection, QStringLiteral("(HR)王五;(IT)Li"),
                                        QStringLiteral("10.0.0.2;10.0.0.3")));
    // Only the paid row b is spared. The signed row c is put up for approval again, and d gets the
    // exact status without its space.
    EXPECT_EQ(database.rows(QStringLiteral("select Name, status, checker, sendto, sendstate from T_pay order by id")),
              (QStringList{QStringLiteral("a|待审批|(HR)王五;(IT)Li|10.0.0.2;10.0.0.3|待审批"),
                           QStringLiteral("b|已发放||x|已发送"),
                           QStringLiteral("c|待审批|(HR)王五;(IT)Li|10.0.0.2;10.0.0.3|待审批"),
                           QStringLiteral("d|待审批|(HR)王五;(IT)Li|10.0.0.2;10.0.0.3|待审批")}));

    // The request has just overwritten d's status, so the trailing space is put back to have one
    // row that signing must pass over.
    ASSERT_TRUE(database.exec(QStringLiteral("update T_pay set status='待审批 ' where Name='d'")));
    ASSERT_TRUE(SignPendingApprovals(database.connection, QStringLiteral("(HR)王五"), QStringLiteral("10.0.0.1")));
    // Signing sets the status, the signer, the address and the sending state together. In row c
    // the earlier "old" is gone from checked, leaving the new signer alone.
    EXPECT_EQ(database.rows(QStringLiteral("select Name, status, checked, sendto, sendstate from T_pay order by id")),
              (QStringList{QStringLiteral("a|已审批|(HR)王五|10.0.0.1|待通过"), QStringLiteral("b|已发放||x|已发送"),
                           QStringLiteral("c|已审批|(HR)王五|10.0.0.1|待通过"),
                           // Only an exact "待审批" is signed.
                           QStringLiteral("d|待审批 ||10.0.0.2;10.0.0.3|待审批")}));
}
