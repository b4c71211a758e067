// Queuing a row for the send run, as the pages and the dialogs do it, on a real database file: the
// addresses, the send state, the approvers, the display state and the MsgID each type gives it.

#include "../db/TestDatabase.h"

#include "client/records/Doc.h"
#include "client/records/Evection.h"
#include "client/records/Leave.h"
#include "client/records/Pay.h"
#include "client/records/RecordEngine.h"
#include "client/records/Things.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace records;

namespace {

// Queues one row per case with QueueRow and reads it back to check what the send run will find.
// Each case is turned into an inserted row, which is opened, put into edit mode, handed to
// QueueRow and posted; a second query then supplies the values to compare. The enum says whether
// the stored MsgID must equal the one before or be a fresh, non-empty one.
enum class Id { Kept, New };

struct QueueCase {
    const char *name;
    // A function, called only in the test body, so that building the case table touches no record
    // type.
    RecordType &(*type)();
    QueueAction action;
    QueueOrigin origin;
    const char *msgid;  // the row's MsgID before
    const char *state;  // the display state after
    Id id;
};

// GoogleTest finds this through the namespace of QueueCase; without it a failing case would be
// printed as raw bytes.
void PrintTo(const QueueCase &c, std::ostream *out)
{
    *out << c.name;
}

constexpr auto Send = QueueAction::Send;
constexpr auto Request = QueueAction::RequestApproval;
constexpr auto Dialog = QueueOrigin::Dialog;
constexpr auto Page = QueueOrigin::Page;

// The case names call Send from a dialog a submit and Send from a page a forward. The same action
// differs by type and origin: forwarding a requisition replaces M1, forwarding a leave keeps it,
// and only the forwarded wage changes its state on Send. The trip request starts with an empty
// MsgID and must keep it empty.
std::vector<QueueCase> cases()
{
    return {
        {"LeaveSubmitGivesAMissingMsgID", LeaveType, Send, Dialog, "", "Draft", Id::New},
        {"LeaveSubmitKeepsItsMsgID", LeaveType, Send, Dialog, "M1", "Draft", Id::Kept},
        {"LeaveRequestIsANewApplication", LeaveType, Request, Dialog, "M1", "Request approval", Id::New},
        {"LeaveForwardGivesAMissingMsgID", LeaveType, Send, Page, "", "Draft", Id::New},
        {"LeaveForwardKeepsItsMsgID", LeaveType, Send, Page, "M1", "Draft", Id::Kept},
        {"RequisitionForwardIsANewRecord", UseThingsType, Send, Page, "M1", "Draft", Id::New},
        {"RequisitionSubmitKeepsItsMsgID", UseThingsType, Send, Dialog, "M1", "Draft", Id::Kept},
        {"WageForwardPaysOut", PayType, Send, Page, "M1", "已发放", Id::Kept},
        {"WageSubmitLeavesTheState", PayType, Send, Dialog, "M1", "Draft", Id::Kept},
        {"DocumentRequestFromThePage", DocType, Request, Page, "M1", "待审批", Id::Kept},
        {"TripRequestFromTheDialog", EvectionType, Request, Dialog, "", "Request approval", Id::Kept},
    };
}

class QueueRowTest : public ::testing::TestWithParam<QueueCase> {
protected:
    // GoogleTest builds a new fixture for each case, so the table holds just the one inserted row
    // and the queries need no condition.
    TestDatabase database;
};

TEST_P(QueueRowTest, SetsTheRowUpForTheSendRun)
{
    const QueueCase &c = GetParam();
    const RecordType &type = c.type();
    ASSERT_TRUE(database.ok()) << database.error().toStdString();
    // The display state has a different column per type. Draft marks it, so a case expecting Draft
    // proves that the state was left alone.
    ASSERT_TRUE(database.exec(QStringLiteral("insert into %1 (%2, sendstate, MsgID) values ('Draft', ' ', '%3')")
                                  .arg(type.table, type.stateColumn, QString::fromUtf8(c.msgid))))
        << database.error().toStdString();

    db::Query row(database.connection, QStringLiteral("select * from ") + type.table);
    ASSERT_TRUE(row.Open());
    ASSERT_TRUE(row.Edit());
    const QString checker = QStringLiteral("(IT)Wang;(IT)Zhao");
    QueueRow(type, row, {{QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}, checker, c.action, c.origin});
    ASSERT_TRUE(row.Post()) << row.lastError().toStdString();

    // A new query reads what was stored, not what the edited row still holds in memory.
    db::Query stored(database.connection, QStringLiteral("select * from ") + type.table);
    ASSERT_TRUE(stored.Open());
    EXPECT_EQ(stored.asText(QStringLiteral("sendto")).toStdString(), "10.0.0.1;10.0.0.2");
    EXPECT_EQ(stored.asText(QStringLiteral("sendstate")), c.action == Send ? StatePendingSend : StatePendingApproval)
        << stored.asText(QStringLiteral("sendstate")).toStdString();
    // The approvers are passed in every case but compared only for a request.
    if (c.action == Request) {
        EXPECT_EQ(stored.asText(QStringLiteral("checker")).toStdString(), checker.toStdString());
    }
    EXPECT_EQ(stored.asText(type.stateColumn).toStdString(), c.state);
    const QString msgid = stored.asText(QStringLiteral("MsgID"));
    if (c.id == Id::Kept) {
        EXPECT_EQ(msgid.toStdString(), c.msgid);
    } else {
        EXPECT_FALSE(msgid.isEmpty());
        EXPECT_NE(msgid, QString::fromUtf8(c.msgid));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, QueueRowTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<QueueCase> &info) { return std::string(info.param.name); });

}  // namespace
