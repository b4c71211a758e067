// The staff directory's engine: the address-book file, the directory's rules, the chooser's
// result and the "linkmans" block, on a real database file and real shared memory.

#include "client/core/Globals.h"
#include "client/core/Linkmans.h"
#include "client/core/StaffDirectory.h"
#include "client/core/TDataM.h"
#include "platform/ansi/Ansi.h"
#include "platform/shm/SharedMemory.h"
#include "tests/core/StaffFixtures.h"
#include "tests/db/TestDatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QList<StaffMember> manyColleagues(int count)
{
    QList<StaffMember> staff;
    for (int i = 0; i < count; ++i)
        staff << StaffMember{QStringLiteral("同事%1").arg(i), QStringLiteral("部门%1").arg(i % 7),
                             QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256)};
    return staff;
}

// Shared memory names are system-wide, so the process id keeps test programs running side by side
// apart, and `what` keeps the tests of one program apart. The leading slash is the portable form
// of a name for shm_open.
QString uniqueBlockName(const char *what)
{
    return QStringLiteral("/tav-staff-linkmans-%1-%2").arg(::getpid()).arg(QLatin1String(what));
}

}  // namespace

TEST(AddressBookFile, ExportIsGbkLinesEndedByCrLf)
{
    EXPECT_EQ(EncodeAddressBook(twoDepartments()), TwoDepartmentsFile);
    // An empty directory still has its count line, and that line alone reads back as an empty
    // book.
    EXPECT_EQ(EncodeAddressBook({}), QByteArray("0\r\n"));
}

TEST(AddressBookFile, ReadsWhatTheFormatAllows)
{
    struct Case {
        const char *what;
        QByteArray file;
        AddressBook expected;
    };
    const Case cases[] = {
        {"the exported file", TwoDepartmentsFile, twoDepartments()},
        {"no departments: colleagues from line 2 on",
         "0\r\nLi\r\nSales\r\n10.0.0.1\r\n",
         {{}, {{QStringLiteral("Li"), QStringLiteral("Sales"), QStringLiteral("10.0.0.1")}}}},
        {"a last colleague with only a name",
         "1\r\nSales\r\nLi\r\nSales\r\n10.0.0.1\r\nWang\r\n",
         {{QStringLiteral("Sales")},
          {{QStringLiteral("Li"), QStringLiteral("Sales"), QStringLiteral("10.0.0.1")}, {QStringLiteral("Wang"), {}, {}}}}},
        {"a last colleague with name and department",
         "0\r\nWang\r\nSales",
         {{}, {{QStringLiteral("Wang"), QStringLiteral("Sales"), {}}}}},
        {"LF and lone CR line ends",
         "1\nSales\rLi\nSales\n10.0.0.1",
         {{QStringLiteral("Sales")}, {{QStringLiteral("Li"), QStringLiteral("Sales"), QStringLiteral("10.0.0.1")}}}},
        {"only the count", "0\r\n", {}},
    };
    for (const Case &c : cases) {
        AddressBook book;
        EXPECT_TRUE(DecodeAddressBook(c.file, &book)) << c.what;
        EXPECT_EQ(book, c.expected) << c.what;
    }
}

TEST(AddressBookFile, RefusesAMalformedFileWhole)
{
    // Each file breaks one rule and is otherwise well formed. The NUL case passes its length, 3 +
    // 5 + 7 + 10 = 25 bytes, because a plain C string would end at the NUL and the rest of the
    // file would not be tested.
    const struct {
        const char *what;
        QByteArray file;
    } cases[] = {
        {"empty", ""},
        {"first line not a number", "two\r\nSales\r\n"},
        {"first line with a blank", "1 \r\nSales\r\n"},
        {"negative count", "-1\r\nLi\r\nSales\r\n10.0.0.1\r\n"},
        {"fewer departments than announced", "3\r\nSales\r\nTech\r\n"},
        {"; in a department", "1\r\nSa;les\r\n"},
        {"| in a name", "0\r\nL|i\r\nSales\r\n10.0.0.1\r\n"},
        {"; in a colleague's department", "0\r\nLi\r\nSales;x\r\n10.0.0.1\r\n"},
        {"NUL in a name", QByteArray("0\r\nL\0i\r\nSales\r\n10.0.0.1\r\n", 25)},
        {"an address out of range", "0\r\nLi\r\nSales\r\n10.0.0.256\r\n"},
        {"an address of three parts", "0\r\nLi\r\nSales\r\n10.0.1\r\n"},
        {"a host name for an address", "0\r\nLi\r\nSales\r\npc-li\r\n"},
        // A bad row after good ones: the good ones are not taken either.
        {"a bad last row", "0\r\nLi\r\nSales\r\n10.0.0.1\r\nWang\r\nSales\r\n10.0.0.01\r\n"},
    };
    for (const auto &c : cases) {
        // The book starts with a marker in it, so a decoder that clears or partly fills its output
        // before it finds the bad line is noticed as well as one that returns true.
        AddressBook book{{QStringLiteral("untouched")}, {}};
        EXPECT_FALSE(DecodeAddressBook(c.file, &book)) << c.what;
        EXPECT_EQ(book.departments, QStringList{QStringLiteral("untouched")}) << c.what;
    }
}

TEST(StaffDirectoryRules, DottedIPv4AndDirectoryText)
{
    for (const char *good : {"192.168.0.5", "0.0.0.0", "255.255.255.255", "10.0.0.1"})
        EXPECT_TRUE(IsDottedIPv4(QLatin1String(good))) << good;
    // Four decimal parts from 0 to 255 and nothing else: no blanks, signs or leading zeros ("00"
    // and "05" fail, a single "0" passes), and no IPv6.
    for (const char *bad :
         {"", "192.168.0", "192.168.0.5.1", "192.168.0.256", "192.168.00.5", "192.168.0.05", " 192.168.0.5",
          "192.168.0.5 ", "+1.2.3.4", "1..2.3", "a.b.c.d", "1.2.3.4;", "::1", "1234.1.1.1"})
        EXPECT_FALSE(IsDottedIPv4(QLatin1String(bad))) << '"' << bad << '"';

    EXPECT_TRUE(IsDirectoryText(QStringLiteral("技术部 (北京)")));
    EXPECT_TRUE(IsDirectoryText(QString()));
    // The last entry is a string of one NUL character, not an empty string; the empty one is
    // allowed just above.
    for (const QString &bad : {QStringLiteral("a;b"), QStringLiteral("a|b"), QStringLiteral("a\rb"),
                               QStringLiteral("a\nb"), QString(QChar(0))})
        EXPECT_FALSE(IsDirectoryText(bad));
}

TEST(StaffDirectoryDatabase, ImportIntoAnEmptyDirectoryGivesTheSameRowsAndFile)
{
    TestDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    AddressBook book;
    ASSERT_TRUE(DecodeAddressBook(TwoDepartmentsFile, &book));
    ASSERT_TRUE(AppendAddressBook(db.connection, book));

    // The selects have no order by, so these expectations also rely on the rows coming back in the
    // order they were inserted, which is the order of the file.
    EXPECT_EQ(db.rows(QStringLiteral("select NAME from t_department")),
              (QStringList{QStringLiteral("销售部"), QStringLiteral("技术部")}));
    EXPECT_EQ(db.rows(QStringLiteral("select NAME, DEPARTMENT, IP from t_user")),
              (QStringList{QStringLiteral("王小明|销售部|192.168.0.5"), QStringLiteral("李四|技术部|192.168.0.6")}));
    AddressBook read;
    ASSERT_TRUE(ReadAddressBook(db.connection, &read));
    // Comparing the encoded bytes checks the whole way round, from file to book to tables and
    // back, including the order of departments and colleagues.
    EXPECT_EQ(EncodeAddressBook(read), TwoDepartmentsFile);

    // A second import adds everything again: nothing is looked for duplicates.
    ASSERT_TRUE(AppendAddressBook(db.connection, book));
    ASSERT_TRUE(ReadAddressBook(db.connection, &read));
    EXPECT_EQ(read.departments.size(), 4);
    EXPECT_EQ(read.staff.size(), 4);
    // Rows 0 and 1 are from the first import, so row 2 is the first colleague of the second.
    EXPECT_EQ(read.staff[2], book.staff[0]);
}

TEST(StaffDirectoryDatabase, AFailedImportLeavesNoRow)
{
    TestDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    // A row from before the import shows that the rollback takes back the import's own rows and no
    // others.
    ASSERT_TRUE(db.exec(QStringLiteral("insert into t_user (NAME, DEPARTMENT, IP) values ('Old', 'Sales', '10.0.0.9')")));
    // The colleagues cannot be written (the table is gone) after the departments were: the
    // departments go back out with them.
    ASSERT_TRUE(db.exec(QStringLiteral("alter table t_user rename to t_user_away")));
    QString error;
    EXPECT_FALSE(AppendAddressBook(db.connection, twoDepartments(), &error));
    EXPECT_FALSE(error.isEmpty());
    // The table gets its name back before the checks, as the select on t_user needs it.
    ASSERT_TRUE(db.exec(QStringLiteral("alter table t_user_away rename to t_user")));
    EXPECT_EQ(db.rows(QStringLiteral("select count(*) from t_department")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(db.rows(QStringLiteral("select NAME from t_user")), QStringList{QStringLiteral("Old")});
}

TEST(Recipients, ChosenColleaguesInOrderWithCutNamesAndWholeCheckerText)
{
    const QList<StaffMember> chosen = {
        {QStringLiteral("Li"), QStringLiteral("Sales"), QStringLiteral("192.168.0.5")},
        {QStringLiteral("张三丰的徒弟们"), QStringLiteral("技术部"), QStringLiteral("192.168.0.6")},
        {QStringLiteral("Wang"), QString(), QStringLiteral("192.168.0.7")},
    };
    QString checker;
    ASSERT_EQ(FillRecipients(chosen, &checker), 3);
    EXPECT_EQ(Recipients.size(), 100u);
    // The second name, 14 bytes of GBK, cut to 10 at a whole character.
    EXPECT_EQ(recipientTexts(3),
              (QStringList{QStringLiteral("Li|192.168.0.5|Sales"), QStringLiteral("张三丰的徒|192.168.0.6|技术部"),
                           QStringLiteral("Wang|192.168.0.7|")}));
    EXPECT_EQ(checker, QStringLiteral("(Sales)Li;(技术部)张三丰的徒弟们;()Wang;"));

    // A longer name of odd length: the cut never ends inside a character.
    QString odd;
    // "a" is 1 byte and the five Chinese characters 2 each, 11 in all. A plain cut at 10 would
    // split the last one, so the name ends after 9 bytes. This call chooses one colleague where
    // the earlier one chose three, so only the returned count tells which entries are current.
    FillRecipients({{QStringLiteral("a王小明同学"), {}, QStringLiteral("1.2.3.4")}}, &odd);
    EXPECT_EQ(Recipients[0].Name, QStringLiteral("a王小明同"));
    EXPECT_LE(ansi::byteLength(Recipients[0].Name), RecipientNameBytes);
    // Entries behind the count are left from the earlier choice.
    EXPECT_EQ(Recipients[1].Name, QStringLiteral("张三丰的徒"));
}

// The size is the count rounded up to the next full hundred: 150 gives 200, 100 stays at 100, 101
// gives 200 again. It also shrinks when a smaller choice follows a larger one.
TEST(Recipients, GrowInStepsOfOneHundred)
{
    QString checker;
    EXPECT_EQ(FillRecipients(manyColleagues(150), &checker), 150);
    EXPECT_EQ(Recipients.size(), 200u);
    EXPECT_EQ(Recipients[149].Name, QStringLiteral("同事149"));
    EXPECT_EQ(Recipients[149].IP, QStringLiteral("10.0.0.149"));
    EXPECT_EQ(checker.count(QLatin1Char(';')), 150);
    EXPECT_EQ(FillRecipients(manyColleagues(100), &checker), 100);
    EXPECT_EQ(Recipients.size(), 100u);
    EXPECT_EQ(FillRecipients(manyColleagues(101), &checker), 101);
    EXPECT_EQ(Recipients.size(), 200u);
}

TEST(LinkmansText, IdentityThenWholeRowsWithinTheBlock)
{
    const QList<StaffMember> two = {{QStringLiteral("Li"), QStringLiteral("Sales"), QStringLiteral("192.168.0.5")},
                                    {QStringLiteral("Wang"), QStringLiteral("Sales"), QStringLiteral("192.168.0.6")}};
    // Within a row the department comes before the name, unlike the field order of StaffMember.
    // The ";" stands in front of each field, so an identity without colleagues has none after it.
    EXPECT_EQ(LinkmansText(QStringLiteral("I"), two), QByteArray("I;Sales;Li;192.168.0.5;Sales;Wang;192.168.0.6"));
    EXPECT_EQ(LinkmansText(QStringLiteral("(技术部)王小明"), {}), ansi::encode(QStringLiteral("(技术部)王小明")));

    // A row fits exactly when the text and its zero fill the block.
    const QByteArray identity("(S)I");                           // 4 bytes
    const QByteArray full = identity + ";Sales;Li;192.168.0.5";  // 25 bytes + zero
    EXPECT_EQ(LinkmansText(QStringLiteral("(S)I"), {two[0]}, 26), full);
    // One byte less leaves no room for the zero, and the row is dropped whole instead of being
    // cut.
    EXPECT_EQ(LinkmansText(QStringLiteral("(S)I"), {two[0]}, 25), identity);
    // The first row that does not fit ends the list, even when a later, shorter one would.
    const QList<StaffMember> longFirst = {{QStringLiteral("A very long name"), QStringLiteral("Sales"),
                                           QStringLiteral("1.2.3.4")},
                                          {QStringLiteral("B"), QStringLiteral("S"), QStringLiteral("1.2.3.5")}};
    // The first row needs 31 bytes, so 4 + 31 + 1 = 36 is over 26. The second needs 12 and would
    // fit with 4 + 12 + 1 = 17, but taking it would leave a gap in the list.
    EXPECT_EQ(LinkmansText(QStringLiteral("(S)I"), longFirst, 26), identity);

    // 3,000 colleagues: whole rows only, the text and its zero within 32768 bytes.
    const QList<StaffMember> many = manyColleagues(3000);
    const QByteArray text = LinkmansText(QStringLiteral("(技术部)王小明"), many);
    EXPECT_LE(text.size() + 1, 32768);
    const QList<QByteArray> items = text.split(';');
    // One item for the identity and three for each row. Splitting the encoded bytes is sound
    // because ";" is never the second byte of a GBK character.
    ASSERT_EQ((items.size() - 1) % 3, 0);
    const int rows = int(items.size() - 1) / 3;
    ASSERT_GT(rows, 0);
    ASSERT_LT(rows, 3000);
    for (int i = 0; i < rows; ++i) {
        EXPECT_EQ(ansi::decode(items[1 + 3 * i]), many[i].department);
        EXPECT_EQ(ansi::decode(items[2 + 3 * i]), many[i].name);
        EXPECT_EQ(ansi::decode(items[3 + 3 * i]), many[i].ip);
    }
    // The next row would not have fitted.
    const QByteArray next = ';' + ansi::encode(many[rows].department) + ';' + ansi::encode(many[rows].name) + ';'
                            + ansi::encode(many[rows].ip);
    // Together with the upper limit checked above, this pins the row count exactly: a list that
    // stopped too early would also consist of whole rows that fit.
    EXPECT_GT(text.size() + next.size() + 1, 32768);
}

// Gives each test its own database folder, data module and block name, and points the program's
// globals at them. The members are destroyed in reverse order, so the module goes before the
// folder that holds its database file.
class LinkmansBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("Data"));
        const QString path = dir.filePath(QStringLiteral("Data/tavdb.db"));
        QString error;
        ASSERT_TRUE(db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), &error)) << error.toStdString();
        module = TDataM::Create(path, &error);
        ASSERT_TRUE(module) << error.toStdString();
        // DataM only borrows the object; `module` owns it. TearDown therefore clears the global
        // before the fixture destroys the module.
        DataM = module.get();
        name = uniqueBlockName(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that crashed may have left a block under the same name, as process ids
        // are used again. The tests count on starting without one.
        SharedMemoryBlock::unlink(name);
        SetLinkmansBlockName(name);
        SignerIdentity = QStringLiteral("(技术部)王小明");
    }

    void TearDown() override
    {
        CloseLinkmansMap();
        // Removes what CloseLinkmansMap leaves behind, such as the block that a test made itself.
        SharedMemoryBlock::unlink(name);
        DataM = nullptr;
    }

    // A failed ASSERT here leaves only this helper: the test is marked as failed but goes on.
    void addColleague(const QString &name, const QString &department, const QString &ip)
    {
        QString error;
        ASSERT_TRUE(insertColleague(DataM->ADOConnection1, name, department, ip, &error)) << error.toStdString();
    }

    // What a reader sees: the text up to the first zero byte.
    QByteArray readBlock()
    {
        SharedMemoryBlock reader;
        if (!reader.openReadOnly(name))
            return "<no block>";
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(reader.size(), 32768u);
        // strnlen stops at the end of the mapping even if no zero is found, and the bytes are
        // copied, so the result outlives the reader.
        return QByteArray(reader.data(), qsizetype(strnlen(reader.data(), reader.size())));
    }

    QTemporaryDir dir;
    std::unique_ptr<TDataM> module;
    QString name;
};

TEST_F(LinkmansBlock, WrittenPrivateRewrittenInPlaceAndRemovedAtClose)
{
    addColleague(QStringLiteral("Li"), QStringLiteral("Sales"), QStringLiteral("192.168.0.5"));
    addColleague(QStringLiteral("Wang"), QStringLiteral("Sales"), QStringLiteral("192.168.0.6"));
    QString error;
    ASSERT_TRUE(CreateLinkmansMap(&error)) << error.toStdString();
    ASSERT_TRUE(WriteLinkmans(&error)) << error.toStdString();
    EXPECT_EQ(readBlock(), ansi::encode(QStringLiteral("(技术部)王小明;Sales;Li;192.168.0.5;Sales;Wang;192.168.0.6")));
    struct stat st {};
    // Linux shows shared memory blocks as files under /dev/shm. The name already begins with the
    // slash.
    ASSERT_EQ(::stat(("/dev/shm" + name).toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    // A shorter second text is ended by its own zero.
    ASSERT_TRUE(DataM->ADOConnection1.isOpen());
    db::Query clear(DataM->ADOConnection1, QStringLiteral("delete from t_user"));
    ASSERT_TRUE(clear.ExecSQL());
    ASSERT_TRUE(WriteLinkmans(&error)) << error.toStdString();
    // The first text was longer and its tail may still lie in the block, so the result is right
    // only if a zero was written straight after the identity.
    EXPECT_EQ(readBlock(), ansi::encode(SignerIdentity));

    CloseLinkmansMap();
    EXPECT_FALSE(LinkmansMapped());
    EXPECT_EQ(readBlock(), QByteArray("<no block>"));
}

TEST_F(LinkmansBlock, WriteCreatesTheBlockWhenItIsNotMapped)
{
    addColleague(QStringLiteral("Li"), QStringLiteral("Sales"), QStringLiteral("192.168.0.5"));
    ASSERT_FALSE(LinkmansMapped());
    // No CreateLinkmansMap comes first, so the write has to make the block itself.
    ASSERT_TRUE(WriteLinkmans());
    EXPECT_TRUE(LinkmansMapped());
    EXPECT_EQ(readBlock(), ansi::encode(QStringLiteral("(技术部)王小明;Sales;Li;192.168.0.5")));
}

TEST_F(LinkmansBlock, AForeignBlockIsRefusedAndLeftAlone)
{
    // Someone else's block, open for everybody to write.
    const int fd = ::shm_open(name.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // The mode given to shm_open is reduced by the umask; fchmod sets 0666 whatever the umask is.
    ASSERT_EQ(::fchmod(fd, 0666), 0);
    // The block has the expected size and the same owner as the test, so neither of these sets it
    // apart from one the program made. The new bytes read as zero, which the later comparisons
    // use.
    ASSERT_EQ(::ftruncate(fd, 32768), 0);
    ::close(fd);
    QString error;
    EXPECT_FALSE(WriteLinkmans(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(LinkmansMapped());
    // A reader refuses it too; the block itself is left as it was: there, and empty.
    EXPECT_EQ(readBlock(), QByteArray("<no block>"));
    QFile file(QStringLiteral("/dev/shm") + name);
    // Opens the file anew on each call, so it reads from the start and sees the current bytes. If
    // the block were gone, the result would be empty and differ from the 32768 zeros.
    const auto content = [&file] {
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        file.close();
        return bytes;
    };
    EXPECT_EQ(content(), QByteArray(32768, '\0'));
    // Closing does not remove a block velbo never took.
    CloseLinkmansMap();
    EXPECT_EQ(content(), QByteArray(32768, '\0'));
}
