// "SendThings" and "SendUseThings" as a peer speaks them: raw lines over a plain socket to the
// receivers, on a workstation whose user is (IT)Li. Neither command has a body.

#include "ReceiverFixture.h"

#include "client/records/Things.h"

using namespace records;
using records_test::runSteps;
using records_test::Step;

namespace {

// Runs the purchase receiver on a workstation whose user is (IT)Li. Tests send raw lines and then
// compare the whole table, so a row added or changed by mistake shows up as readily as one that is
// absent.
class ThingsReceiverTest : public records_test::ReceiverFixture {
protected:
    ThingsReceiverTest() : ReceiverFixture(ThingsType(), QStringLiteral("IT"), QStringLiteral("Li")) {}
    // Rows come back in order of arrival, with the columns joined by "|". Both sendto and
    // sendstate are selected so that a value written there is noticed: empty, they leave the two
    // bars at the end of "Have stocks||".
    QStringList purchases()
    {
        return database.rows(QStringLiteral(
            "select date, title, department, name, price, count, remain, state, sendto, sendstate from T_things order by id"));
    }
};

class UseThingsReceiverTest : public records_test::ReceiverFixture {
protected:
    UseThingsReceiverTest() : ReceiverFixture(UseThingsType(), QStringLiteral("IT"), QStringLiteral("Li")) {}
    QStringList requisitions()
    {
        return database.rows(QStringLiteral(
            "select date, title, department, name, state, msgid, replyto, sendto, sendstate from T_use_things order by id"));
    }
};

}  // namespace

TEST_F(ThingsReceiverTest, KeepsTheFirstCopyByTitleAndDateWithoutASendState)
{
    // The price is expected back as "12.5" and the count as "4", the same text that was sent.
    const QString stapler = QStringLiteral("2026-12-01|订书机|销售部|李四|12.5|4|3|Have stocks||");
    const QString later = QStringLiteral("2026-12-02|订书机|销售部|李四|13|5|0|Used up||");
    // A step holds its description, the line, the body (empty throughout here), the expected reply
    // and the complete table afterwards. The steps share one database, so their order matters: the
    // refusal in the second needs the row stored by the first.
    const std::vector<Step> steps = {
        {"every field in its column; no send state written",
         "SendThings;(销售部)李四;2026-12-01;订书机;销售部;李四;12.5;4;3;Have stocks",
         "",
         "RpSendThings;ret=1",
         {stapler}},
        {"the same title and date again is refused, whatever changed",
         "SendThings;(销售部)李四;2026-12-01;订书机;销售部;李四;99;1;1;Used up",
         "",
         "RpSendThings;ret=0",
         {stapler}},
        {"the same title on another date is another purchase",
         "SendThings;(销售部)李四;2026-12-02;订书机;销售部;李四;13;5;0;Used up",
         "",
         "RpSendThings;ret=1",
         {stapler, later}},
        {"a price that is not a number: no reply, nothing stored",
         "SendThings;(销售部)李四;2026-12-03;笔;销售部;李四;cheap;1;1;Have stocks",
         "",
         "",
         {stapler, later}},
        {"a count that is not a number",
         "SendThings;(销售部)李四;2026-12-03;笔;销售部;李四;1;two;1;Have stocks",
         "",
         "",
         {stapler, later}},
        {"a surplus that is not a number",
         "SendThings;(销售部)李四;2026-12-03;笔;销售部;李四;1;1;1x;Have stocks",
         "",
         "",
         {stapler, later}},
    };
    // The query is passed as a lambda so that the table can be read afresh for a step instead of
    // being captured once before the first line is sent.
    runSteps(*this, steps, [this] { return purchases(); });
    // Kind 9 only rings; the stored purchases announce themselves, the refused one does not.
    EXPECT_EQ(notices(), (QStringList{QStringLiteral("9:(销售部)李四"), QStringLiteral("9:(销售部)李四")}));
    // Neither the refusal nor the three unreadable numbers may leave a status text on the
    // workstation.
    EXPECT_TRUE(statuses().isEmpty());
}

TEST_F(UseThingsReceiverTest, KeepsTheFirstCopyByTitleAndIdentity)
{
    // The expected rows share department and name, so title and identity alone tell them apart:
    // paper and pens have the same identity, paper and again the same title.
    const QString paper = QStringLiteral("2026-12-02|A4纸|销售部|李四|Apply|202612021234|10.0.0.7||新");
    const QString pens = QStringLiteral("2026-12-02|笔|销售部|李四|Apply|202612021234|10.0.0.7||新");
    const QString again = QStringLiteral("2026-12-03|A4纸|销售部|李四|Has been received|202612035678|10.0.0.8||新");
    // The key is the title together with the identity. The second step repeats both with a new
    // state and must leave "Apply" in place, while the third and fourth each change one half of
    // the key and so add a row.
    const std::vector<Step> steps = {
        {"every field in its column, the IP as the reply address, unread",
         "SendUseThings;(销售部)李四;2026-12-02;A4纸;销售部;李四;Apply;202612021234;10.0.0.7",
         "",
         "RpSendUseThings;ret=1",
         {paper}},
        {"the same title and identity: refused, a state change does not travel back",
         "SendUseThings;(销售部)李四;2026-12-02;A4纸;销售部;李四;Has been received;202612021234;10.0.0.7",
         "",
         "RpSendUseThings;ret=0",
         {paper}},
        {"the same identity with another title is another requisition",
         "SendUseThings;(销售部)李四;2026-12-02;笔;销售部;李四;Apply;202612021234;10.0.0.7",
         "",
         "RpSendUseThings;ret=1",
         {paper, pens}},
        {"a forward from the page has a new identity and arrives as a new row",
         "SendUseThings;(销售部)李四;2026-12-03;A4纸;销售部;李四;Has been received;202612035678;10.0.0.8",
         "",
         "RpSendUseThings;ret=1",
         {paper, pens, again}},
    };
    runSteps(*this, steps, [this] { return requisitions(); });
    // Four lines arrive but three notices are expected, one for each stored row. The refused
    // duplicate does not ring.
    EXPECT_EQ(notices(), (QStringList(3, QStringLiteral("16:(销售部)李四"))));
}
