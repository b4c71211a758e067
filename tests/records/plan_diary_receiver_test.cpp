// "SendPlanCMD" and "SendDiaryCMD" as a peer speaks them: raw lines and bytes over a plain socket
// to the receivers, on a workstation whose user is (IT)Li.

#include "ReceiverFixture.h"

#include "client/records/Diary.h"
#include "client/records/Plan.h"
#include "platform/ansi/Ansi.h"

#include <QRegularExpression>

using namespace records;
using records_test::runSteps;
using records_test::Step;

namespace {

// Speaks the plan and log commands to their receivers as raw lines plus body bytes and checks the
// reply, the stored rows, the status texts and the notices. Two fixtures tie the shared receiver
// fixture to one record type each and read that table back as text rows. The steps of a test share
// one database, so the rows a step expects are the whole table after it, earlier steps included.
// Statuses and notices are compared once, after the last step.
const QString Department = QStringLiteral("IT");
// Names the local user only together with the department: the plan test also sends a plan of
// HR;Li, which must count as somebody else's.
const QString User = QStringLiteral("Li");

class PlanReceiverTest : public records_test::ReceiverFixture {
protected:
    PlanReceiverTest() : ReceiverFixture(PlanType(), Department, User) {}
    QStringList plans()
    {
        // The id orders the rows but is not selected, so the expectations do not depend on its
        // numbering. A column without a value shows as nothing between two bars.
        return database.rows(QStringLiteral(
            "select planname, fromdate, todate, department, name, content, summarize, MsgID, sendstate from T_Plan order by id"));
    }
};

class DiaryReceiverTest : public records_test::ReceiverFixture {
protected:
    DiaryReceiverTest() : ReceiverFixture(DiaryType(), Department, User) {}
    QStringList logs()
    {
        return database.rows(
            QStringLiteral("select date, department, name, content, MsgID, sendstate from T_diary order by id"));
    }
};

}  // namespace

// Three authors end up with a row under MsgID m1, so the MsgID alone does not pick the plan to
// replace: department and name count too.
TEST_F(PlanReceiverTest, RepliesCutsAndReplacesByAuthorAndIdentity)
{
    // The local user's own plan, which no line may touch.
    ASSERT_TRUE(database.exec(QStringLiteral(
        "insert into T_Plan (planname, department, name, content, MsgID, sendstate) values ('own', 'IT', 'Li', 'mine', 'm1', '已发送')")));
    const QString own = QStringLiteral("own|||IT|Li|mine||m1|已发送");
    // 完成审计 takes 8 GBK bytes and 顺利 the next 4, as the line's 8;4 says; the 4 bytes of 多余 are left
    // over. The state 新 is not in the line, the receiver sets it.
    const QString first = QStringLiteral("年度计划|2026-12-01|2026-12-31|财务|张三|完成审计|顺利|m1|新");
    const QString second = QStringLiteral("年度计划|2026-12-01|2026-12-31|财务|张三|改了|好|m1|新");
    const QString otherLi = QStringLiteral("p|2026-12-01|2026-12-02|HR|Li|x||m1|新");
    const std::vector<Step> steps = {
        {"cut by the GBK lengths; bytes beyond them dropped",
         "SendPlanCMD;(财务)张三;年度计划;2026-12-01;2026-12-31;财务;张三;8;4;m1",
         "完成审计顺利多余",
         "RpSendPlan;ret=1",
         {own, first}},
        {"the same author and MsgID: one row, the newer content",
         "SendPlanCMD;(财务)张三;年度计划;2026-12-01;2026-12-31;财务;张三;4;2;m1",
         "改了好",
         "RpSendPlan;ret=1",
         {own, second}},
        {"the local user's name in another department is another author",
         "SendPlanCMD;(HR)Li;p;2026-12-01;2026-12-02;HR;Li;1;0;m1",
         "x",
         "RpSendPlan;ret=1",
         {own, second, otherLi}},
        {"lengths 0 and 0 store both texts empty",
         "SendPlanCMD;(财务)张三;空;2026-12-01;2026-12-01;财务;张三;0;0;m2",
         "",
         "RpSendPlan;ret=1",
         {own, second, otherLi, QStringLiteral("空|2026-12-01|2026-12-01|财务|张三|||m2|新")}},
        {"a plan of the local user is refused",
         "SendPlanCMD;(IT)Li;own;2026-12-01;2026-12-01;IT;Li;3;0;m1",
         "bad",
         "RpSendPlan;ret=0",
         {own, second, otherLi, QStringLiteral("空|2026-12-01|2026-12-01|财务|张三|||m2|新")}},
    };
    runSteps(*this, steps, [this] { return plans(); });

    // The arrival status after the time of day, and the notifications of kind 4.
    const QStringList texts = statuses();
    // Five steps but four texts: a refused plan is not announced, unlike a refused log.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\(财务\\)张三 send Work Plan to you$"))
                    .match(texts[0])
                    .hasMatch())
        << texts[0].toStdString();
    EXPECT_EQ(notices(), (QStringList{QStringLiteral("4:(财务)张三"), QStringLiteral("4:(财务)张三"),
                                      QStringLiteral("4:(HR)Li"), QStringLiteral("4:(财务)张三")}));
}

TEST_F(PlanReceiverTest, UnreadableLengthsGetNoReplyAndStoreNothing)
{
    // In turn: not a number, a negative one, an empty field, exponent notation, and a value above
    // the 32-bit limit of 2147483647.
    for (const char *lengths : {"x;0", "0;-1", ";0", "1e3;0", "99999999999;0"}) {
        const QString line = QStringLiteral("SendPlanCMD;(财务)张三;p;d;d;财务;张三;") + QString::fromUtf8(lengths)
                             + QStringLiteral(";m9");
        // Silence is not the same as a refusal, which would answer RpSendPlan;ret=0.
        EXPECT_EQ(exchange(ansi::encode(line), "abc"), QByteArray()) << lengths;
    }
    EXPECT_EQ(plans(), QStringList());
    EXPECT_EQ(notices(), QStringList());
}

// A log has one text, so its length cuts nothing: the first step announces 4, sends 20 GBK bytes
// and finds all 20 stored. Unlike a plan, a second delivery does not replace the first.
TEST_F(DiaryReceiverTest, KeepsTheFirstCopyAndTheWholeBody)
{
    // The local user's own log: a copy sent back to its author finds it and is refused.
    ASSERT_TRUE(database.exec(QStringLiteral(
        "insert into T_diary (date, department, name, content, MsgID, sendstate) values ('2026-12-15', 'IT', 'Li', 'mine', 'd1', '已发送')")));
    const QString own = QStringLiteral("2026-12-15|IT|Li|mine|d1|已发送");
    // Stored although the local user's own log already holds d1: an equal MsgID under another name
    // is no duplicate.
    const QString first = QStringLiteral("2026-12-16|财务|张三|今天开会, 然后写报告|d1|新");
    const QString lenient = QStringLiteral("2026-12-16|财务|张三|长度不是数字|d2|新");
    const QString empty = QStringLiteral("2026-12-16|财务|张三||d3|新");
    const std::vector<Step> steps = {
        {"the whole body is kept, longer than announced",
         "SendDiaryCMD;(财务)张三;2026-12-16;财务;张三;4;d1",
         "今天开会, 然后写报告",
         "RpSendDiary;ret=1",
         {own, first}},
        {"the same name and MsgID again is refused, the first copy kept",
         "SendDiaryCMD;(财务)张三;2026-12-16;财务;张三;4;d1",
         "改写",
         "RpSendDiary;ret=0",
         {own, first}},
        {"a length that is not a number reads as 0; the body still kept whole",
         "SendDiaryCMD;(财务)张三;2026-12-16;财务;张三;abc;d2",
         "长度不是数字",
         "RpSendDiary;ret=1",
         {own, first, lenient}},
        {"length 0 and no body store an empty log",
         "SendDiaryCMD;(财务)张三;2026-12-16;财务;张三;0;d3",
         "",
         "RpSendDiary;ret=1",
         {own, first, lenient, empty}},
        {"the author's own log sent back is refused",
         "SendDiaryCMD;(IT)Li;2026-12-15;IT;Li;4;d1",
         "mine",
         "RpSendDiary;ret=0",
         {own, first, lenient, empty}},
    };
    runSteps(*this, steps, [this] { return logs(); });

    // Every delivery is announced in the status panel, the refused ones too; only stored ones notify.
    const QStringList texts = statuses();
    ASSERT_EQ(texts.size(), 5);
    // The last text comes from the refused fifth step.
    EXPECT_TRUE(texts[4].endsWith(QStringLiteral(" (IT)Li send Work Log to you"))) << texts[4].toStdString();
    EXPECT_EQ(notices(), (QStringList{QStringLiteral("5:(财务)张三"), QStringLiteral("5:(财务)张三"),
                                      QStringLiteral("5:(财务)张三")}));
}
