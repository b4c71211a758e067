// "SendPay" as a peer speaks it: raw lines and bytes over a plain socket to the receiver.

#include "ReceiverFixture.h"

#include "client/records/Pay.h"
#include "platform/ansi/Ansi.h"

#include <gtest/gtest.h>

using namespace records;

namespace {

// The twenty fields after "发送", each value distinct.
const QStringList Fields = {
    QStringLiteral("2026-11-30"),
    QStringLiteral("财务"),
    QStringLiteral("李四"),
    QStringLiteral("E042"),
    QStringLiteral("6222-0001"),
    QStringLiteral("3000"),
    QStringLiteral("500"),
    QStringLiteral("200"),
    QStringLiteral("10.5"),
    QStringLiteral("3"),
    QStringLiteral("50"),
    QStringLiteral("100"),
    QStringLiteral("7"),
    QStringLiteral("3180"),
    QStringLiteral("待审批"),
    QStringLiteral("(HR)王五"),
    QStringLiteral("(IT)Li|(HR)王五"),
    QStringLiteral("P1"),
    QStringLiteral("10.9.0.1"),
    QStringLiteral("6"),
};
// The columns they land in, in the same order (the last two: the reply address and the note).
const char *Columns = "ondate, Department, Name, \"NO\", Account, basic, allowance, overtime, other, revenue, "
                      "deduct1, deduct2, deduct3, money, status, checked, checker, MsgID, ReplyTo, \"desc\"";

// Runs the pay receiver for (IT)Li. The helpers build a line from the valid record in Fields, with
// one value replaced where a test needs it, and read the table back in that same field order.
class PayReceiverTest : public records_test::ReceiverFixture {
protected:
    PayReceiverTest() : ReceiverFixture(PayType(), QStringLiteral("IT"), QStringLiteral("Li")) {}

    // Builds the command from the sender (财务)张三, the action word and the fields, and encodes it as
    // one string. The list may have any length: a signature passes only a MsgID, which gives
    // "SendPay;(财务)张三;签;P9".
    static QByteArray line(QStringList fields, const QString &action = QStringLiteral("发送"))
    {
        return ansi::encode(QStringLiteral("SendPay;(财务)张三;") + action + QLatin1Char(';')
                            + fields.join(QLatin1Char(';')));
    }
    // Changes one value in a copy, so the shared Fields stay valid for the next case. The index
    // counts from zero and must lie within 0 to 19; 13 is the money, 18 the reply address and 19
    // the length of the note.
    static QStringList with(int index, const QString &value)
    {
        QStringList fields = Fields;
        fields[index] = value;
        return fields;
    }
    // Selecting by Columns keeps value i of a row in step with entry i of Fields, which the
    // comparison by index depends on.
    QStringList stored() { return database.rows(QStringLiteral("select %1 from T_pay").arg(QLatin1String(Columns))); }
};

}  // namespace

TEST_F(PayReceiverTest, StoresEveryFieldInItsColumn)
{
    // The last field announces 6 bytes and "十一月" takes exactly 6 in the ANSI encoding, two for
    // each character. The "rest" behind it lies beyond the announced length and must not end up in
    // the note.
    EXPECT_EQ(exchange(line(Fields), ansi::encode(QStringLiteral("十一月")) + "rest"), QByteArray("RpSendPay;ret=1"));
    QStringList expected = Fields;
    // The approver list travels with "|" because ";" separates the fields, and it is stored with
    // ";". That also keeps the split of the row at "|" below correct.
    expected[16] = QStringLiteral("(IT)Li;(HR)王五");
    // Field 19 is sent as the length "6", but its column holds the text that the length announced.
    expected[19] = QStringLiteral("十一月");
    const QStringList rows = stored();
    ASSERT_EQ(rows.size(), 1);
    const QStringList columns = QString::fromLatin1(Columns).split(QStringLiteral(", "));
    const QStringList values = rows.front().split(QLatin1Char('|'));
    // Stops the test when the row splits into another number of values, since the loop below
    // indexes both lists with the same i.
    ASSERT_EQ(values.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(values[i], expected[i]) << columns[i].toStdString();
    EXPECT_EQ(database.rows(QStringLiteral("select sendstate from T_pay")), QStringList{QStringLiteral("新")});
    EXPECT_EQ(notices(), QStringList{QStringLiteral("14:(财务)张三")});

    // A second arrival of P1 updates the one row.
    QStringList again = with(13, QStringLiteral("3170"));
    // A length of 0 means that no note follows, so this exchange needs no body.
    again[19] = QStringLiteral("0");
    EXPECT_EQ(exchange(line(again)), QByteArray("RpSendPay;ret=1"));
    // The count and the money together show that the new amount replaced the old 3180 in the same
    // row, and that no second row was added.
    EXPECT_EQ(database.rows(QStringLiteral("select count(*), money from T_pay")), QStringList{QStringLiteral("1|3170")});
}

TEST_F(PayReceiverTest, RefusesOwnAddressAndAmountsThatAreNoNumbers)
{
    // One field of the valid record is replaced in each case. An empty reply means that the
    // receiver must close without answering, which is distinct from the refusal "ret=0".
    struct Case {
        int field;
        QString value;
        QByteArray reply;
    };
    // Field 18 set to the receiver's own address is a readable line, so it is refused with a
    // reply. Fields 5 to 13 are the amounts and 19 is the length; a value there that does not read
    // as a number, even "inf" or "1,5", gets silence.
    const Case cases[] = {
        {18, localIP, "RpSendPay;ret=0"}, {5, QStringLiteral("3千"), ""},  {6, QStringLiteral("abc"), ""},
        {7, QStringLiteral("1,5"), ""},   {8, QStringLiteral("--1"), ""},  {9, QStringLiteral("10%"), ""},
        {10, QStringLiteral("x"), ""},    {11, QStringLiteral("1 2"), ""}, {12, QStringLiteral("7元"), ""},
        {13, QStringLiteral("inf"), ""},  {19, QStringLiteral("six"), ""},
    };
    // The body has the 6 bytes that the untouched length field announces, so an amount is the only
    // thing wrong in its case and not a short note.
    for (const Case &c : cases)
        EXPECT_EQ(exchange(line(with(c.field, c.value)), "xxxxxx"), c.reply) << c.field;
    // Checked once after the loop: a row stored by any case would still be there.
    EXPECT_EQ(database.rows(QStringLiteral("select count(*) from T_pay")), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(notices().isEmpty());
}

TEST_F(PayReceiverTest, SignaturesByMsgIDWithAnyOtherActionWord)
{
    // The one approver is (财务)张三, the sender that line() writes into the command, so a single
    // signature completes the list. The send state starts as "已发送" to make its change to "新"
    // visible.
    ASSERT_TRUE(database.exec(QStringLiteral("insert into T_pay (Name, status, checker, checked, MsgID, sendstate) "
                                             "values ('李四', '待审批', '(财务)张三', '', 'P9', '已发送')")));
    EXPECT_EQ(exchange(line({QStringLiteral("P9")}, QStringLiteral("签"))), QByteArray("RpSendPay;ret=1"));
    // A record the receiver does not hold: acknowledged, announced, nothing changes.
    EXPECT_EQ(exchange(line({QStringLiteral("P0")}, QStringLiteral("审批"))), QByteArray("RpSendPay;ret=1"));
    // There is still one row, so the signature for the unknown P0 did not create a record. For P9
    // the signer has moved into checked and the status has become "Signed".
    EXPECT_EQ(database.rows(QStringLiteral("select status, checked, sendstate from T_pay")),
              QStringList{QStringLiteral("Signed|(财务)张三|新")});
    // Both signatures ring, the one for the unknown record included.
    EXPECT_EQ(notices().size(), 2);
}
