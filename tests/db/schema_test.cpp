// The schema: every table and column the program uses, the defaults and number columns, the
// database of the program folder, and bringing an older file up to date without losing rows.

#include "TestDatabase.h"
#include "../support/SpawnedProgram.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Every table of the program with every column that any part of it reads or writes.
struct TableColumns {
    const char *table;
    // Names are separated by exactly one space, because the lists are split on it: a double or
    // trailing space would yield an empty name. In Expected that name is found in no table, and in
    // Numbers it has no type, so the check fails. A list broken over two literals therefore keeps
    // the space at the end of the first.
    const char *columns;
};
// Table names have to be spelled as in the schema's own CREATE TABLE text. Most checks lower-case
// both sides, but the test of the program folder's database searches for these names with their
// case as written. Column names are compared without regard to case.
const TableColumns Expected[] = {
    {"T_department", "ID NAME"},
    {"T_user", "ID NAME DEPARTMENT IP"},
    {"message", "id name ip time content kind state"},
    {"netdoc", "title length kind Author downcount ip"},
    {"download", "id filename kind Author length ip curIndex filesize speed rate status"},
    {"T_Plan", "id planname fromdate todate department name content summarize MsgID sendto sendstate"},
    {"T_diary", "id date department name content MsgID sendto sendstate"},
    {"T_duty", "id date name department intime outtime state reason checker checked MsgID Replyto sendto sendstate"},
    {"T_leave", "id kind department name date days startdate enddate state checker checked description MsgID Replyto sendto "
                "sendstate"},
    {"T_evection", "id department name date days state checker checked description report MsgID Replyto sendto sendstate"},
    {"T_expense", "id kind department name date money state checker checked description MsgID Replyto sendto sendstate"},
    {"T_asset", "id no title department name state description sendto sendstate"},
    {"T_things", "id date title department name price count remain state sendto sendstate"},
    {"T_use_things", "id date title department name state msgid replyto sendto sendstate"},
    {"T_appoint", "id todate totime department subject recorder members members2 content attach sendto sendstate"},
    {"T_doc", "id kind title department name status checker checked desc filepath MsgID ReplyTo sendto sendstate"},
    {"T_finance", "id ondate kind title money status checker checked desc MsgID ReplyTo sendto sendstate"},
    {"T_pay",
     "id ondate Department Name NO Account basic allowance overtime other revenue deduct1 deduct2 deduct3 money status "
     "checker checked desc MsgID ReplyTo sendto sendstate"},
    {"T_payInfo", "id NO Department Name Account Level Basic Allowance Deduct Desc"},
    {"T_employee",
     "id indate NO department position name birthday sex high weight homeplace cardid marry tel email address school "
     "outdate position1 position2 position3 father mother tel2 XL status checker checked desc photo attach MsgID replyto "
     "sendto sendstate"},
    {"T_Examine", "id ondate no department name title score status desc attach MsgID ReplyTo sendto sendstate"},
    {"plan", "NAME FROMDATE TODATE AUTHOR CONTENT"},
    {"workMemo", "TITLE CONTENT DATE"},
    {"diary", "DATE TIME WEATHER HEART CONTENT"},
    {"awake", "DATE TIME KIND CONTENT ENABLE"},
    {"appointment", "LINKMAN ADATE TIME PLACE CONTENT ENABLE"},
    {"linkman", "NAME NAME2 KIND TEL MOBILE QQ EMAIL ADDR COMPANY FAX JOB POSITION URL SEX BIRTHDAY MARRIAGE FAV MEMO"},
    {"links", "NAME LINK KIND"},
    {"doc", "fname path kind title share downcount"},
    {"mail", "kind from to cc subject content date size attach ReadFlag"},
    {"mailid", "msgid"},
};

// Columns that hold numbers.
const TableColumns Numbers[] = {
    {"T_leave", "id days"},
    {"T_evection", "days"},
    {"T_expense", "money"},
    {"T_things", "price count remain"},
    {"T_finance", "money"},
    {"T_pay", "basic allowance overtime other revenue deduct1 deduct2 deduct3 money"},
    {"T_payInfo", "Basic Allowance Deduct"},
    {"doc", "downcount"},
    {"mail", "size"},
    {"download", "id curIndex filesize"},
};

// The type is held in upper case. The default is the SQL text from the schema, so a string default
// keeps its quotes, and a column without a default has a null string.
struct Column {
    QString type;
    QString defaultValue;
};

// table -> column (lower case) -> type and default, read from a database file.
QMap<QString, QMap<QString, Column>> describe(const QString &path)
{
    QMap<QString, QMap<QString, Column>> result;
    sqlite3 *handle = nullptr;
    // Read-only without the create flag, so a missing file is an error and not a new empty
    // database. SQLite may hand back a handle even when opening fails, which is why it is closed
    // on that path too. The empty map then fails the first table check of expectComplete.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        return result;
    }
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(handle,
                       "SELECT m.name, p.name, p.type, p.dflt_value FROM sqlite_master m, pragma_table_info(m.name) p "
                       "WHERE m.type='table'",
                       -1, &stmt, nullptr);
    // SQLite's text pointer is valid only until the next step, so the bytes are copied into a
    // QString at once. An SQL NULL arrives as a null pointer and becomes a null string.
    auto text = [stmt](int c) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))); };
    while (sqlite3_step(stmt) == SQLITE_ROW)
        result[text(0).toLower()][text(1).toLower()] = Column{text(2).toUpper(), text(3)};
    // The statement has to go first: sqlite3_close refuses with SQLITE_BUSY while a statement is
    // still open and leaves the connection open.
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return result;
}

// Checks that nothing is missing; extra tables and columns pass. The fatal assertion leaves only
// this function, so a calling test is marked failed but runs on.
void expectComplete(const QString &path)
{
    const auto tables = describe(path);
    for (const TableColumns &t : Expected) {
        const QString table = QString::fromUtf8(t.table).toLower();
        // Fatal, since without the table every one of its columns would be reported as well.
        // Missing columns are not fatal, so one run lists them all.
        ASSERT_TRUE(tables.contains(table)) << "table " << t.table;
        for (const QString &column : QString::fromUtf8(t.columns).split(QLatin1Char(' ')))
            EXPECT_TRUE(tables[table].contains(column.toLower())) << t.table << "." << column.toStdString();
    }
    for (const TableColumns &t : Numbers) {
        for (const QString &column : QString::fromUtf8(t.columns).split(QLatin1Char(' '))) {
            // value() gives an empty Column for an unknown table or column, so a missing one fails
            // the type check below with an empty type.
            const QString type = tables.value(QString::fromUtf8(t.table).toLower()).value(column.toLower()).type;
            // The declared type is compared as a whole, apart from case: INT, REAL or
            // NUMERIC(10,2) would fail.
            EXPECT_TRUE(type == QLatin1StringView("NUMERIC") || type == QLatin1StringView("INTEGER"))
                << t.table << "." << column.toStdString() << " is " << type.toStdString();
        }
    }
    // The inner quotes belong to the expected value, because the default is read as an SQL
    // expression: the text New is reported as 'New'.
    EXPECT_EQ(tables[QStringLiteral("mail")][QStringLiteral("kind")].defaultValue, QStringLiteral("'0'"));
    EXPECT_EQ(tables[QStringLiteral("mail")][QStringLiteral("readflag")].defaultValue, QStringLiteral("'New'"));
}

}  // namespace

TEST(Schema, MakesACompletePrivateDatabase)
{
    TestDatabase t;
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    expectComplete(t.path());
    EXPECT_EQ(db::schemaVersion(t.path()), 3);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(t.path()).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries. What is left must be read and
    // write for the owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(t.rows(QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("wal")});
    // Autonumbers are never reused: a deleted newest row's id does not come back.
    ASSERT_TRUE(t.exec(QStringLiteral("insert into T_asset (title) values ('a'), ('b')")));
    ASSERT_TRUE(t.exec(QStringLiteral("delete from T_asset where title='b'")));
    // The ids run a=1, b=2. With b gone the highest id in the table is 1, so a plain rowid would
    // give c the 2 again; an AUTOINCREMENT column remembers the 2 and gives 3.
    ASSERT_TRUE(t.exec(QStringLiteral("insert into T_asset (title) values ('c')")));
    EXPECT_EQ(t.rows(QStringLiteral("select id from T_asset where title='c'")), QStringList{QStringLiteral("3")});
}

TEST(Schema, BringsAnOlderFileUpToDateAndKeepsItsRows)
{
    QTemporaryDir dir;
    // An older schema: a table and a column missing, no version.
    const QString older = dir.filePath(QStringLiteral("older.sql"));
    {
        // The file object lives in a block of its own so that its destructor flushes and closes
        // the file before applySchema reads it.
        QFile f(older);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CREATE TABLE mail (kind TEXT COLLATE NOCASE DEFAULT '0', subject TEXT COLLATE NOCASE);\n");
    }
    const QString path = dir.filePath(QStringLiteral("tavdb.db"));
    QString error;
    ASSERT_TRUE(db::applySchema(path, older, &error)) << error.toStdString();
    {
        db::Connection c;
        ASSERT_TRUE(c.open(path, &error)) << error.toStdString();
        // Only subject is named, so this row has no ReadFlag of its own; the value checked further
        // down can come only from the column added later.
        ASSERT_TRUE(db::Query(c, QStringLiteral("insert into mail (subject) values ('kept')")).ExecSQL());
    }
    ASSERT_TRUE(db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), &error)) << error.toStdString();
    expectComplete(path);
    EXPECT_EQ(db::schemaVersion(path), 3);

    db::Connection c;
    ASSERT_TRUE(c.open(path, &error)) << error.toStdString();
    db::Query q(c, QStringLiteral("select * from mail"));
    ASSERT_TRUE(q.Open()) << q.lastError().toStdString();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.asText(QStringLiteral("subject")), QStringLiteral("kept"));
    // An added column keeps its default and its comparison without regard to case.
    EXPECT_EQ(q.asText(QStringLiteral("ReadFlag")), QStringLiteral("New"));
    ASSERT_TRUE(db::Query(c, QStringLiteral("insert into mail (subject, ReadFlag) values ('x', 'NEW')")).ExecSQL());
    // Counts both rows: 'kept' with the default New, and 'x' with NEW. A case-sensitive column
    // would match neither and give 0.
    db::Query n(c, QStringLiteral("select count(*) as n from mail where ReadFlag='new'"));
    ASSERT_TRUE(n.Open());
    EXPECT_EQ(n.asInt(QStringLiteral("n")), 2);

    // Applying the same schema again changes nothing.
    c.close();
    ASSERT_TRUE(db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), &error)) << error.toStdString();
    ASSERT_TRUE(c.open(path, &error));
    db::Query again(c, QStringLiteral("select count(*) as n from mail"));
    ASSERT_TRUE(again.Open());
    // Still the same two rows: a second run over a current file neither drops nor doubles them.
    EXPECT_EQ(again.asInt(QStringLiteral("n")), 2);
}

TEST(Schema, TheProgramFoldersDatabaseListsEveryTable)
{
    const QString dist = QStringLiteral(TAV_DIST_DATABASE);
    ASSERT_TRUE(QFileInfo::exists(dist)) << dist.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dist).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // What the sqlite3 command shows of it, replayed into a file of its own, is the whole schema.
    SpawnedProgram sqlite;  // not QProcess: tests/support/SpawnedProgram.h says why
    // The -readonly switch keeps the shell from changing the program folder's database while it
    // prints the schema.
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), dist, QStringLiteral(".schema")});
    ASSERT_TRUE(sqlite.waitForFinished(60000)) << "sqlite3 did not run";
    ASSERT_EQ(sqlite.exitCode(), 0);  // what it said on its error output is in the test's
    QByteArray schema;
    for (const QByteArray &line : sqlite.readAll().split('\n')) {
        // The name is reserved, so replaying this statement would fail. SQLite creates the table
        // itself when the first AUTOINCREMENT table is made.
        if (!line.startsWith("CREATE TABLE sqlite_sequence"))  // SQLite's own autonumber table
            schema += line + '\n';
    }
    // The space and bracket after the name make the match exact: "CREATE TABLE mail (" is not
    // satisfied by the table mailid.
    for (const TableColumns &t : Expected)
        EXPECT_TRUE(schema.contains("CREATE TABLE " + QByteArray(t.table) + " (")) << t.table;

    QTemporaryDir dir;
    const QString replay = dir.filePath(QStringLiteral("replay.db"));
    sqlite3 *handle = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(replay).constData(), &handle), SQLITE_OK);
    // Runs the statements in order and stops at the first that fails. The error text is read here
    // because it belongs to the handle, which is closed next.
    EXPECT_EQ(sqlite3_exec(handle, schema.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
    sqlite3_close(handle);
    expectComplete(replay);
}

// The orders and filters of the pages read an index, in a new database and in one made before the
// indexes existed: the mail folders in date order and by any of their column titles, the short
// messages, a record page's column title, and the counters' send states. A plan that scans the
// table or sorts its rows in a temporary tree reads every row of a table that grows for years.
TEST(Schema, PagesOrdersAndCountersReadAnIndexInAnOlderFileToo)
{
    // The statements keep the form the pages use, and are run through db::Query for that reason:
    // "select top 100" is not SQLite syntax and has to be translated before SQLite sees it.
    const char *const statements[] = {
        "select * from mail where kind='0' order by [date] desc",
        "select * from mail where kind = '2' order by [SUBJECT] asc",
        "select * from mail where kind = '0' order by [Size] desc",
        "select count(*) from mail where kind='0'",
        "select * from message where kind='1' order by [TIME] asc",
        "select * from t_plan order by [fromdate] asc",
        "select top 100 * from t_leave order by [startdate] desc",
        "select * from t_pay order by [Name] desc",
        "select count(*) as n from T_expense where sendstate='待发送'",
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tavdb.db"));
    QString error;
    ASSERT_TRUE(db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), &error)) << error.toStdString();
    {
        // The file as version 1 made it: none of the page indexes, some rows.
        db::Connection c;
        ASSERT_TRUE(c.open(path, &error)) << error.toStdString();
        db::Query indexes(c, QStringLiteral("select name from sqlite_master where type='index' and "
                                            "(name like 'mail_kind_%' or name like 'message_kind%' or "
                                            "name in ('T_Plan_fromdate', 'T_leave_startdate', 'T_pay_Name'))"));
        ASSERT_TRUE(indexes.Open()) << indexes.lastError().toStdString();
        // Guards against an empty test: if the indexes were renamed, nothing would be dropped and
        // the upgrade would have nothing to restore.
        ASSERT_GE(indexes.RecordCount(), 9);
        for (indexes.First(); !indexes.Eof(); indexes.Next())
            ASSERT_TRUE(db::Query(c, QStringLiteral("drop index ") + indexes.asText(QStringLiteral("name"))).ExecSQL());
        // Dropping the indexes does not change the recorded version, so it is set back by hand to
        // make the file count as an older one.
        ASSERT_TRUE(db::Query(c, QStringLiteral("update tav_meta set value='1' where key='schema_version'")).ExecSQL());
        ASSERT_TRUE(
            db::Query(c, QStringLiteral("insert into mail (subject, [date]) values ('kept', '12-16-2026 09:30:00')"))
                .ExecSQL());
    }
    // Confirms that the edited row is the one schemaVersion reads, before the upgrade relies on
    // it.
    ASSERT_EQ(db::schemaVersion(path), 1);
    ASSERT_TRUE(db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), &error)) << error.toStdString();
    EXPECT_EQ(db::schemaVersion(path), 3);

    db::Connection c;
    ASSERT_TRUE(c.open(path, &error)) << error.toStdString();
    // Statistics as a grown table has them, so that the planner weighs an index as it will there.
    ASSERT_TRUE(db::Query(c, QStringLiteral("analyze")).ExecSQL());
    for (const char *statement : statements) {
        // EXPLAIN QUERY PLAN does not run the statement; it returns one row per step of the plan,
        // described in the column detail.
        db::Query plan(c, QStringLiteral("explain query plan ") + QString::fromUtf8(statement));
        ASSERT_TRUE(plan.Open()) << statement << ": " << plan.lastError().toStdString();
        QStringList steps;
        for (plan.First(); !plan.Eof(); plan.Next())
            steps << plan.asText(QStringLiteral("detail"));
        const QString text = steps.join(QStringLiteral("; "));
        // Matches "USING INDEX" as well as "USING COVERING INDEX". A walk through a whole index in
        // its order also passes, which is what an order without a filter needs; a bare "SCAN" of
        // the table does not.
        EXPECT_TRUE(text.contains(QLatin1StringView("INDEX"))) << statement << ": " << text.toStdString();
        // SQLite reports a separate sort as "USE TEMP B-TREE FOR ORDER BY". This can appear even
        // when an index serves the filter, so the check above alone would miss it.
        EXPECT_FALSE(text.contains(QLatin1StringView("TEMP B-TREE"))) << statement << ": " << text.toStdString();
    }
    // The row was written before the upgrade, so finding it shows that the indexes were added to
    // the existing table without losing its contents.
    db::Query kept(c, QStringLiteral("select subject from mail"));
    ASSERT_TRUE(kept.Open());
    EXPECT_EQ(kept.asText(QStringLiteral("subject")), QStringLiteral("kept"));
}
