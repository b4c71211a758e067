/*
 * Checks the text functions behind approvals: a record's state follows from comparing the list of
 * required signers with the list of those who signed, and signing appends an identity to the
 * second list. It also pins the form of a message id and of recipient lists, and the escaping that
 * lets a value travel in a line whose fields are split at semicolons. The tests share no state, so
 * each stands alone and compares returned values with literals.
 */
#include "client/records/Approval.h"
#include "client/records/LineCodec.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace records;

TEST(ApprovalRule, Cases)
{
    struct Case {
        const char *checker, *checked, *state;
    };
    // An empty checker needs nobody, so it is Signed whatever was checked; otherwise each required
    // entry must be found in checked, in whatever order, and extra signers do no harm.
    const Case cases[] = {
        {"", "", "Signed"},
        {"", "(IT)Li", "Signed"},
        {"(IT)Li", "", "Request approval"},
        {"(IT)Li", "(IT)Li", "Signed"},
        {"(IT)Li;(HR)Wang", "(IT)Li", "Request approval"},
        {"(IT)Li;(HR)Wang", "(HR)Wang;(IT)Li", "Signed"},
        // An entry counts only whole: a name that begins, ends or lies inside another signer's
        // identity is not signed by that signer.
        {"(IT)Li", "(IT)Lin", "Request approval"},
        {"(IT)Li", "(IT)Lin;(HR)Wang", "Request approval"},
        {"(IT)Li;(HR)Wang", "(IT)Lin;(HR)Wang", "Request approval"},
        {"(IT)Lin", "(IT)Li", "Request approval"},
        {"(IT)Li", "(BigIT)Li", "Request approval"},
        {"(IT)Li", "(IT)Lin;(IT)Li", "Signed"},
        {"(IT)Li;(IT)Lin", "(IT)Lin", "Request approval"},
        {"(IT)Li;(IT)Lin", "(IT)Lin;(IT)Li", "Signed"},
        // A list as a line carries it, joined by "|".
        {"(IT)Li|(HR)Wang", "(HR)Wang|(IT)Li", "Signed"},
        {"(IT)Li|(HR)Wang", "(HR)Wangs|(IT)Li", "Request approval"},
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
    // (IT)Li is already the first entry, so the list comes back unchanged instead of ending in a
    // second (IT)Li.
    EXPECT_EQ(AddSignature(QStringLiteral("(IT)Li;(HR)王"), QStringLiteral("(IT)Li")), QStringLiteral("(IT)Li;(HR)王"));
    // A signer whose name is a prefix of one who signed before still signs.
    EXPECT_EQ(AddSignature(QStringLiteral("(IT)Lin"), QStringLiteral("(IT)Li")), QStringLiteral("(IT)Lin;(IT)Li"));
    EXPECT_EQ(AddSignature(QStringLiteral("(IT)Li"), QStringLiteral("(IT)Lin")), QStringLiteral("(IT)Li;(IT)Lin"));
    EXPECT_TRUE(IsApprover(QStringLiteral("(IT)Li;(HR)王"), QStringLiteral("(HR)王")));
    EXPECT_FALSE(IsApprover(QStringLiteral("(IT)Lin"), QStringLiteral("(IT)Li")));
    EXPECT_FALSE(IsApprover(QStringLiteral("(IT)Li"), QStringLiteral("(IT)Lin")));
    EXPECT_TRUE(IsApprover(QStringLiteral("(IT)Lin|(IT)Li"), QStringLiteral("(IT)Li")));
    // An empty list approves nobody, not even an empty identity.
    EXPECT_FALSE(IsApprover(QString(), QString()));
}

TEST(MsgID, IsTodayFollowedByTicks)
{
    const QString id = NewMsgID();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(id.startsWith(today));
    bool ok = false;
    // toLongLong reports failure on empty text, so this also demands at least one digit after the
    // ten characters of the date.
    id.mid(today.size()).toLongLong(&ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(RecipientList({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}),
              QStringLiteral("10.0.0.1;10.0.0.2"));
    EXPECT_EQ(RecipientList({}), QString());
}

TEST(LineCodec, ValuesNeverShiftFields)
{
    // The ASCII semicolon turns into its full-width form, and the pair \r\n becomes one space, not
    // two.
    EXPECT_EQ(LineValue(QStringLiteral("a;b\r\nc\nd")), QStringLiteral("a；b c d"));
    EXPECT_EQ(ListToLine(QStringLiteral("(IT)Li;(HR)Wang")), QStringLiteral("(IT)Li|(HR)Wang"));
    EXPECT_EQ(ListToLine(QStringLiteral("(IT)Li")), QStringLiteral("(IT)Li"));
    EXPECT_EQ(ListFromLine(ListToLine(QStringLiteral("(IT)Li;(HR)Wang"))), QStringLiteral("(IT)Li;(HR)Wang"));
}
