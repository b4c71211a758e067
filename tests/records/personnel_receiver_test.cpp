// "SendExamine" and "SendEmployee" as a peer speaks them: raw lines and bytes over a plain socket
// to the receivers, on a workstation whose user is (IT)Li.

#include "ReceiverFixture.h"

#include "client/records/Employee.h"
#include "client/records/Examine.h"
#include "platform/ansi/Ansi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iterator>
#include <utility>
#include <vector>

using namespace records;

namespace {

// The fixtures log in as this person, and the refusal cases reuse the same two values, so the
// person described and the local user cannot drift apart.
const QString Department = QStringLiteral("IT");
const QString User = QStringLiteral("Li");

// A field of the line after the command's head, the column the receiver must store it in, and
// what the column then holds (lists travel with "|" and are stored with ";").
struct Field {
    const char *column;  // empty: not stored as a column (the length)
    QString sent;
    QString stored;
};

// Joins the sent values behind the head with ";" and encodes the complete line at once. The order
// of the vector is the order on the wire, so moving an entry changes the command.
QByteArray lineOf(const QString &head, const std::vector<Field> &fields)
{
    QStringList parts{head};
    for (const Field &f : fields)
        parts << f.sent;
    return ansi::encode(parts.join(QLatin1Char(';')));
}

// Returns a marker instead of empty bytes when the file cannot be opened, so a comparison tells an
// absent file from an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every byte value, so that the file must arrive exactly.
QByteArray binaryPhoto()
{
    // The step of 7 is odd, so i * 7 % 256 runs through every value in each 256 bytes. Carriage
    // return, line feed and ";" are among them, and the receiver must not treat them as separators
    // inside the file.
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += char(i * 7 % 256);
    return bytes;
}

// The checks every table makes: each column as it was sent, then the extra columns.
template <typename Fixture>
void expectStored(Fixture &fixture, const QString &table, const QString &key, const std::vector<Field> &fields,
                  const std::vector<std::pair<QString, QString>> &extra)
{
    // Each column is read with a query of its own, so a failure names the column. Comparing with a
    // list of one value also proves that exactly one row has this MsgID.
    for (const Field &f : fields) {
        // The length has no column; its effect is checked through desc, which the caller passes in
        // extra.
        if (!*f.column)
            continue;
        const QStringList rows = fixture.database.rows(
            QStringLiteral("select [%1] from %2 where MsgID='%3'").arg(QString::fromLatin1(f.column), table, key));
        EXPECT_EQ(rows, QStringList{f.stored}) << f.column;
    }
    // These columns do not come from the line itself: the note and the file path come from the
    // body, and the send state is set by the receiver.
    for (const auto &[column, value] : extra) {
        // The brackets quote the name, which is needed because desc is also an SQL keyword.
        const QStringList rows = fixture.database.rows(
            QStringLiteral("select [%1] from %2 where MsgID='%3'").arg(column, table, key));
        EXPECT_EQ(rows, QStringList{value}) << column.toStdString();
    }
}

// Supplies complete "SendExamine" lines. Tests vary the identity, the person described and the
// length, the values on which the receiver's decisions depend here.
class ExamineReceiverTest : public records_test::ReceiverFixture {
protected:
    ExamineReceiverTest() : ReceiverFixture(ExamineType(), Department, User) {}

    // The fields of "SendExamine" after the identity, a distinct value in each.
    static std::vector<Field> fields(const QString &msgid, const QString &department, const QString &name,
                                     const QString &length)
    {
        // The score is entry 5, which a test replaces by index. The status ends in a blank on
        // purpose: it has to be stored untrimmed.
        return {
            {"ondate", QStringLiteral("2026-11-30"), QStringLiteral("2026-11-30")},
            {"no", QStringLiteral("N-0042"), QStringLiteral("N-0042")},
            {"department", department, department},
            {"name", name, name},
            {"title", QStringLiteral("年终考核"), QStringLiteral("年终考核")},
            {"score", QStringLiteral("87"), QStringLiteral("87")},
            {"status", QStringLiteral("In progress "), QStringLiteral("In progress ")},
            {"MsgID", msgid, msgid},
            {"ReplyTo", QStringLiteral("10.9.0.7"), QStringLiteral("10.9.0.7")},
            {"", length, {}},
        };
    }
    // The sender is always (人事)孙七, so a stored evaluation rings as "8:(人事)孙七".
    static QByteArray line(const std::vector<Field> &f) { return lineOf(QStringLiteral("SendExamine;(人事)孙七"), f); }
};

// Supplies complete "SendEmployee" lines with the action word "发送". Signatures have another form
// and are written out as text in their own test.
class EmployeeReceiverTest : public records_test::ReceiverFixture {
protected:
    EmployeeReceiverTest() : ReceiverFixture(EmployeeType(), Department, User) {}

    // The 29 fields of "SendEmployee" after the action word, a distinct value in each.
    static std::vector<Field> fields(const QString &msgid, const QString &department, const QString &name,
                                     const QString &length)
    {
        // For the fields that are stored exactly as sent, so the text is written once and serves
        // as both the value on the wire and the expected one.
        auto same = [](const char *column, const char *value) {
            return Field{column, QString::fromUtf8(value), QString::fromUtf8(value)};
        };
        // Checker is the one entry whose two values differ: "(IT)Li|(HR)王五" goes out and
        // "(IT)Li;(HR)王五" is stored, since a ";" inside the field would split the line. The length
        // comes last and has no column.
        return {
            {"MsgID", msgid, msgid},
            same("indate", "2026-01-05"),
            same("NO", "N-0042"),
            {"department", department, department},
            same("position", "经理"),
            {"name", name, name},
            same("birthday", "1990-07-08"),
            same("sex", "F"),
            same("high", "168"),
            same("weight", "120"),
            same("homeplace", "杭州"),
            same("cardid", "330102199007080021"),
            same("marry", "Yes"),
            same("tel", "0571-1111"),
            same("email", "zl@example.cn"),
            same("address", "西湖路1号"),
            same("school", "浙江大学"),
            same("outdate", "2012-06-30"),
            same("position1", "助理"),
            same("position2", "主管"),
            same("position3", "副经理"),
            same("father", "赵父"),
            same("mother", "赵母"),
            same("tel2", "0571-2222"),
            same("status", "Request approval"),
            {"checker", QStringLiteral("(IT)Li|(HR)王五"), QStringLiteral("(IT)Li;(HR)王五")},
            same("checked", "(HR)王五"),
            same("replyto", "10.9.0.7"),
            {"", length, {}},
        };
    }
    static QByteArray line(const std::vector<Field> &f, const char *identity = "(人事)孙七")
    {
        // The action word belongs to the head, so the vector starts at the MsgID and its size is
        // the number of fields behind that word.
        return lineOf(QStringLiteral("SendEmployee;") + QString::fromUtf8(identity) + QStringLiteral(";发送"), f);
    }
};

}  // namespace

TEST_F(ExamineReceiverTest, StoresEveryFieldInItsColumnAndTheFileBehindIt)
{
    const QByteArray desc = ansi::encode(QStringLiteral("工作认真"));  // 8 bytes
    const QByteArray file = binaryPhoto();
    const auto f = fields(QStringLiteral("X1"), QStringLiteral("销售"), QStringLiteral("赵六"), QStringLiteral("8"));
    // The body has three parts back to back: the note, whose end is known only from the length 8,
    // then the trailer line with the file name, then the file. No size is sent for the file.
    EXPECT_EQ(exchange(line(f), desc + ansi::encode(QStringLiteral("OK;考核表.xls\r\n")) + file),
              QByteArray("RpSendExamine;ret=1"));
    const QString saved = QDir(savePath()).filePath(QStringLiteral("考核表.xls"));
    // The same vector that built the line serves as the expectation, so a value sent and the value
    // looked for cannot disagree by a typing error.
    expectStored(*this, QStringLiteral("T_Examine"), QStringLiteral("X1"), f,
                 {{QStringLiteral("desc"), QStringLiteral("工作认真")},
                  {QStringLiteral("attach"), saved},
                  {QStringLiteral("sendstate"), QStringLiteral("新")}});
    EXPECT_EQ(fileBytes(saved), file);
    EXPECT_EQ(notices(), QStringList{QStringLiteral("8:(人事)孙七")});

    // Sent again: the one row takes the later values; no file this time empties `attach`.
    auto again = fields(QStringLiteral("X1"), QStringLiteral("销售"), QStringLiteral("赵六"), QStringLiteral("4"));
    // The new score shows that the later values win. The identity stays X1, which is what makes
    // this the same evaluation.
    again[5] = {"score", QStringLiteral("91"), QStringLiteral("91")};
    // "优秀" takes 4 bytes and "NO" follows without a separator. Only the announced length keeps the
    // trailer out of the note.
    EXPECT_EQ(exchange(line(again), ansi::encode(QStringLiteral("优秀NO\r\n"))), QByteArray("RpSendExamine;ret=1"));
    expectStored(*this, QStringLiteral("T_Examine"), QStringLiteral("X1"), again,
                 {{QStringLiteral("desc"), QStringLiteral("优秀")}, {QStringLiteral("attach"), QString()}});
    EXPECT_EQ(database.rows(QStringLiteral("select count(*) from T_Examine")), QStringList{QStringLiteral("1")});
}

TEST_F(ExamineReceiverTest, TheEvaluatedPersonsOwnWorkstationRefusesIt)
{
    // The rows are a running total over the cases: 0 after the refusal, then 1 and 2. Department
    // and name must both match the local user for a refusal, and "Lin" shows that a common
    // beginning is not enough.
    struct Case {
        const char *department, *name, *reply;
        int rows;
    };
    const Case cases[] = {
        {"IT", "Li", "RpSendExamine;ret=0", 0},  // the local user: refused, nothing stored
        {"HR", "Li", "RpSendExamine;ret=1", 1},  // the same name in another department
        {"IT", "Lin", "RpSendExamine;ret=1", 2},
    };
    int n = 0;
    for (const Case &c : cases) {
        // A fresh MsgID for each case, R1 to R3, keeps an accepted evaluation from updating the
        // one before it, which would leave the count behind.
        const auto f = fields(QStringLiteral("R%1").arg(++n), QString::fromUtf8(c.department),
                              QString::fromUtf8(c.name), QStringLiteral("2"));
        EXPECT_EQ(exchange(line(f), "okNO\r\n"), QByteArray(c.reply)) << c.department << c.name;
        EXPECT_EQ(database.rows(QStringLiteral("select count(*) from T_Examine")), QStringList{QString::number(c.rows)});
    }
    // Only the two stored evaluations ring; the refused one stays silent.
    EXPECT_EQ(notices().size(), 2);
}

TEST_F(ExamineReceiverTest, UnreadableLinesGetNoReply)
{
    // The length must be a plain number that is not negative. The list covers letters, a minus
    // sign, an empty field, an exponent, and 99999999999, which does not fit into 32 bits.
    for (const char *length : {"abc", "-1", "", "1e3", "99999999999"}) {
        const auto f = fields(QStringLiteral("B1"), QStringLiteral("销售"), QStringLiteral("赵六"),
                              QString::fromLatin1(length));
        EXPECT_EQ(exchange(line(f), "xyzNO\r\n"), QByteArray()) << length;
    }
    // A line cut short: the length field is missing.
    EXPECT_EQ(exchange(ansi::encode(QStringLiteral("SendExamine;(人事)孙七;2026-11-30;N1;销售;赵六"))), QByteArray());
    // The lines without a reply must not leave a partly filled row behind either.
    EXPECT_EQ(database.rows(QStringLiteral("select count(*) from T_Examine")), QStringList{QStringLiteral("0")});
}

TEST_F(ExamineReceiverTest, TrailerNamesStayInsideTheSaveFolder)
{
    struct Case {
        const char *sent;   // the trailer's name, UTF-8, sent as GBK
        const char *saved;  // the name it is saved under; "" for no file
    };
    // Only the last part of a path counts, whether it is divided by "/" or "\". A name that leaves
    // nothing usable, such as "..", means no file, although the evaluation itself is still
    // accepted.
    const Case cases[] = {
        {"../../escape.txt", "escape.txt"},
        {"/etc/passwd", "passwd"},
        {"..\\..\\win.ini", "win.ini"},
        {"俓乗.txt", "俓乗.txt"},  // GBK trail bytes 0x5C: decoded before any split
        {"..", ""},
        {"", ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        // The counter gives each case its own row and its own content: case 2 stores "data2" under
        // T2. A file written over by a later case would be caught by its number.
        const QString msgid = QStringLiteral("T%1").arg(++n);
        const auto f = fields(msgid, QStringLiteral("销售"), QStringLiteral("赵六"), QStringLiteral("0"));
        EXPECT_EQ(exchange(line(f),
                           ansi::encode(QStringLiteral("OK;") + QString::fromUtf8(c.sent) + QStringLiteral("\r\n"))
                               + "data" + QByteArray::number(n)),
                  QByteArray("RpSendExamine;ret=1"));
        const QStringList attach = database.rows(
            QStringLiteral("select attach from T_Examine where MsgID='%1'").arg(msgid));
        // For these names attach must be empty, and there is no file to compare, so the loop goes
        // on to the next case.
        if (!*c.saved) {
            EXPECT_EQ(attach, QStringList{QString()}) << c.sent;
            continue;
        }
        const QString expected = QDir(savePath()).filePath(QString::fromUtf8(c.saved));
        EXPECT_EQ(attach, QStringList{expected}) << c.sent;
        EXPECT_EQ(fileBytes(expected), QByteArray("data") + QByteArray::number(n)) << c.sent;
    }
    // Lists what really lies in the folder, because a check of the expected paths alone would not
    // notice an additional file.
    QStringList files = QDir(savePath()).entryList(QDir::Files);
    // The workstation's database lies in the same folder. The prefix also covers files whose names
    // continue after "tavdb.db", so only received files are counted.
    files.removeIf([](const QString &name) { return name.startsWith(QStringLiteral("tavdb.db")); });
    // Four of the six names lead to a file; ".." and the empty name do not.
    EXPECT_EQ(files.size(), 4) << files.join(QLatin1Char(' ')).toStdString();

    // A name that exists: saved with a number behind it; the first file stays.
    const auto f = fields(QStringLiteral("T9"), QStringLiteral("销售"), QStringLiteral("赵六"), QStringLiteral("0"));
    // The second case already saved a "passwd", so this name is taken. The new content goes to
    // "passwd (2)", and attach must point there.
    exchange(line(f), "OK;passwd\r\nsecond");
    // value(0) gives an empty string when no row was stored, so the checks below fail without
    // reading past the end of the list.
    const QString second = database.rows(QStringLiteral("select attach from T_Examine where MsgID='T9'")).value(0);
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("passwd (2)"));
    EXPECT_EQ(fileBytes(second), QByteArray("second"));
    // The earlier file still holds the bytes of case 2.
    EXPECT_EQ(fileBytes(QDir(savePath()).filePath(QStringLiteral("passwd"))), QByteArray("data2"));
}

TEST_F(EmployeeReceiverTest, StoresAll29FieldsInTheirColumnsAndThePhotoAsAttach)
{
    const QByteArray desc = ansi::encode(QStringLiteral("备注：表现优异"));
    const QByteArray photo = binaryPhoto();
    // The length is taken from the encoded note, not from the string: seven characters become 14
    // bytes, and a count of characters would cut the note in half.
    const auto f = fields(QStringLiteral("E1"), QStringLiteral("销售"), QStringLiteral("赵六"),
                          QString::number(desc.size()));
    // Guards the test data itself: a field dropped from the helper would shift those behind it and
    // make the later failures hard to read.
    ASSERT_EQ(f.size(), 29u);
    EXPECT_EQ(exchange(line(f), desc + "OK;zhao.png\r\n" + photo), QByteArray("RpSendEmployee;ret=1"));
    const QString saved = QDir(savePath()).filePath(QStringLiteral("zhao.png"));
    // A received photo is recorded in attach, while photo must stay empty.
    expectStored(*this, QStringLiteral("T_employee"), QStringLiteral("E1"), f,
                 {{QStringLiteral("desc"), QStringLiteral("备注：表现优异")},
                  {QStringLiteral("attach"), saved},
                  {QStringLiteral("photo"), QString()},
                  {QStringLiteral("sendstate"), QStringLiteral("新")}});
    EXPECT_EQ(fileBytes(saved), photo);
    EXPECT_EQ(notices(), QStringList{QStringLiteral("13:(人事)孙七")});

    // The same MsgID without a photo: the one row, `attach` empty again.
    EXPECT_EQ(exchange(line(f), desc + "NO\r\n"), QByteArray("RpSendEmployee;ret=1"));
    EXPECT_EQ(database.rows(QStringLiteral("select count(*), attach from T_employee")),
              QStringList{QStringLiteral("1|")});
    // A silent trailer (nothing within its wait, then the close) is no file either.
    EXPECT_EQ(exchange(line(f), desc), QByteArray("RpSendEmployee;ret=1"));
    EXPECT_EQ(database.rows(QStringLiteral("select count(*), attach from T_employee")),
              QStringList{QStringLiteral("1|")});
}

TEST_F(EmployeeReceiverTest, TheFileOfTheLocalUserIsRefusedAndNothingStored)
{
    // Department and name are those of the logged-in user. The rest of the line is valid, with a
    // length of 2 for "ok", so the refusal can only be due to the person.
    const auto own = fields(QStringLiteral("E2"), Department, User, QStringLiteral("2"));
    EXPECT_EQ(exchange(line(own), "okNO\r\n"), QByteArray("RpSendEmployee;ret=0"));
    EXPECT_EQ(database.rows(QStringLiteral("select count(*) from T_employee")), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(notices().isEmpty());
    // Li of another department, and another name in IT, are other people.
    for (const auto &[department, name] : {std::pair{QStringLiteral("HR"), User}, {Department, QStringLiteral("Lin")}})
        EXPECT_EQ(exchange(line(fields(department + name, department, name, QStringLiteral("0"))), "NO\r\n"),
                  QByteArray("RpSendEmployee;ret=1"));
    // The loop uses department and name together as the MsgID, "HRLi" and "ITLin", so the two
    // files cannot fall into one row.
    EXPECT_EQ(database.rows(QStringLiteral("select count(*) from T_employee")), QStringList{QStringLiteral("2")});
}

TEST_F(EmployeeReceiverTest, SignaturesAreKeyedOnTheMsgIDAlone)
{
    // The applicant's file, awaiting (IT)Li and (HR)王五.
    ASSERT_TRUE(database.exec(
        QStringLiteral("insert into T_employee (name, department, MsgID, status, checker, checked, sendstate) values "
                       "('赵六', '销售', 'S1', 'Request approval', '(IT)Li;(HR)王五', '', '已发送')")));
    // A signature is written out as raw text, since it carries just the MsgID behind the action
    // word instead of the 29 fields.
    struct Step {
        const char *line;
        const char *reply;
        const char *row;  // status|checked|sendstate afterwards
    };
    // The steps build on one row. (HR)王五 signs first and a repeat adds nothing; later (IT)Li
    // completes the list, so checked ends as "(HR)王五;(IT)Li", in the order of signing and not of
    // checker. Signing once more after that changes nothing.
    const Step steps[] = {
        {"SendEmployee;(HR)王五;审批;S1", "RpSendEmployee;ret=1", "Request approval|(HR)王五|新"},
        {"SendEmployee;(HR)王五;审批;S1", "RpSendEmployee;ret=1", "Request approval|(HR)王五|新"},    // once only
        {"SendEmployee;(人事)孙七;审批;S1", "RpSendEmployee;ret=1", "Request approval|(HR)王五|新"},  // no approver
        {"SendEmployee;(IT)Li;审批;NOPE", "RpSendEmployee;ret=1", "Request approval|(HR)王五|新"},    // unknown file
        // Any action word but "发送" is a signature, answered in every case.
        {"SendEmployee;(人事)孙七;删除;S1", "RpSendEmployee;ret=1", "Request approval|(HR)王五|新"},  // no approver
        {"SendEmployee;(IT)Li;;NOPE", "RpSendEmployee;ret=1", "Request approval|(HR)王五|新"},        // unknown file
        {"SendEmployee;(IT)Li;签字;S1", "RpSendEmployee;ret=1", "Signed|(HR)王五;(IT)Li|新"},
        {"SendEmployee;(IT)Li;审批;S1", "RpSendEmployee;ret=1", "Signed|(HR)王五;(IT)Li|新"},
        {"SendEmployee;(IT)Li;", "RpSendEmployee;ret=1", "Signed|(HR)王五;(IT)Li|新"},  // no MsgID
    };
    // The row is compared after every step, not just at the end, so a signature wrongly accepted
    // from someone who is no approver is caught where it happens.
    for (const Step &s : steps) {
        EXPECT_EQ(exchange(ansi::encode(QString::fromUtf8(s.line))), QByteArray(s.reply)) << s.line;
        EXPECT_EQ(database.rows(QStringLiteral("select status, checked, sendstate from T_employee")),
                  QStringList{QString::fromUtf8(s.row)})
            << s.line;
    }
    // Each step rings, even a repeat, an unknown MsgID or none at all, because the notice follows
    // the acknowledged command and not a change in the table.
    EXPECT_EQ(notices().size(), int(std::size(steps)));
}

TEST_F(EmployeeReceiverTest, UnreadableLinesGetNoReply)
{
    // The same rule for the length as with evaluations; "12.5" adds a number that is not whole.
    for (const char *length : {"x", "-5", "", "12.5"}) {
        const auto f = fields(QStringLiteral("B1"), QStringLiteral("销售"), QStringLiteral("赵六"),
                              QString::fromLatin1(length));
        // The empty reply is the expected result: the receiver gives no "ret=0" here, since that
        // answer stands for a refusal of a line it could read.
        EXPECT_EQ(exchange(line(f), "abcNO\r\n"), QByteArray()) << length;
    }
    // A bad length stops the command before anything is stored, although the 28 fields in front of
    // it are valid.
    EXPECT_EQ(database.rows(QStringLiteral("select count(*) from T_employee")), QStringList{QStringLiteral("0")});
}
