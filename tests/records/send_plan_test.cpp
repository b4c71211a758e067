// The row sender's decisions over the real descriptors: what a pending row sends to whom, and
// what becomes of an address that did not take it.

#include "client/records/Doc.h"
#include "client/records/Duty.h"
#include "client/records/Employee.h"
#include "client/records/Leave.h"
#include "client/records/Plan.h"
#include "client/records/RecordEngine.h"
#include "client/records/Things.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

using namespace records;

namespace {

using Kind = SendPlan::Kind;

// Gives the kinds readable names, so a failed comparison prints "Own" and not a bare number. The
// "?" is reached only by a value outside the listed enumerators.
const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Nothing:
        return "Nothing";
    case Kind::Application:
        return "Application";
    case Kind::Signature:
        return "Signature";
    case Kind::Own:
        return "Own";
    }
    return "?";
}

// The local side of each decision. The document cases compare their author with this name and
// department, and the staff file case drops this IP from its recipients, so changing a value here
// changes what those cases expect.
RecordContext workstation()
{
    RecordContext context;
    context.identity = QStringLiteral("(IT)Li");
    context.department = QStringLiteral("IT");
    context.userName = QStringLiteral("Li");
    context.localIP = QStringLiteral("10.0.0.9");
    return context;
}

FieldValues rowOf(std::initializer_list<std::pair<const char *, const char *>> columns)
{
    FieldValues row;
    for (const auto &[column, value] : columns)
        row.set(QString::fromUtf8(column), QString::fromUtf8(value));
    return row;
}

// One row of the plan table: the input is a descriptor and a row, the rest is the expected plan.
struct PlanCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest demands.
    const char *name;
    // A function and not a descriptor, so the descriptor is fetched when the test runs.
    RecordType &(*type)();
    FieldValues row;
    Kind kind;
    QStringList recipients;  // checked unless the plan is Nothing
    const char *action;      // the application action's word; empty for "发送"
    // True when the row has no MsgID yet and the plan leaves creating one to the first connection.
    bool msgIdAtFirstConnect;
};

// GoogleTest finds this by argument-dependent lookup. Without it, a parameter of this type would
// be printed as raw bytes.
void PrintTo(const PlanCase &c, std::ostream *out)
{
    *out << c.name;
}

// In the order in which the sendto columns list them; the test compares the joined lists, so order
// counts.
const QStringList B{QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")};

// The same state can mean different things by type. A leave row in "待通过" sends a signature, while
// a work plan in that state sends an application. "待发送" makes an application for leave but nothing
// for attendance, which has its own words: "待审批" goes out as "请求审批" and "待提交" as "提交".
std::vector<PlanCase> planCases()
{
    return {
        {"LeaveQueued", LeaveType, rowOf({{"sendstate", "待发送"}, {"sendto", "10.0.0.1;10.0.0.2"}}), Kind::Application,
         B, "", false},
        {"LeaveRequestForApproval", LeaveType, rowOf({{"sendstate", "待审批"}, {"sendto", "10.0.0.1;10.0.0.2"}}),
         Kind::Application, B, "", false},
        {"LeaveSignature",
         LeaveType,
         rowOf({{"sendstate", "待通过"}, {"sendto", "10.0.0.1"}}),
         Kind::Signature,
         {QStringLiteral("10.0.0.1")},
         "",
         false},
        {"LeaveOtherPendingState",
         LeaveType,
         rowOf({{"sendstate", "待确认"}, {"sendto", "10.0.0.1"}}),
         Kind::Nothing,
         {},
         "",
         false},
        {"LeaveSent", LeaveType, rowOf({{"sendstate", "已发送"}, {"sendto", "10.0.0.1"}}), Kind::Nothing, {}, "", false},
        {"EmptyAddressesAreSkipped", LeaveType, rowOf({{"sendstate", "待发送"}, {"sendto", ";10.0.0.1;;10.0.0.2;"}}),
         Kind::Application, B, "", false},
        {"PlanWithoutMsgIDGetsOneAtFirstConnect", PlanType,
         rowOf({{"sendstate", "待发送"}, {"sendto", "10.0.0.1;10.0.0.2"}}), Kind::Application, B, "", true},
        {"PlanWithMsgIDKeepsIt", PlanType,
         rowOf({{"sendstate", "待发送"}, {"sendto", "10.0.0.1;10.0.0.2"}, {"MsgID", "M1"}}), Kind::Application, B, "",
         false},
        {"PlainTypeSendsAnyPendingState",
         PlanType,
         rowOf({{"sendstate", "待通过"}, {"sendto", "10.0.0.1"}, {"MsgID", "M1"}}),
         Kind::Application,
         {QStringLiteral("10.0.0.1")},
         "",
         false},
        {"DocumentOfTheLocalAuthor", DocType,
         rowOf({{"sendstate", "待发送"}, {"sendto", "10.0.0.1;10.0.0.2"}, {"name", "Li"}, {"department", "IT"}}),
         Kind::Application, B, "", false},
        {"DocumentOfAnotherAuthorSendsNothing",
         DocType,
         rowOf({{"sendstate", "待发送"}, {"sendto", "10.0.0.1"}, {"name", "Wang"}, {"department", "IT"}}),
         Kind::Nothing,
         {},
         "",
         false},
        {"SignatureOnAnotherAuthorsDocument",
         DocType,
         rowOf({{"sendstate", "待通过"}, {"sendto", "10.0.0.1"}, {"name", "Wang"}, {"department", "IT"}}),
         Kind::Signature,
         {QStringLiteral("10.0.0.1")},
         "",
         false},
        {"StaffFileSkipsTheOwnAddress", EmployeeType,
         rowOf({{"sendstate", "待发送"}, {"sendto", "10.0.0.9;10.0.0.1;10.0.0.9;10.0.0.2"}}), Kind::Application, B, "",
         false},
        {"AttendanceRequestForApproval",
         DutyType,
         rowOf({{"sendstate", "待审批"}, {"sendto", "10.0.0.1"}}),
         Kind::Application,
         {QStringLiteral("10.0.0.1")},
         "请求审批",
         false},
        {"AttendanceSubmission",
         DutyType,
         rowOf({{"sendstate", "待提交"}, {"sendto", "10.0.0.1"}}),
         Kind::Application,
         {QStringLiteral("10.0.0.1")},
         "提交",
         false},
        {"AttendanceQueuedIsNotAnApplication",
         DutyType,
         rowOf({{"sendstate", "待发送"}, {"sendto", "10.0.0.1"}}),
         Kind::Nothing,
         {},
         "",
         false},
        {"AttendanceCheckIn",
         DutyType,
         rowOf({{"sendstate", "待签入"}, {"sendto", "10.0.0.1"}}),
         Kind::Own,
         {QStringLiteral("10.0.0.1")},
         "",
         false},
        {"AttendanceSignature",
         DutyType,
         rowOf({{"sendstate", "待通过"}, {"sendto", "10.0.0.1"}}),
         Kind::Signature,
         {QStringLiteral("10.0.0.1")},
         "",
         false},
    };
}

class SendPlanTest : public ::testing::TestWithParam<PlanCase> {};

// Takes the decision alone: PlanSend gets a descriptor, a row and a context, and the plan it
// returns is compared field by field.
TEST_P(SendPlanTest, DecidesWhatTheRowSends)
{
    const PlanCase &c = GetParam();
    const SendPlan plan = PlanSend(c.type(), c.row, workstation());
    EXPECT_STREQ(kindName(plan.kind), kindName(c.kind));
    // A plan that sends nothing is judged by its kind alone; its other fields carry no promise.
    if (c.kind == Kind::Nothing)
        return;
    EXPECT_EQ(plan.recipients.join(QLatin1Char(';')).toStdString(), c.recipients.join(QLatin1Char(';')).toStdString());
    // A plan without an action entry stands for the ordinary "发送" and is compared as an empty
    // string. Converting to std::string makes this a comparison of text and not of pointers.
    EXPECT_EQ((plan.action ? plan.action->action : QString()).toStdString(), c.action);
    // The row's own kind of line must be there exactly when the kind is Own, so both a missing and
    // a stray one fail.
    EXPECT_EQ(plan.own.has_value(), c.kind == Kind::Own);
    EXPECT_EQ(plan.msgIdAtFirstConnect, c.msgIdAtFirstConnect);
}

// Names each test after its case, such as Rows/SendPlanTest.DecidesWhatTheRowSends/LeaveQueued,
// where an index would otherwise stand.
INSTANTIATE_TEST_SUITE_P(Rows, SendPlanTest, ::testing::ValuesIn(planCases()),
                         [](const ::testing::TestParamInfo<PlanCase> &info) { return std::string(info.param.name); });

// One address that did not take the row: what was being sent, what came back, and what must
// follow.
struct MissCase {
    const char *name;
    RecordType &(*type)();
    // Selects the plan through PlanSend, and with it the rules and the wording used for the miss.
    const char *sendstate;
    // Empty means that no answer came; with broken set as well, the connection failed.
    const char *reply;
    bool broken;
    Miss miss;
    // Compared exactly, including the leading space; empty means the miss is not reported.
    const char *status;
};

void PrintTo(const MissCase &c, std::ostream *out)
{
    *out << c.name;
}

// A broken connection is never final here: it is tried again, or for a work plan the row stays.
// Silence depends on the type and the action. It ends a leave application and an attendance
// submission, but signatures, requisitions, check in and check out keep the address. For
// requisitions only "ret=0" is a refusal, so "ret=2" is tried again.
std::vector<MissCase> missCases()
{
    return {
        {"RefusedApplicationIsDropped", LeaveType, "待发送", "RpSendLeave;ret=0", false, Miss::Final,
         " Applications were rejected!"},
        {"SilentPeerIsDropped", LeaveType, "待发送", "", false, Miss::Final, " Applications were rejected!"},
        {"BrokenConnectionIsTriedAgain", LeaveType, "待发送", "", true, Miss::Retry, ""},
        {"SignatureAnswerIsNotExamined", LeaveType, "待通过", "RpSendLeave;ret=0", false, Miss::Final, ""},
        // A receiver answers a signature once it is stored: without an answer it goes again.
        {"BrokenSignatureIsTriedAgain", LeaveType, "待通过", "", true, Miss::Retry, ""},
        {"SilentSignatureIsTriedAgain", LeaveType, "待通过", "", false, Miss::Retry, ""},
        {"RefusedPlanStaysWhole", PlanType, "待发送", "RpSendPlan;ret=0", false, Miss::RowStays,
         " No response, Work Plan send failed!"},
        {"BrokenPlanStaysWholeQuietly", PlanType, "待发送", "", true, Miss::RowStays, ""},
        {"RequisitionRefusedIsDropped", UseThingsType, "待发送", "RpSendUseThings;ret=0", false, Miss::Final,
         " Applications were rejected!"},
        {"RequisitionOtherAnswerIsKept", UseThingsType, "待发送", "RpSendUseThings;ret=2", false, Miss::Retry, ""},
        {"RequisitionSilenceIsKept", UseThingsType, "待发送", "", false, Miss::Retry, ""},
        {"AttendanceRequestRefusedWithItsText", DutyType, "待审批", "RpSendDuty;ret=0", false, Miss::Final,
         " Approval of refusal!"},
        {"AttendanceRequestBrokenIsTriedAgain", DutyType, "待审批", "", true, Miss::Retry, ""},
        {"AttendanceSubmissionRefused", DutyType, "待提交", "", false, Miss::Final, " Submit Failed!"},
        {"CheckInRefused", DutyType, "待签入", "RpSendDuty;ret=0", false, Miss::Final, " Repeat check in was refused!"},
        {"CheckInBrokenIsTriedAgain", DutyType, "待签入", "", true, Miss::Retry, ""},
        // The server answers a check in once it is stored: silence is no refusal.
        {"CheckInSilenceIsTriedAgain", DutyType, "待签入", "", false, Miss::Retry, ""},
        {"CheckOutSilenceIsTriedAgain", DutyType, "待签出", "", false, Miss::Retry, ""},
        {"ConfirmRefusedQuietly", DutyType, "待确认", "RpSendDuty;ret=0", false, Miss::Final, ""},
    };
}

class MissTest : public ::testing::TestWithParam<MissCase> {};

TEST_P(MissTest, DecidesWhatBecomesOfTheAddress)
{
    const MissCase &c = GetParam();
    // MsgID is always filled, so the work plan cases don't depend on an id being created at
    // connection time.
    const FieldValues row = rowOf({{"sendstate", c.sendstate}, {"sendto", "10.0.0.1"}, {"MsgID", "M1"}});
    const SendPlan plan = PlanSend(c.type(), row, workstation());
    // A row that sends nothing has no address to miss, so a wrong state in the table stops here
    // and is not judged.
    ASSERT_NE(plan.kind, Kind::Nothing);
    const MissOutcome outcome = JudgeMiss(c.type(), plan, QString::fromUtf8(c.reply), c.broken);
    // Compared as integers, so a failure shows the enumerators' numbers.
    EXPECT_EQ(int(outcome.miss), int(c.miss));
    EXPECT_EQ(outcome.status.toStdString(), c.status);
}

INSTANTIATE_TEST_SUITE_P(Replies, MissTest, ::testing::ValuesIn(missCases()),
                         [](const ::testing::TestParamInfo<MissCase> &info) { return std::string(info.param.name); });

}  // namespace
