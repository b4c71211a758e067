// "SendFinance" as a peer speaks it: raw lines and bytes over a plain socket to the receiver.

#include "ReceiverFixture.h"

#include "client/records/Finance.h"
#include "platform/ansi/Ansi.h"

#include <QLocale>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace records;

namespace {

class FinanceReceiverTest : public records_test::ReceiverFixture {
protected:
    FinanceReceiverTest() : ReceiverFixture(FinanceType(), QStringLiteral("IT"), QStringLiteral("Li")) {}

    // The ten fields after "发送", each value distinct, so that a field read in another's place
    // shows in the stored row.
    static QByteArray voucher(const QString &msgid, const QString &money, const QString &address, qint64 length,
                              const QString &status = QStringLiteral("Request approval"))
    {
        return ansi::encode(QStringLiteral("SendFinance;(财务)张三;发送;2026-12-01;in;办公用品;") + money
                            + QLatin1Char(';') + status + QStringLiteral(";(HR)王五|(财务)张三;(IT)Li|(HR)王五;")
                            + msgid + QLatin1Char(';') + address + QLatin1Char(';') + QString::number(length));
    }
    QStringList stored()
    {
        return database.rows(QStringLiteral("select ondate, kind, title, money, status, checked, checker, MsgID, "
                                            "ReplyTo, \"desc\", sendstate from T_finance order by id"));
    }
};

}  // namespace

TEST_F(FinanceReceiverTest, StoresEveryFieldInItsColumnAndUpdatesByMsgID)
{
    const QByteArray explain = ansi::encode(QStringLiteral("购买打印纸"));  // 10 bytes
    EXPECT_EQ(exchange(voucher(QStringLiteral("F1"), QStringLiteral("123.45"), QStringLiteral("10.9.0.1"), 10),
                       explain + "not part of it"),
              QByteArray("RpSendFinance;ret=1"));
    EXPECT_EQ(stored(), QStringList{QStringLiteral("2026-12-01|in|办公用品|123.45|Request approval|(HR)王五;(财务)张三|"
                                                   "(IT)Li;(HR)王五|F1|10.9.0.1|购买打印纸|新")});
    EXPECT_EQ(notices(), QStringList{QStringLiteral("18:(财务)张三")});

    // The same MsgID again overwrites the row, its status and lists included, and marks it new.
    database.exec(QStringLiteral("update T_finance set sendstate=' ', checked='', checker=''"));
    EXPECT_EQ(exchange(voucher(QStringLiteral("F1"), QStringLiteral("-7"), QStringLiteral("10.9.0.2"), 0,
                               QStringLiteral("Signed"))),
              QByteArray("RpSendFinance;ret=1"));
    EXPECT_EQ(stored(), QStringList{QStringLiteral("2026-12-01|in|办公用品|-7|Signed|(HR)王五;(财务)张三|"
                                                   "(IT)Li;(HR)王五|F1|10.9.0.2||新")});
}

TEST_F(FinanceReceiverTest, RefusesOwnAddressAndUnreadableLines)
{
    struct Case {
        QByteArray line;
        QByteArray reply;
    };
    const Case cases[] = {
        // The announced sender address is the receiver's own.
        {voucher(QStringLiteral("F2"), QStringLiteral("5"), localIP, 3), "RpSendFinance;ret=0"},
        // An amount that is not a number.
        {voucher(QStringLiteral("F3"), QStringLiteral("12元"), QStringLiteral("10.9.0.1"), 3), ""},
        {voucher(QStringLiteral("F4"), QStringLiteral("1,5"), QStringLiteral("10.9.0.1"), 3), ""},
        // Lengths that are no byte count.
        {ansi::encode(QStringLiteral("SendFinance;(财务)张三;发送;2026-12-01;in;t;1;s;;;F5;10.9.0.1;abc")), ""},
        {ansi::encode(QStringLiteral("SendFinance;(财务)张三;发送;2026-12-01;in;t;1;s;;;F6;10.9.0.1;-3")), ""},
        {ansi::encode(QStringLiteral("SendFinance;(财务)张三;发送;2026-12-01")), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(exchange(c.line, "abc"), c.reply) << c.line.constData();
    EXPECT_EQ(database.rows(QStringLiteral("select count(*) from T_finance")), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(notices().isEmpty());
}

TEST_F(FinanceReceiverTest, AmountsAreStoredWithAPointWhicheverSeparatorCame)
{
    const auto restore = qScopeGuard([before = QLocale()] { QLocale::setDefault(before); });
    // The receiver's locale, the amount on the line, and what is stored ("" when the connection
    // is closed with no reply and nothing stored).
    struct Case {
        QLocale locale;
        const char *sent, *stored;
    };
    const Case cases[] = {
        {QLocale::c(), "12.50", "12.5"},
        {QLocale::c(), "12,50", ""},
        {QLocale(QLocale::German), "12,50", "12.5"},
        {QLocale(QLocale::German), "12.5", "12.5"},
        {QLocale(QLocale::German), "1.000,5", ""},
        {QLocale(QLocale::German), "12,5,0", ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        QLocale::setDefault(c.locale);
        const QString msgid = QStringLiteral("N") + QString::number(++n);
        const bool taken = *c.stored;
        EXPECT_EQ(exchange(voucher(msgid, QString::fromLatin1(c.sent), QStringLiteral("10.9.0.1"), 0)),
                  taken ? QByteArray("RpSendFinance;ret=1") : QByteArray())
            << c.sent << " " << c.locale.name().toStdString();
        EXPECT_EQ(database.rows(QStringLiteral("select money from T_finance where MsgID='%1'").arg(msgid)),
                  taken ? QStringList{QString::fromLatin1(c.stored)} : QStringList())
            << c.sent;
    }
}

TEST_F(FinanceReceiverTest, AnyOtherActionIsASignatureKeyedOnMsgID)
{
    // The applicant's voucher awaits two approvers.
    ASSERT_TRUE(
        database.exec(QStringLiteral("insert into T_finance (title, status, checker, checked, MsgID, sendstate) values "
                                     "('纸', 'Request approval', '(财务)张三;(HR)王五', '', 'S1', '已发送')")));
    struct Step {
        const char *line;
        const char *checked;
        const char *status;
    };
    const Step steps[] = {
        {"SendFinance;(财务)张三;审批;S1", "(财务)张三", "Request approval"},
        // Signing twice adds the identity once.
        {"SendFinance;(财务)张三;签字;S1", "(财务)张三", "Request approval"},
        // Not an approver of the voucher: acknowledged, nothing changes.
        {"SendFinance;(IT)赵六;审批;S1", "(财务)张三", "Request approval"},
        // Another voucher's identity changes nothing here.
        {"SendFinance;(HR)王五;审批;S2", "(财务)张三", "Request approval"},
        {"SendFinance;(HR)王五;xyz;S1", "(财务)张三;(HR)王五", "Signed"},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(exchange(ansi::encode(QString::fromUtf8(s.line))), QByteArray("RpSendFinance;ret=1")) << s.line;
        EXPECT_EQ(database.rows(QStringLiteral("select checked, status, sendstate from T_finance")),
                  QStringList{QString::fromUtf8(s.checked) + QLatin1Char('|') + QString::fromUtf8(s.status)
                              + QStringLiteral("|新")})
            << s.line;
    }
    EXPECT_EQ(notices().size(), 5);
}
