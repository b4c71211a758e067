// Finance vouchers and wage records between workstations: each with its own database file and
// command server on loopback, the engine sending over real sockets.

#include "Workstations.h"

#include "client/records/Finance.h"
#include "client/records/Pay.h"

#include <gtest/gtest.h>

using namespace records;
using records_test::Workstation;

namespace {

using WageEngineTest = records_test::ThreeWorkstations;

// Inserts one row of `table` with the given columns; returns false when it fails.
bool insert(Workstation &w, const QString &table, const QList<QPair<QString, QString>> &values)
{
    // The condition is never true, so no existing row is loaded, but the result still has the
    // table's columns for Append and setValue to work on.
    db::Query q(w.database.connection, QStringLiteral("select * from ") + table + QStringLiteral(" where 1=2"));
    if (!q.Open() || !q.Append())
        return false;
    for (const auto &[column, value] : values)
        q.setValue(column, value);
    // Until Post the new row exists only in the query; its result tells whether the row was
    // stored.
    return q.Post();
}

// Signs the first row of the type's table and sends the signature, so the table should hold just
// the row meant. A failed ASSERT leaves only this helper; the calling test goes on and fails at
// its own checks.
void signAndSend(Workstation &approver, const RecordType &type)
{
    db::Query q(approver.database.connection, QStringLiteral("select * from ") + type.table);
    ASSERT_TRUE(q.Open());
    ASSERT_FALSE(q.IsEmpty());
    q.Edit();
    SignRow(type, q, approver.identity);
    // Must come before RunSend, which is not handed this query and can see the signature only once
    // it is stored.
    ASSERT_TRUE(q.Post());
    RunSend(type, approver.context());
}

}  // namespace

TEST_F(WageEngineTest, VoucherTravelsWholeAndIsSignedBack)
{
    // Two approvers and two addresses: workstation b signs as (IT)Li and c as (HR)王五, so the
    // voucher is complete only after both have answered.
    ASSERT_TRUE(insert(a, QStringLiteral("T_finance"),
                       {{QStringLiteral("ondate"), QStringLiteral("2026-12-02")},
                        {QStringLiteral("kind"), QStringLiteral("in")},
                        {QStringLiteral("title"), QStringLiteral("退款; 第二笔")},
                        {QStringLiteral("money"), QStringLiteral("88.8")},
                        {QStringLiteral("status"), QStringLiteral("Request approval")},
                        {QStringLiteral("checker"), QStringLiteral("(IT)Li;(HR)王五")},
                        {QStringLiteral("checked"), QString()},
                        {QStringLiteral("desc"), QStringLiteral("两行\n说明")},
                        {QStringLiteral("MsgID"), QStringLiteral("V1")},
                        {QStringLiteral("sendto"), QStringLiteral("127.0.0.2;127.0.0.3")},
                        {QStringLiteral("sendstate"), QStringLiteral("待审批")}}));
    // The checks that follow read all three databases at once, so they rely on the sending being
    // finished when this returns.
    RunSend(FinanceType(), a.context());
    EXPECT_EQ(a.field(QStringLiteral("sendstate"), QStringLiteral("1=1"), QStringLiteral("T_finance")),
              QStringLiteral("已发送"));
    // "desc" is quoted because it is a reserved word in SQL.
    const QString columns = QStringLiteral("ondate, kind, title, money, status, checker, checked, \"desc\", MsgID");
    const QString select = QStringLiteral("select %1 from T_finance").arg(columns);
    // The title's ";" travels as the full-width "；".
    const QStringList expected{
        QStringLiteral("2026-12-02|in|退款； 第二笔|88.8|Request approval|(IT)Li;(HR)王五||两行\n说明|V1")};
    EXPECT_EQ(b.database.rows(select), expected);
    EXPECT_EQ(c.database.rows(select), expected);
    // ReplyTo holds the sender's address, which is where the signatures below have to go; "新"
    // marks the row as newly arrived.
    EXPECT_EQ(b.database.rows(QStringLiteral("select ReplyTo, sendstate from T_finance")),
              QStringList{QStringLiteral("127.0.0.1|新")});

    signAndSend(b, FinanceType());
    // One of two approvers has signed, so the status stays as it was. The sender's row turns from
    // "已发送" to "新", because something arrived for it.
    EXPECT_EQ(a.database.rows(QStringLiteral("select status, checked, sendstate from T_finance")),
              QStringList{QStringLiteral("Request approval|(IT)Li|新")});
    signAndSend(c, FinanceType());
    // The second name completes the checker list, and only now does the status become "Signed".
    // Names are appended in order of arrival, so swapping the two signAndSend calls would change
    // this text.
    EXPECT_EQ(a.database.rows(QStringLiteral("select status, checked from T_finance")),
              QStringList{QStringLiteral("Signed|(IT)Li;(HR)王五")});
    // One notice for each returned signature, carrying the signer's identity and not that of the
    // voucher's sender.
    EXPECT_EQ(a.notices(), (QStringList{QStringLiteral("18:(IT)Li"), QStringLiteral("18:(HR)王五")}));
}

TEST_F(WageEngineTest, SigningALocalVoucherSendsNothing)
{
    // The row has neither a reply address nor a checker: it was made on this workstation and waits
    // for nobody.
    ASSERT_TRUE(
        insert(a, QStringLiteral("T_finance"),
               {{QStringLiteral("title"), QStringLiteral("本地")}, {QStringLiteral("MsgID"), QStringLiteral("V2")}}));
    signAndSend(a, FinanceType());
    // With no checker to wait for, one signature gives "Signed" at once. With no reply address,
    // sendto stays empty and the state goes straight to "已发送", which leaves RunSend nothing to
    // send.
    EXPECT_EQ(a.database.rows(QStringLiteral("select status, checked, sendto, sendstate from T_finance")),
              QStringList{QStringLiteral("Signed|(财务)张三||已发送")});
    EXPECT_TRUE(b.notices().isEmpty());
}

TEST_F(WageEngineTest, WageRecordTravelsWithEveryAmount)
{
    // The nine amounts all differ, so two columns swapped on the way would show up in the
    // comparison. Values such as 500.5 and 3473.8185 also check that decimals survive unrounded.
    ASSERT_TRUE(insert(a, QStringLiteral("T_pay"), {{QStringLiteral("ondate"), QStringLiteral("2026-11-30")},
                                                    {QStringLiteral("Department"), QStringLiteral("销售")},
                                                    {QStringLiteral("Name"), QStringLiteral("李四")},
                                                    {QStringLiteral("NO"), QStringLiteral("E9")},
                                                    {QStringLiteral("Account"), QStringLiteral("6222")},
                                                    {QStringLiteral("basic"), QStringLiteral("3000")},
                                                    {QStringLiteral("allowance"), QStringLiteral("500.5")},
                                                    {QStringLiteral("overtime"), QStringLiteral("200")},
                                                    {QStringLiteral("other"), QStringLiteral("1")},
                                                    {QStringLiteral("revenue"), QStringLiteral("3.3")},
                                                    {QStringLiteral("deduct1"), QStringLiteral("2")},
                                                    {QStringLiteral("deduct2"), QStringLiteral("100")},
                                                    {QStringLiteral("deduct3"), QStringLiteral("4")},
                                                    {QStringLiteral("money"), QStringLiteral("3473.8185")},
                                                    {QStringLiteral("status"), QStringLiteral("已发放")},
                                                    {QStringLiteral("checker"), QStringLiteral("(HR)王五")},
                                                    {QStringLiteral("checked"), QStringLiteral("(HR)王五")},
                                                    {QStringLiteral("desc"), QStringLiteral("十一月工资")},
                                                    {QStringLiteral("MsgID"), QStringLiteral("W1")},
                                                    {QStringLiteral("sendto"), QStringLiteral("127.0.0.2")},
                                                    {QStringLiteral("sendstate"), QStringLiteral("待发送")}}));
    RunSend(PayType(), a.context());
    // Names the columns one by one because sendto, sendstate and ReplyTo rightly differ between
    // sender and receiver. "NO" and "desc" are quoted as they are also SQL keywords.
    const QString select = QStringLiteral(
        "select ondate, Department, Name, \"NO\", Account, basic, allowance, overtime, other, revenue, deduct1, "
        "deduct2, deduct3, money, status, checker, checked, \"desc\", MsgID from T_pay");
    // Compared with the sender's own rows and not with literals, so the way the database prints a
    // number doesn't matter.
    EXPECT_EQ(b.database.rows(select), a.database.rows(select));
    EXPECT_EQ(b.database.rows(QStringLiteral("select ReplyTo, sendstate from T_pay")),
              QStringList{QStringLiteral("127.0.0.1|新")});
    // The receiver's notice names the sender, here workstation a's identity.
    EXPECT_EQ(b.notices(), QStringList{QStringLiteral("14:(财务)张三")});
}
