// "SendDutyCMD" as a colleague's workstation speaks it to the attendance server: raw lines and
// bytes over a plain socket, the server's clock set by the test, the stored rows column by column.

#include "ReceiverFixture.h"

#include "client/records/Duty.h"
#include "platform/ansi/Ansi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <utility>

using namespace records;

namespace {

const QDate Day(2026, 12, 16);

class DutyReceiverTest : public records_test::ReceiverFixture {
protected:
    DutyReceiverTest() : ReceiverFixture(DutyType(), QStringLiteral("IT"), QStringLiteral("Li"))
    {
        receive = [this](PeerThread &thread, const QString &line, const RecordContext &context) {
            DutySettings s;
            RecordContext c = context;
            {
                std::lock_guard lock(clockMutex);
                c.reopen = reopen;
                s = settings;
                const QDateTime at = now;
                s.now = [at] { return at; };
            }
            ReceiveDuty(thread, line, c, s);
        };
    }

    void SetUp() override
    {
        ReceiverFixture::SetUp();
        settings.inTime = QStringLiteral("09:00:00");
        settings.outTime = QStringLiteral("17:30:00");
        settings.server = QStringLiteral("127.0.0.1");
        for (const char *row : {"'张三', '财务', '10.9.0.1'", "'李四', '财务', '10.9.0.2'", "'王五', 'IT', '10.9.0.3'",
                                "'赵六', 'IT', '10.9.0.4'"})
            ASSERT_TRUE(database.exec(QStringLiteral("insert into T_user (name, department, ip) values (")
                                      + QString::fromUtf8(row) + QLatin1Char(')')))
                << database.error().toStdString();
    }

    // The reopen the receiver's context carries (under clockMutex).
    std::function<void(const RecordType &)> reopen;

    void at(const char *time)
    {
        std::lock_guard lock(clockMutex);
        now = QDateTime(Day, QTime::fromString(QString::fromLatin1(time), QStringLiteral("hh:mm:ss.zzz")));
    }

    QByteArray send(const QString &line, const QByteArray &body = {}) { return exchange(ansi::encode(line), body); }

    // Every column of T_duty but id, in table order.
    QStringList dutyRows()
    {
        return database.rows(QStringLiteral("select date, name, department, intime, outtime, state, reason, checker, "
                                            "checked, MsgID, Replyto, sendto, sendstate from T_duty order by id"));
    }

    std::mutex clockMutex;
    DutySettings settings;
    QDateTime now;
};

QString stamp(const char *who, const char *action, const char *department, const char *name, const char *msgid)
{
    return QStringLiteral("SendDutyCMD;%1;%2;%3;%4;%5")
        .arg(QString::fromUtf8(who), QString::fromUtf8(action), QString::fromUtf8(department), QString::fromUtf8(name),
             QString::fromUtf8(msgid));
}

}  // namespace

TEST_F(DutyReceiverTest, CheckInAndOutFollowTheServersClockAndLimits)
{
    struct Step {
        const char *time;
        const char *who;
        const char *action;
        const char *department;
        const char *name;
        const char *reply;
    };
    const Step steps[] = {
        // At the limit (a fraction of a second does not count) is on time, a second later is late.
        {"09:00:00.400", "(财务)张三", "签入", "财务", "张三", "RpSendDuty;ret=1;2026-12-16;09:00:00;Check in"},
        {"09:00:01.000", "(财务)李四", "签入", "财务", "李四", "RpSendDuty;ret=1;2026-12-16;09:00:01;Late"},
        {"08:10:00.000", "(IT)王五", "签入", "IT", "王五", "RpSendDuty;ret=1;2026-12-16;08:10:00;Check in"},
        // A second check-in of the day is refused and changes nothing.
        {"09:05:00.000", "(财务)张三", "签入", "财务", "张三", "RpSendDuty;ret=0"},
        // Check out at the limit is normal, a second before it is early.
        {"17:30:00.000", "(财务)张三", "签出", "财务", "张三", "RpSendDuty;ret=1;17:30:00;Normal"},
        {"17:29:59.900", "(IT)王五", "签出", "IT", "王五", "RpSendDuty;ret=1;17:29:59;Leave early"},
        // Late and early; a later check-out after the limit keeps the lateness.
        {"17:00:00.000", "(财务)李四", "签出", "财务", "李四", "RpSendDuty;ret=1;17:00:00;Late and leave early"},
        {"18:00:00.000", "(财务)李四", "签出", "财务", "李四", "RpSendDuty;ret=1;18:00:00;Late"},
        // Early, then after the limit: normal.
        {"18:01:00.000", "(IT)王五", "签出", "IT", "王五", "RpSendDuty;ret=1;18:01:00;Normal"},
        // No check-in today: the check-out is refused.
        {"17:40:00.000", "(IT)赵六", "签出", "IT", "赵六", "RpSendDuty;ret=0"},
        // Someone else's day, and a name the staff directory does not hold.
        {"08:30:00.000", "(财务)张三", "签入", "IT", "赵六", "RpSendDuty;ret=0"},
        {"08:30:00.000", "(财务)张三", "签出", "财务", "李四", "RpSendDuty;ret=0"},
        {"08:30:00.000", "(销售)钱七", "签入", "销售", "钱七", "RpSendDuty;ret=0"},
    };
    int n = 0;
    for (const Step &s : steps) {
        at(s.time);
        EXPECT_EQ(send(stamp(s.who, s.action, s.department, s.name, ("M" + std::to_string(++n)).c_str())),
                  ansi::encode(QString::fromUtf8(s.reply)))
            << s.time << ' ' << s.name << ' ' << s.action;
    }
    EXPECT_EQ(dutyRows(), (QStringList{
                              QStringLiteral("2026-12-16|张三|财务|09:00:00|17:30:00|Normal||||M1|||"),
                              QStringLiteral("2026-12-16|李四|财务|09:00:01|18:00:00|Late||||M2|||"),
                              QStringLiteral("2026-12-16|王五|IT|08:10:00|18:01:00|Normal||||M3|||"),
                          }));
    EXPECT_EQ(statuses().first(), QStringLiteral("09:00:00 (财务)张三 Check in"));
}

TEST_F(DutyReceiverTest, CheckInTakesOverAnUnstampedRowAndMatchesTheDayExactly)
{
    // The server's own user checked in here ("--", waiting for the exchange with itself); an
    // older row whose date merely contains today's text is another day.
    database.exec(
        QStringLiteral("insert into T_duty (date, name, department, intime, outtime, state, MsgID, sendstate, sendto) "
                       "values ('2026-12-16', 'Li', 'IT', '--', '--', '--', 'L1', '待签入', '127.0.0.1'), "
                       "('x2026-12-16', '王五', 'IT', '08:00:00', '--', 'Check in', 'W0', '', '')"));
    at("09:30:00.000");
    EXPECT_EQ(send(stamp("(IT)Li", "签入", "IT", "Li", "L1")), QByteArray("RpSendDuty;ret=1;2026-12-16;09:30:00;Late"));
    EXPECT_EQ(send(stamp("(IT)王五", "签入", "IT", "王五", "W1")),
              ansi::encode(QStringLiteral("RpSendDuty;ret=1;2026-12-16;09:30:00;Late")));
    EXPECT_EQ(dutyRows(), (QStringList{
                              QStringLiteral("2026-12-16|Li|IT|09:30:00|--|Late||||L1||127.0.0.1|待签入"),
                              QStringLiteral("x2026-12-16|王五|IT|08:00:00|--|Check in||||W0|||"),
                              QStringLiteral("2026-12-16|王五|IT|09:30:00|--|Late||||W1|||"),
                          }));
}

TEST_F(DutyReceiverTest, UnreadableLimitsOrLinesGetNoReply)
{
    settings.inTime = QStringLiteral("nine");
    at("09:00:00.000");
    EXPECT_EQ(send(stamp("(财务)张三", "签入", "财务", "张三", "M1")), QByteArray());
    EXPECT_EQ(send(QStringLiteral("SendDutyCMD;(财务)张三;删除;财务;张三;M1")), QByteArray());
    EXPECT_EQ(send(QStringLiteral("SendDutyCMD;(财务)张三;请求审批;财务;张三;2026-12-16;;;A1;10.9.0.1;abc"), "x"),
              QByteArray());
    EXPECT_EQ(dutyRows(), QStringList());
}

TEST_F(DutyReceiverTest, AnyOtherActionIsNotAnsweredOrStoredButReopensThePage)
{
    std::atomic<int> reopened = 0;
    {
        std::lock_guard lock(clockMutex);
        reopen = [&reopened](const RecordType &) { ++reopened; };
    }
    at("09:00:00.000");
    ASSERT_EQ(send(stamp("(财务)张三", "签入", "财务", "张三", "M1")),
              QByteArray("RpSendDuty;ret=1;2026-12-16;09:00:00;Check in"));
    const QStringList before = dutyRows();
    reopened = 0;
    // Each word is not one of the six actions; the fields behind it are those a known action has.
    const char *const lines[] = {
        "SendDutyCMD;(财务)张三;删除;财务;张三;M1",
        "SendDutyCMD;(财务)张三;;财务;张三;M1",
        "SendDutyCMD;(财务)张三;签 入;财务;张三;M1",
        "SendDutyCMD;(财务)张三;请求审批 ;财务;张三;2026-12-16;;(IT)Li;A1;10.9.0.1;1",
        "SendDutyCMD;(IT)Li;审批1;张三;M1",
        "SendDutyCMD;(财务)张三",
    };
    for (const char *line : lines)
        EXPECT_EQ(send(QString::fromUtf8(line), "x"), QByteArray()) << line;
    EXPECT_EQ(reopened, int(std::size(lines)));
    EXPECT_EQ(dutyRows(), before);
    EXPECT_EQ(notices(), QStringList());
}

TEST_F(DutyReceiverTest, ApprovalLegsStoreRequestSubmitSignAndConfirm)
{
    const QByteArray reason = ansi::encode(QStringLiteral("堵车迟到"));  // 8 bytes
    const QString fields = QStringLiteral("财务;张三;2026-12-15;;(IT)Li;A1;10.9.0.1;8");
    // Request approval at an approver's workstation (Li's).
    EXPECT_EQ(send(QStringLiteral("SendDutyCMD;(财务)张三;请求审批;") + fields, reason + "more"),
              QByteArray("RpSendDuty;ret=3"));
    EXPECT_EQ(dutyRows(),
              QStringList{QStringLiteral("2026-12-15|张三|财务|||Request approval|堵车迟到|(IT)Li||A1|10.9.0.1||新")});
    // A signature by someone who is not an approver changes nothing; the approver's does.
    EXPECT_EQ(send(QStringLiteral("SendDutyCMD;(IT)王五;审批;张三;A1")), QByteArray("RpSendDuty;ret=3"));
    EXPECT_EQ(send(QStringLiteral("SendDutyCMD;(IT)Li;审批;张三;A1")), QByteArray("RpSendDuty;ret=3"));
    EXPECT_EQ(dutyRows(),
              QStringList{QStringLiteral("2026-12-15|张三|财务|||Signed|堵车迟到|(IT)Li|(IT)Li|A1|10.9.0.1||新")});
    // A signature for a record this workstation does not hold changes nothing.
    EXPECT_EQ(send(QStringLiteral("SendDutyCMD;(IT)Li;审批;张三;NONE")), QByteArray("RpSendDuty;ret=3"));

    // Submitted to the server: the same record becomes "Signed"; a check-in row's times stay.
    database.exec(
        QStringLiteral("insert into T_duty (date, name, department, intime, outtime, state, MsgID) "
                       "values ('2026-12-16', '王五', 'IT', '09:10:00', '17:00:00', 'Late and leave early', 'B1')"));
    EXPECT_EQ(send(QStringLiteral(
                       "SendDutyCMD;(IT)王五;提交;IT;王五;2026-12-16;(财务)李四;(财务)李四|(HR)周八;B1;10.9.0.3;4"),
                   ansi::encode(QStringLiteral("开会"))),
              QByteArray("RpSendDuty;ret=3"));
    EXPECT_EQ(database.rows(QStringLiteral("select date, intime, outtime, state, reason, checker, checked, Replyto, "
                                           "sendstate from T_duty where MsgID='B1'")),
              QStringList{QStringLiteral(
                  "2026-12-16|09:10:00|17:00:00|Signed|开会|(财务)李四;(HR)周八|(财务)李四|10.9.0.3|新")});
    EXPECT_EQ(notices(),
              (QStringList{QStringLiteral("6:(财务)张三"), QStringLiteral("6:(IT)王五"), QStringLiteral("6:(IT)Li"),
                           QStringLiteral("6:(IT)Li"), QStringLiteral("6:(IT)王五")}));
}

TEST_F(DutyReceiverTest, OwnRecordChangesOnlyBySignaturesAndTheServersConfirmation)
{
    // Li's own record, signed by the approver, submitted to the server.
    database.exec(QStringLiteral("insert into T_duty (date, name, department, intime, outtime, state, reason, checker, "
                                 "checked, MsgID, sendstate) values ('2026-12-16', 'Li', 'IT', '09:20:00', '--', 'Signed', "
                                 "'mine', '(财务)张三', '(财务)张三', 'S1', '已发送')"));
    // An arrival for it, however it claims to come, changes nothing.
    EXPECT_EQ(send(QStringLiteral("SendDutyCMD;(财务)张三;请求审批;IT;Li;2026-12-16;;(财务)张三;S1;10.9.0.1;6"), "forged"),
              QByteArray("RpSendDuty;ret=3"));
    EXPECT_EQ(send(QStringLiteral("SendDutyCMD;(财务)张三;提交;IT;Li;2026-12-16;;(财务)张三;S1;10.9.0.1;6"), "forged"),
              QByteArray("RpSendDuty;ret=3"));
    const QString signedRow = QStringLiteral("2026-12-16|Li|IT|09:20:00|--|Signed|mine|(财务)张三|(财务)张三|S1|||已发送");
    EXPECT_EQ(dutyRows(), QStringList{signedRow});

    // The confirmation counts only from the attendance server's address.
    settings.server = QStringLiteral("10.9.0.99");
    EXPECT_EQ(send(QStringLiteral("SendDutyCMD;(财务)张三;确认正常;Li;S1")), QByteArray("RpSendDuty;ret=3"));
    EXPECT_EQ(dutyRows(), QStringList{signedRow});
    settings.server = QStringLiteral("127.0.0.1");
    EXPECT_EQ(send(QStringLiteral("SendDutyCMD;(财务)张三;确认正常;Li;S1")), QByteArray("RpSendDuty;ret=3"));
    EXPECT_EQ(dutyRows(),
              QStringList{QStringLiteral("2026-12-16|Li|IT|09:20:00|--|Normal|mine|(财务)张三|(财务)张三|S1|||已发送")});
    EXPECT_EQ(notices(), QStringList{QStringLiteral("6:(财务)张三")});
}
