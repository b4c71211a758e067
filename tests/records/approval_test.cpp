#include "client/records/Approval.h"
#include "client/records/LineCodec.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace records;

TEST(ApprovalRule, Cases)
{
    struct Case { const char *checker, *checked, *state; };
    const Case cases[] = {
        {"", "", "Signed"},
        {"", "(IT)Li", "Signed"},
        {"(IT)Li", "", "Request approval"},
        {"(IT)Li", "(IT)Li", "Signed"},
        {"(IT)Li;(HR)Wang", "(IT)Li", "Request approval"},
        {"(IT)Li;(HR)Wang", "(HR)Wang;(IT)Li", "Signed"},
        // A plain substring test: an entry inside another signer's identity counts as signed.
        {"(IT)Li", "(IT)Lin", "Signed"},
        // A trailing ";" leaves nothing more to cut; an empty entry never occurs.
        {"(IT)Li;", "(IT)Li", "Signed"},
        {";(IT)Li", "(IT)Li", "Request approval"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ApprovalRule(QString::fromUtf8(c.checker), QString::fromUtf8(c.checked)), QString::fromUtf8(c.state))
            << c.checker << " / " << c.checked;
}

TEST(Signing, AddsEachIdentityOnce)
{
    EXPECT_EQ(AddSignature(QString(), QStringLiteral("(IT)Li")), QStringLiteral("(IT)Li"));
    EXPECT_EQ(AddSignature(QStringLiteral("(IT)Li"), QStringLiteral("(HR)王")), QStringLiteral("(IT)Li;(HR)王"));
    EXPECT_EQ(AddSignature(QStringLiteral("(IT)Li;(HR)王"), QStringLiteral("(IT)Li")), QStringLiteral("(IT)Li;(HR)王"));
    EXPECT_TRUE(IsApprover(QStringLiteral("(IT)Li;(HR)王"), QStringLiteral("(HR)王")));
    EXPECT_FALSE(IsApprover(QStringLiteral("(IT)Lin"), QStringLiteral("(IT)Li")));
    EXPECT_FALSE(IsApprover(QString(), QString()));
}

TEST(MsgID, IsTodayFollowedByTicks)
{
    const QString id = NewMsgID();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(id.startsWith(today));
    bool ok = false;
    id.mid(today.size()).toLongLong(&ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(RecipientList({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}), QStringLiteral("10.0.0.1;10.0.0.2"));
    EXPECT_EQ(RecipientList({}), QString());
}

TEST(LineCodec, ValuesNeverShiftFields)
{
    EXPECT_EQ(LineValue(QStringLiteral("a;b\r\nc\nd")), QStringLiteral("a；b c d"));
    EXPECT_EQ(ListToLine(QStringLiteral("(IT)Li;(HR)Wang")), QStringLiteral("(IT)Li|(HR)Wang"));
    EXPECT_EQ(ListToLine(QStringLiteral("(IT)Li")), QStringLiteral("(IT)Li"));
    EXPECT_EQ(ListFromLine(ListToLine(QStringLiteral("(IT)Li;(HR)Wang"))), QStringLiteral("(IT)Li;(HR)Wang"));
}
