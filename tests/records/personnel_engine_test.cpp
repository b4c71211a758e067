// Staff files and evaluations between workstations in one process: each has its own database
// file and command server on loopback, and the engine sends between them over real sockets.

#include "Workstations.h"

#include "client/records/Approval.h"
#include "client/records/Employee.h"
#include "client/records/Examine.h"
#include "client/records/RecordEngine.h"

#include <QDir>
#include <QFile>

using namespace records;
using records_test::Workstation;

namespace {

using PersonnelEngineTest = records_test::ThreeWorkstations;

// Since 31 is odd, each block of 256 bytes holds every byte value once, and i / 256 shifts the
// next block by one: byte 0 is 0 and byte 256 is 1. A lost or swapped block therefore changes the
// content, and 200000 bytes are too many for one small read.
QByteArray photoBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += char((i * 31 + i / 256) % 256);
    return bytes;
}

// The file is closed when f goes out of scope, so its bytes are written out before the caller uses
// the returned path. A failed open is reported but does not stop the test.
QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// The marker keeps a file that cannot be opened apart from an empty one, so a comparison with
// expected content fails visibly.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A staff file of 赵六 (销售) on `w`, waiting to go to `sendto`.
void insertEmployee(Workstation &w, const QString &sendto, const QString &sendstate, const QString &photo,
                    const QString &department = QStringLiteral("销售"), const QString &name = QStringLiteral("赵六"),
                    const QString &checker = {})
{
    // The condition 1=2 matches no row. The query opens empty but knows the table's columns, which
    // is all that Append needs.
    db::Query q(w.database.connection, QStringLiteral("select * from T_employee where 1=2"));
    ASSERT_TRUE(q.Open());
    q.Append();
    q.setValue(QStringLiteral("indate"), QStringLiteral("2026-01-05"));
    q.setValue(QStringLiteral("department"), department);
    q.setValue(QStringLiteral("name"), name);
    q.setValue(QStringLiteral("tel2"), QStringLiteral("0571-2222"));
    // Naming approvers makes the file a request for approval; without them it is a plain
    // registration.
    q.setValue(QStringLiteral("status"),
               checker.isEmpty() ? QStringLiteral("Entry registration") : QStringLiteral("Request approval"));
    q.setValue(QStringLiteral("checker"), checker);
    q.setValue(QStringLiteral("desc"), QStringLiteral("档案说明"));
    q.setValue(QStringLiteral("photo"), photo);
    // Each inserted file gets its own identity, so a second insert in the same test counts as
    // another record for the receivers.
    q.setValue(QStringLiteral("MsgID"), NewMsgID());
    q.setValue(QStringLiteral("sendto"), sendto);
    q.setValue(QStringLiteral("sendstate"), sendstate);
    ASSERT_TRUE(q.Post()) << q.lastError().toStdString();
}

QString employee(Workstation &w, const QString &column)
{
    return w.field(column, QStringLiteral("1=1"), QStringLiteral("T_employee"));
}

// The same shortcut for evaluations, with the same limit to a single row.
QString examine(Workstation &w, const QString &column)
{
    return w.field(column, QStringLiteral("1=1"), QStringLiteral("T_Examine"));
}

}  // namespace

TEST_F(PersonnelEngineTest, StaffFileSenderPassesOverItsOwnAddressAndSendsThePhoto)
{
    const QByteArray photo = photoBytes();
    const QString path = writeFile(a.database.folder(), QStringLiteral("照片.png"), photo);
    insertEmployee(a, a.ip + QStringLiteral(";") + b.ip, QStringLiteral("待发送"), path);
    // The list holds a's own address first and b's second. The first must be dropped without a
    // connection and must not keep the second from being served.
    RunSend(EmployeeType(), a.context());

    EXPECT_EQ(a.server->tcp().peakConnectionCount(), 0);  // never connected to itself
    // Addresses that are done leave the list. Once it is empty, the row changes from "待发送" to
    // "已发送".
    EXPECT_EQ(employee(a, QStringLiteral("sendto")), QString());
    EXPECT_EQ(employee(a, QStringLiteral("sendstate")), QStringLiteral("已发送"));
    EXPECT_EQ(employee(b, QStringLiteral("sendstate")), QStringLiteral("新"));
    EXPECT_EQ(employee(b, QStringLiteral("replyto")), a.ip);
    // The photo column holds a path on the sender's disk, which means nothing on b. The received
    // copy is saved in b's folder instead and its path goes into attach.
    EXPECT_EQ(employee(b, QStringLiteral("photo")), QString());
    const QString saved = employee(b, QStringLiteral("attach"));
    EXPECT_EQ(saved, QDir(b.database.folder()).filePath(QStringLiteral("照片.png")));
    EXPECT_EQ(readFile(saved), photo);
    EXPECT_EQ(b.notices(), QStringList{QStringLiteral("13:(财务)张三")});

    // A list of the own address alone is done without any connection.
    insertEmployee(a, a.ip, QStringLiteral("待发送"), QString());
    RunSend(EmployeeType(), a.context());
    // The table now holds two rows, so the query looks for any that is not yet sent instead of
    // reading a single field. An empty result means that both are done.
    EXPECT_EQ(a.database.rows(QStringLiteral("select sendstate from T_employee where sendstate<>'已发送'")),
              QStringList());
    EXPECT_EQ(a.server->tcp().peakConnectionCount(), 0);
}

TEST_F(PersonnelEngineTest, TheDescribedPersonRefusesAndTheOthersKeepTheirPlaces)
{
    // A file about (IT)Li goes to Li, to an address nobody answers, and to 王五; no photo file.
    insertEmployee(a, QStringLiteral("127.0.0.2;127.0.0.4;127.0.0.3"), QStringLiteral("待发送"),
                   QStringLiteral("/nonexistent/photo.png"), QStringLiteral("IT"), QStringLiteral("Li"));
    RunSend(EmployeeType(), a.context());
    EXPECT_EQ(employee(b, QStringLiteral("id")), QStringLiteral("<none>"));
    EXPECT_EQ(employee(c, QStringLiteral("name")), QStringLiteral("Li"));
    // A photo path that cannot be read does not hold back the record; it arrives with an empty
    // attach.
    EXPECT_EQ(employee(c, QStringLiteral("attach")), QString());
    // A refusal is an answer too, so b leaves the list along with c. Only the unreachable address
    // stays, and the row keeps "待发送" because of it.
    EXPECT_EQ(employee(a, QStringLiteral("sendto")), QStringLiteral("127.0.0.4"));
    EXPECT_EQ(employee(a, QStringLiteral("sendstate")), QStringLiteral("待发送"));
    const QStringList statuses = a.statusTexts();
    EXPECT_TRUE(statuses.contains(QStringLiteral("The current user is not online!")));
    // One rejection text is expected for b alone; the address without an answer has its own text.
    EXPECT_EQ(statuses.filter(QStringLiteral(" Applications were rejected!")).size(), 1);
}

TEST_F(PersonnelEngineTest, StaffFileSignedByBothApproversBecomesSigned)
{
    insertEmployee(a, QStringLiteral("127.0.0.2;127.0.0.3"), QStringLiteral("待审批"), QString(),
                   QStringLiteral("销售"), QStringLiteral("赵六"), QStringLiteral("(IT)Li;(HR)王五"));
    RunSend(EmployeeType(), a.context());
    ASSERT_EQ(employee(a, QStringLiteral("sendstate")), QStringLiteral("已发送"));
    EXPECT_EQ(employee(c, QStringLiteral("checker")), QStringLiteral("(IT)Li;(HR)王五"));

    // The approvers sign one after the other, and a is checked after each. The order fixes both
    // the status expected in between and the order of names in checked.
    for (Workstation *approver : {&b, &c}) {
        db::Query q(approver->database.connection, QStringLiteral("select * from T_employee"));
        ASSERT_TRUE(q.Open());
        q.Edit();
        // The signature is made on the approver's own copy and must be posted before RunSend,
        // which gets only the type and the context and so works from the stored rows.
        SignRow(EmployeeType(), q, approver->identity);
        ASSERT_TRUE(q.Post());
        RunSend(EmployeeType(), approver->context());
        EXPECT_EQ(employee(*approver, QStringLiteral("sendstate")), QStringLiteral("已发送"));
        // After b one of two signatures is in, so the request stays open; c completes it and the
        // status turns to "Signed".
        EXPECT_EQ(employee(a, QStringLiteral("status")),
                  approver == &b ? QStringLiteral("Request approval") : QStringLiteral("Signed"));
    }
    EXPECT_EQ(employee(a, QStringLiteral("checked")), QStringLiteral("(IT)Li;(HR)王五"));
    // The incoming signatures set the applicant's row back from "已发送" to "新", so it shows as
    // unread again.
    EXPECT_EQ(employee(a, QStringLiteral("sendstate")), QStringLiteral("新"));
}

TEST_F(PersonnelEngineTest, EvaluationGoesToEveryoneButTheEvaluatedPerson)
{
    const QByteArray sheet = photoBytes();
    const QString path = writeFile(a.database.folder(), QStringLiteral("考核.xls"), sheet);
    // The evaluation is about (HR)王五, who works at c, 127.0.0.3. Of the two addressees b must
    // therefore store it and c refuse it.
    ASSERT_TRUE(a.database.exec(
        QStringLiteral(
            "insert into T_Examine (ondate, no, department, name, title, score, status, desc, attach, MsgID, sendto, "
            "sendstate) values ('2026-11-30', 'N7', 'HR', '王五', '年终', '88', 'Has been completed', '说明', '%1', "
            "'X1', '127.0.0.2;127.0.0.3', '待发送')")
            .arg(path)));
    RunSend(ExamineType(), a.context());
    EXPECT_EQ(examine(a, QStringLiteral("sendstate")), QStringLiteral("已发送"));
    // The refusal by c counts as done, just like the delivery to b, so no address is left over for
    // another try.
    EXPECT_EQ(examine(a, QStringLiteral("sendto")), QString());
    EXPECT_EQ(a.statusTexts().filter(QStringLiteral(" Applications were rejected!")).size(), 1);
    EXPECT_EQ(examine(c, QStringLiteral("id")), QStringLiteral("<none>"));
    EXPECT_EQ(examine(b, QStringLiteral("desc")), QStringLiteral("说明"));
    EXPECT_EQ(examine(b, QStringLiteral("ReplyTo")), a.ip);
    EXPECT_EQ(readFile(examine(b, QStringLiteral("attach"))), sheet);
    EXPECT_EQ(b.notices(), QStringList{QStringLiteral("8:(财务)张三")});

    // Sent again after the file is gone: the trailer says "NO" and the copy's attach empties.
    QFile::remove(path);
    // The first run emptied sendto, so the address has to be entered again along with the state.
    // The MsgID stays X1, which lets b recognise the evaluation it already holds.
    a.database.exec(QStringLiteral("update T_Examine set score='95', sendto='127.0.0.2', sendstate='待发送'"));
    RunSend(ExamineType(), a.context());
    // One row with the new score shows that b updated its copy. The bar with nothing behind it is
    // the emptied attach.
    EXPECT_EQ(b.database.rows(QStringLiteral("select score, attach from T_Examine")), QStringList{QStringLiteral("95|")});
}
