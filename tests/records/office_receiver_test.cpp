// The commands of business trips, expenses and loans, assets and documents as a peer speaks
// them: raw lines and bytes over a plain socket to the receiver, the stored row checked column
// by column.

#include "ReceiverFixture.h"

#include "client/records/Asset.h"
#include "client/records/Doc.h"
#include "client/records/Evection.h"
#include "client/records/Expense.h"
#include "client/records/RecordEngine.h"
#include "platform/ansi/Ansi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <initializer_list>
#include <iterator>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace records;

namespace {

// Plays the sending peer for business trips, expenses, assets and documents, and checks the
// replies, the stored rows, the saved files and the notices. Each record type has a fixture that
// starts a receiver for the user (IT)Li and a line() that builds its command with the interesting
// fields left open. A test passes that line and a body to exchange(), compares the reply, then
// reads the table back through expectRow() and count(). Lengths in the lines count GBK bytes, so
// text goes through gbk() before it is sent. One document test uses a bare socket instead, because
// it has to reset the connection halfway through a file.
struct Column {
    const char *name;
    const char *value;
};

// The one row that `where` selects holds each column's value.
void expectRow(TestDatabase &database, const char *table, const char *where, std::initializer_list<Column> columns)
{
    for (const Column &c : columns) {
        // The brackets quote the column name for SQLite. T_doc has a column called desc, which is
        // an SQL keyword and would be a syntax error without them.
        const QStringList rows = database.rows(
            QStringLiteral("select [%1] from %2 where %3")
                .arg(QLatin1String(c.name), QLatin1String(table), QString::fromUtf8(where)));
        // Comparing with a list of one entry also checks the number of rows: if `where` matched
        // none or two, the lists would differ in size.
        EXPECT_EQ(rows, QStringList{QString::fromUtf8(c.value)}) << table << "." << c.name;
    }
}

// Turns a UTF-8 literal into the bytes that go over the wire. Lengths must be counted on this
// result: 出差上海 is 12 bytes in the source but 8 here.
QByteArray gbk(const char *utf8)
{
    return ansi::encode(QString::fromUtf8(utf8));
}

class EvectionReceiverTest : public records_test::ReceiverFixture {
protected:
    EvectionReceiverTest() : ReceiverFixture(EvectionType(), QStringLiteral("IT"), QStringLiteral("Li")) {}

    // `lengths` fills two fields at once, the description's length and the report's, as in "8;8".
    // Keeping them in one string lets a test leave one out altogether.
    static QByteArray line(const char *name, const char *msgid, const char *lengths, const char *days = "3")
    {
        // The approvers are joined with "|" because ";" already separates the fields. In the table
        // they are stored with ";" between them.
        return gbk("SendEvection;(销售)李四;发送;销售;") + gbk(name) + gbk(";2026-12-20;") + gbk(days)
               + gbk(";Request approval;(IT)Ma;(IT)Li|(IT)Ma;") + gbk(msgid) + gbk(";10.9.0.7;") + gbk(lengths);
    }
    int count() { return database.rows(QStringLiteral("select count(*) from T_evection")).value(0).toInt(); }
};

}  // namespace

TEST_F(EvectionReceiverTest, StoresEveryFieldInItsColumnAndUpdatesByNameAndMsgID)
{
    // The body is cut twice: bytes 0 to 7 become the description 出差上海, bytes 8 to 15 the report
    // 拜访客户, and what follows is dropped.
    EXPECT_EQ(exchange(line("李四", "E-77", "8;8"), gbk("出差上海拜访客户") + "beyond the lengths"),
              QByteArray("RpSendEvection;ret=1"));
    expectRow(database, "T_evection", "1=1",
              {{"department", "销售"},
               {"name", "李四"},
               {"date", "2026-12-20"},
               {"days", "3"},
               {"state", "Request approval"},
               {"checked", "(IT)Ma"},
               {"checker", "(IT)Li;(IT)Ma"},
               {"MsgID", "E-77"},
               {"Replyto", "10.9.0.7"},
               {"description", "出差上海"},
               {"report", "拜访客户"},
               {"sendstate", "新"}});
    EXPECT_EQ(notices(), QStringList{QStringLiteral("11:(销售)李四")});

    // The same name and MsgID: the one row takes the later values; an empty description takes
    // the report from the start of the body.
    EXPECT_EQ(exchange(line("李四", "E-77", "0;4", "2.5"), gbk("返程")), QByteArray("RpSendEvection;ret=1"));
    EXPECT_EQ(count(), 1);
    // A later line replaces the old text even with nothing: the length 0 clears the description
    // instead of leaving 出差上海 in place.
    expectRow(database, "T_evection", "1=1", {{"days", "2.5"}, {"description", ""}, {"report", "返程"}});
    // Another applicant's record under the same MsgID is a record of its own.
    EXPECT_EQ(exchange(line("王五", "E-77", "0;0")), QByteArray("RpSendEvection;ret=1"));
    EXPECT_EQ(count(), 2);
}

TEST_F(EvectionReceiverTest, UnreadableLinesAreNotAnsweredAndStoreNothing)
{
    // Both lengths must be present and readable. "1;-1" fails on the second although the first is
    // fine, and "4" fails because the report's length is missing.
    for (const char *lengths : {"abc;1", "1;-1", ";", "1e3;0", "4"})
        EXPECT_EQ(exchange(line("李四", "E-1", lengths), "abcd"), QByteArray()) << lengths;
    // The lengths are good here, so the days given as a word are what makes the line unreadable.
    EXPECT_EQ(exchange(line("李四", "E-2", "0;0", "three")), QByteArray());
    // This has the short form of a signature but an action that is neither 发送 nor 审批. Trips refuse
    // it, whereas documents take such an action as a signature.
    EXPECT_EQ(exchange(gbk("SendEvection;(销售)李四;删除;李四;E-3")), QByteArray());
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(notices().isEmpty());
}

TEST_F(EvectionReceiverTest, SignaturesChangeOnlyTheApplicantsRow)
{
    // Li's own application, awaiting (销售)李四 and (IT)Ma.
    ASSERT_TRUE(database.exec(QStringLiteral(
        "insert into T_evection (department, name, state, checker, checked, MsgID, description, sendstate) values "
        "('IT', 'Li', 'Request approval', '(销售)李四;(IT)Ma', '', 'S1', 'mine', '已发送')")));
    // An application line for it changes nothing, though it is answered.
    EXPECT_EQ(exchange(gbk("SendEvection;(销售)李四;发送;IT;Li;2026-12-20;3;Signed;(销售)李四;(销售)李四;S1;10.9.0.7;6;0"),
                       "forged"),
              QByteArray("RpSendEvection;ret=1"));
    // The line claimed Signed, a signature and a new description; none of them reached the row,
    // because the applicant it names is the local user.
    expectRow(database, "T_evection", "1=1", {{"state", "Request approval"}, {"checked", ""}, {"description", "mine"}});

    EXPECT_EQ(exchange(gbk("SendEvection;(销售)李四;审批;Li;S1")), QByteArray("RpSendEvection;ret=1"));
    // One of two approvers has signed, so the name is added to checked but the state waits for the
    // other. The sendstate goes from 已发送 to 新, which marks the row as changed by an arrival.
    expectRow(database, "T_evection", "1=1",
              {{"state", "Request approval"}, {"checked", "(销售)李四"}, {"sendstate", "新"}});
    EXPECT_EQ(exchange(gbk("SendEvection;(IT)Ma;审批;Li;S1")), QByteArray("RpSendEvection;ret=1"));
    // With (IT)Ma everybody in checker has signed, and this is what turns the state to Signed. The
    // names in checked are joined with ";" in the order they came.
    expectRow(database, "T_evection", "1=1", {{"state", "Signed"}, {"checked", "(销售)李四;(IT)Ma"}});

    // A signature for a record this workstation does not hold is answered and announced.
    EXPECT_EQ(exchange(gbk("SendEvection;(IT)Ma;审批;Li;S9")), QByteArray("RpSendEvection;ret=1"));
    EXPECT_EQ(count(), 1);
    // One notice for each of the three signatures, the one for the unknown S9 included. The
    // application line that was ignored raised none.
    EXPECT_EQ(notices().size(), 3);
}

namespace {

class ExpenseReceiverTest : public records_test::ReceiverFixture {
protected:
    ExpenseReceiverTest() : ReceiverFixture(ExpenseType(), QStringLiteral("IT"), QStringLiteral("Li")) {}

    // The amount is passed as text so that a test can send one that is no number. Here a single
    // length ends the line, since an expense has a description but no report.
    static QByteArray line(const char *msgid, const char *money, const char *length)
    {
        return gbk("SendExpense;(销售)李四;发送;Loan;销售;李四;2026-12-21;") + gbk(money)
               + gbk(";Request approval;(IT)Ma;(IT)Li|(IT)Ma;") + gbk(msgid) + gbk(";10.9.0.8;") + gbk(length);
    }
    int count() { return database.rows(QStringLiteral("select count(*) from T_expense")).value(0).toInt(); }
};

}  // namespace

TEST_F(ExpenseReceiverTest, StoresEveryFieldAndRefusesAmountsThatAreNoNumbers)
{
    EXPECT_EQ(exchange(line("X-5", "1250.5", "8"), gbk("差旅借款")), QByteArray("RpSendExpense;ret=1"));
    expectRow(database, "T_expense", "1=1",
              {{"kind", "Loan"},
               {"department", "销售"},
               {"name", "李四"},
               {"date", "2026-12-21"},
               {"money", "1250.5"},
               {"state", "Request approval"},
               {"checked", "(IT)Ma"},
               {"checker", "(IT)Li;(IT)Ma"},
               {"MsgID", "X-5"},
               {"Replyto", "10.9.0.8"},
               {"description", "差旅借款"},
               {"sendstate", "新"}});
    EXPECT_EQ(notices(), QStringList{QStringLiteral("7:(销售)李四")});
    // The same name and MsgID update the row. The amount is replaced and the length 0 empties the
    // description.
    EXPECT_EQ(exchange(line("X-5", "99", "0")), QByteArray("RpSendExpense;ret=1"));
    EXPECT_EQ(count(), 1);
    expectRow(database, "T_expense", "1=1", {{"money", "99"}, {"description", ""}});

    // The whole field has to be a number: "12元" is not read as 12, and the comma in "1,000" is not
    // accepted as a thousands separator.
    for (const char *money : {"12元", "1,000", "x"})
        EXPECT_EQ(exchange(line("X-6", money, "0")), QByteArray()) << money;
    // Here the amount is good and the length is not, which is refused in the same way.
    EXPECT_EQ(exchange(line("X-6", "1", "two"), "ab"), QByteArray());
    EXPECT_EQ(count(), 1);

    // Signatures: from an approver they count, from anyone else they are answered and ignored.
    EXPECT_EQ(exchange(gbk("SendExpense;(IT)Li;审批;李四;X-5")), QByteArray("RpSendExpense;ret=1"));
    EXPECT_EQ(exchange(gbk("SendExpense;(HR)Wu;审批;李四;X-5")), QByteArray("RpSendExpense;ret=1"));
    // (IT)Ma was already in checked when the row arrived, so (IT)Li's signature completes the two
    // approvers. (HR)Wu is not in checker and therefore does not show up in checked, although the
    // reply was the same ret=1.
    expectRow(database, "T_expense", "1=1", {{"checked", "(IT)Ma;(IT)Li"}, {"state", "Signed"}});
}

namespace {

class AssetReceiverTest : public records_test::ReceiverFixture {
protected:
    AssetReceiverTest() : ReceiverFixture(AssetType(), QStringLiteral("IT"), QStringLiteral("Li")) {}

    // An asset line has neither an action nor a MsgID. The name 王五 and the number together decide
    // which row it updates.
    static QByteArray line(const char *no, const char *title, const char *length)
    {
        return gbk("SendAsset;(销售)李四;") + gbk(no) + gbk(";") + gbk(title) + gbk(";销售;王五;Maintenance;")
               + gbk(length);
    }
    int count() { return database.rows(QStringLiteral("select count(*) from T_asset")).value(0).toInt(); }
};

}  // namespace

TEST_F(AssetReceiverTest, StoresEveryFieldAndUpdatesByNameAndNumber)
{
    // 新机 is 4 GBK bytes, so the announced length ends the description there and "and more" is
    // dropped.
    EXPECT_EQ(exchange(line("A-100", "笔记本电脑", "4"), gbk("新机") + "and more"), QByteArray("RpSendAsset;ret=1"));
    expectRow(database, "T_asset", "1=1",
              {{"no", "A-100"},
               {"title", "笔记本电脑"},
               {"department", "销售"},
               {"name", "王五"},
               {"state", "Maintenance"},
               {"description", "新机"},
               {"sendstate", "新"}});
    EXPECT_EQ(notices(), QStringList{QStringLiteral("17:(销售)李四")});

    // The same name and number: one row with the later values; another number: a second row.
    EXPECT_EQ(exchange(line("A-100", "笔记本电脑", "4"), gbk("修好")), QByteArray("RpSendAsset;ret=1"));
    EXPECT_EQ(count(), 1);
    expectRow(database, "T_asset", "1=1", {{"description", "修好"}});
    // The holder and the title are the same as before; the new number alone is enough for a second
    // row.
    EXPECT_EQ(exchange(line("A-101", "笔记本电脑", "0")), QByteArray("RpSendAsset;ret=1"));
    EXPECT_EQ(count(), 2);

    // Even "4.0" is refused, although its value is whole and would fit the 4 bytes sent.
    for (const char *length : {"x", "-4", "", "4.0"})
        EXPECT_EQ(exchange(line("A-102", "投影仪", length), "abcd"), QByteArray()) << length;
    EXPECT_EQ(count(), 2);
}

namespace {

class DocReceiverTest : public records_test::ReceiverFixture {
protected:
    DocReceiverTest() : ReceiverFixture(DocType(), QStringLiteral("IT"), QStringLiteral("Li")) {}

    // `length` covers the endorsement only. `action` can be replaced, but by default the line
    // delivers a document.
    static QByteArray line(const char *title, const char *name, const char *msgid, const char *length,
                           const char *action = "发送")
    {
        return gbk("SendDoc;(销售)李四;") + gbk(action) + gbk(";Contract;") + gbk(title) + gbk(";销售;") + gbk(name)
               + gbk(";Request approval;(IT)Ma;(IT)Li|(IT)Ma;") + gbk(msgid) + gbk(";10.9.0.9;") + gbk(length);
    }
    // The endorsement, then the trailer naming the file, then its bytes.
    static QByteArray body(const char *desc, const QByteArray &trailer, const QByteArray &file = {})
    {
        // The line break ends the trailer, and the file's bytes follow at once. No field announces
        // the file's size, so it runs until the sender closes the connection.
        return gbk(desc) + trailer + "\r\n" + file;
    }
    int count() { return database.rows(QStringLiteral("select count(*) from T_doc")).value(0).toInt(); }
    // Hidden files are listed too, so a partly written file under a dotted name would also be
    // noticed. A folder that does not exist gives an empty list.
    QStringList saved() const { return QDir(savePath()).entryList(QDir::Files | QDir::Hidden); }
    // Returns a marker text when the file cannot be opened, so that a missing file is not mistaken
    // for an empty one.
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
};

}  // namespace

TEST_F(DocReceiverTest, StoresEveryFieldAndTheFileAndUpdatesByAuthorAndMsgID)
{
    // The odd 17 bytes make the file end off any round block size, so a lost or padded last piece
    // would show in the comparison.
    QByteArray file(3 * 1024 * 1024 + 17, '\0');
    // The index needs qsizetype: towards the end i * 7919 reaches about 24.9 billion, far beyond a
    // 32-bit int.
    for (qsizetype i = 0; i < file.size(); ++i)
        file[i] = char((i * 7919) >> 3);
    EXPECT_EQ(exchange(line("合同.doc", "李四", "D-1", "4"), body("同意", gbk("OK;合同.doc"), file)),
              QByteArray("RpSendDoc;ret=1"));
    const QString path = QDir(savePath()).filePath(QStringLiteral("合同.doc"));
    expectRow(database, "T_doc", "1=1",
              {{"kind", "Contract"},
               {"title", "合同.doc"},
               {"department", "销售"},
               {"name", "李四"},
               {"status", "Request approval"},
               {"checked", "(IT)Ma"},
               {"checker", "(IT)Li;(IT)Ma"},
               {"MsgID", "D-1"},
               {"ReplyTo", "10.9.0.9"},
               {"desc", "同意"},
               {"sendstate", "新"}});
    EXPECT_EQ(database.rows(QStringLiteral("select filepath from T_doc")), QStringList{path});
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both arrays of 3 MB when they
    // differ.
    EXPECT_TRUE(contents(path) == file);
    EXPECT_FALSE(QFileInfo(path).isExecutable());
    EXPECT_EQ(notices(), QStringList{QStringLiteral("12:(销售)李四")});

    // Again under the same author and MsgID: updated in place, the file kept beside the first.
    EXPECT_EQ(exchange(line("合同.doc", "李四", "D-1", "0"), body("", gbk("OK;合同.doc"), "v2")),
              QByteArray("RpSendDoc;ret=1"));
    EXPECT_EQ(count(), 1);
    // The row now points to the second file. Its name was taken, so the receiver put a number
    // before the extension instead of overwriting the first.
    const QString second = database.rows(QStringLiteral("select filepath from T_doc")).value(0);
    EXPECT_NE(second, path);
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("合同 (2).doc"));
    EXPECT_EQ(contents(second), QByteArray("v2"));
    // Another author's document that happens to share the MsgID is a row of its own.
    EXPECT_EQ(exchange(line("plan", "王五", "D-1", "0"), body("", "NO")), QByteArray("RpSendDoc;ret=1"));
    EXPECT_EQ(count(), 2);
    expectRow(database, "T_doc", "name='李四'", {{"title", "合同.doc"}});
    // The trailer "NO" means that no file comes, and the record is stored with an empty filepath.
    expectRow(database, "T_doc", "name='王五'", {{"title", "plan"}, {"filepath", ""}});
}

TEST_F(DocReceiverTest, TrailerNamesNeverLeaveTheSaveFolder)
{
    struct Case {
        const char *name;
        const char *saved;  // "" : the record arrives without a file
    };
    // What counts is the part after the last "/" or "\", so "../../escape.txt" is saved as
    // escape.txt. When that part is empty or "..", no file is saved but the record still arrives.
    const Case cases[] = {
        {"../../escape.txt", "escape.txt"},
        {"/etc/cron.d/job", "job"},
        {"..\\..\\win.ini", "win.ini"},
        {"乗务报告.doc", "乗务报告.doc"},  // GBK 0x81 0x5C: its trail byte is "\"
        {"..", ""},
        {"", ""},
        {"dir/", ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case needs a MsgID of its own. The author is the same throughout, so a repeated one
        // would update the previous case's row.
        const QByteArray msgid = "T-" + QByteArray::number(++n);
        EXPECT_EQ(exchange(line("t", "李四", msgid.constData(), "0"), body("", gbk("OK;") + gbk(c.name), "bytes")),
                  QByteArray("RpSendDoc;ret=1"))
            << c.name;
        const QString stored =
            database.rows(QStringLiteral("select filepath from T_doc where MsgID='%1'").arg(QLatin1String(msgid))).value(0);
        if (*c.saved == 0) {
            // An empty result could also mean that there is no row at all; the count after the
            // loop rules that out.
            EXPECT_EQ(stored, QString()) << c.name;
            continue;
        }
        EXPECT_EQ(stored, QDir(savePath()).filePath(QString::fromUtf8(c.saved))) << c.name;
        EXPECT_EQ(contents(stored), QByteArray("bytes")) << c.name;
    }
    EXPECT_EQ(count(), int(std::size(cases)));
    // Four of the seven names can be used and differ from each other, so exactly four files are
    // there. The other three left nothing behind.
    EXPECT_EQ(saved().size(), 4);
    EXPECT_FALSE(QFileInfo::exists(database.folder() + QStringLiteral("/escape.txt")));
}

TEST_F(DocReceiverTest, ACutTrailerLeavesNoFileAndNoRecord)
{
    // The sender breaks the connection off in the middle of the file (a reset, not a close).
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server->port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    // line() carries no line break, and on a bare socket the test has to add it itself.
    const QByteArray request = line("big.bin", "李四", "C-1", "0") + "\r\n";
    ASSERT_EQ(::send(fd, request.constData(), size_t(request.size()), 0), request.size());
    // Zeroed and larger than the short reply, so the text is terminated when it is turned into a
    // QByteArray. The reply still carries its line ending, hence startsWith.
    char reply[64] = {};
    ASSERT_GT(::recv(fd, reply, sizeof reply, 0), 0);
    EXPECT_TRUE(QByteArray(reply).startsWith("RpSendDoc;ret=1"));
    const QByteArray part = QByteArray("OK;big.bin\r\n") + QByteArray(512 * 1024, 'x');
    ASSERT_EQ(::send(fd, part.constData(), size_t(part.size()), 0), part.size());
    // Wait until the receiver has started on the file, then reset.
    for (int i = 0; i < 300 && !QDir(savePath()).exists(); ++i)
        ::usleep(10000);
    // Lingering switched on with a time of 0 makes close() send a reset. An ordinary close would
    // look like the regular end of the file, and the 512 KB would count as complete.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
    // The receiver handles the reset on its own time. The checks below make sense only once it has
    // dropped the connection, which is given about 3 s.
    for (int i = 0; i < 300 && server->tcp().connectionCount() > 0; ++i)
        ::usleep(10000);

    EXPECT_EQ(saved(), QStringList());
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(notices().isEmpty());
}

TEST_F(DocReceiverTest, RefusesItsOwnAuthorAndTakesAnyOtherActionAsASignature)
{
    // The author's name decides: Li is the local user, and the line is refused although its
    // department is 销售 and not IT. Unlike an unreadable line, a refusal is answered, with ret=0.
    EXPECT_EQ(exchange(line("mine", "Li", "O-1", "0"), body("", "NO")), QByteArray("RpSendDoc;ret=0"));
    EXPECT_EQ(count(), 0);
    // These lines name another author, so the length alone keeps them from being answered.
    for (const char *length : {"x", "", "-1"})
        EXPECT_EQ(exchange(line("t", "李四", "O-2", length), body("", "NO")), QByteArray()) << length;
    EXPECT_EQ(count(), 0);

    ASSERT_TRUE(database.exec(
        QStringLiteral("insert into T_doc (department, name, status, checker, checked, MsgID, sendstate) values "
                       "('IT', 'Li', 'Request approval', '(销售)李四', '', 'S1', '已发送')")));
    EXPECT_EQ(exchange(gbk("SendDoc;(销售)李四;签字;Li;S1")), QByteArray("RpSendDoc;ret=1"));
    // 签字 is not the 审批 used for the other records, yet it counts as a signature here. (销售)李四 is
    // the only checker, so the document is Signed at once.
    expectRow(database, "T_doc", "1=1", {{"status", "Signed"}, {"checked", "(销售)李四"}, {"sendstate", "新"}});
}
