// Queries on a real database file: parameters, snapshots, fields, and editing the current row.

#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <thread>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Queries : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(t.ok()) << t.error().toStdString(); }
    TestDatabase t;
};

}  // namespace

TEST(Connection, NeverCreatesAMissingFileAndRefusesWhatIsNoDatabase)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("Data/tavdb.db"));
    db::Connection c;
    QString error;
    EXPECT_FALSE(c.open(missing, &error));
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(c.isOpen());
    db::Query q(c, QStringLiteral("select * from plan"));
    EXPECT_FALSE(q.Open());
    EXPECT_FALSE(q.lastError().isEmpty());

    const QString garbage = dir.filePath(QStringLiteral("garbage.db"));
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_FALSE(c.open(garbage, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be opened"))) << error.toStdString();
    EXPECT_FALSE(c.isOpen());

    EXPECT_FALSE(c.open(dir.path(), &error));  // a folder
}

namespace {

// Connection::open's error for `path`, as a user without privileges meets it: root reads every
// file, so under root the open runs in a child that has become "nobody" (65534) first.
QString openErrorUnprivileged(const QString &path)
{
    if (::geteuid() != 0) {
        db::Connection c;
        QString error;
        return c.open(path, &error) ? QStringLiteral("<opened>") : error;
    }
    int out[2];
    if (::pipe(out) != 0)
        return QStringLiteral("<no pipe>");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        QByteArray text = "<privileges kept>";
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) {
            db::Connection c;
            QString error;
            text = c.open(path, &error) ? QByteArray("<opened>") : error.toUtf8();
        }
        const ssize_t written = ::write(out[1], text.constData(), size_t(text.size()));
        ::_exit(written == text.size() ? 0 : 1);
    }
    ::close(out[1]);
    QByteArray text;
    char chunk[512];
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(text);
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace

TEST(Connection, ChecksTheFileReadOnlyFirstAndNamesTheRealReason)
{
    // A sound database to make unreadable copies of.
    TestDatabase sound;
    ASSERT_TRUE(sound.ok()) << sound.error().toStdString();
    sound.connection.close();
    const QByteArray database = contentOf(sound.path());
    ASSERT_GT(database.size(), 0);

    QTemporaryDir dir;
    // Everyone may pass through the folder, so that only the mode of the case's own file or
    // folder decides.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    auto make = [&](const QString &name, const QByteArray &bytes, mode_t fileMode, mode_t folderMode) {
        QDir(dir.path()).mkpath(name);
        const QString file = dir.filePath(name + QStringLiteral("/tavdb.db"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ::chmod(QFile::encodeName(file).constData(), fileMode);
        ::chmod(QFile::encodeName(dir.filePath(name)).constData(), folderMode);
        return file;
    };
    const struct {
        const char *what;
        QString file;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"a file of no bytes", make(QStringLiteral("empty"), {}, 0644, 0755), {}, "the file is empty"},
        {"a file that may not be read", make(QStringLiteral("locked"), database, 0000, 0755), database,
         "Permission denied"},
        {"a folder that may not be read", make(QStringLiteral("closed"), database, 0644, 0000), database,
         "Permission denied"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString error = openErrorUnprivileged(c.file);
        EXPECT_TRUE(error.contains(c.file)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_FALSE(error.contains(QLatin1String("does not exist"))) << error.toStdString();
        const QString folder = QFileInfo(c.file).absolutePath();
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        // Byte for byte as it was, and nothing beside it (no journal, no log).
        EXPECT_EQ(contentOf(c.file), c.bytes);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("tavdb.db")});
    }

    // Root as well: an empty file stays empty.
    db::Connection c;
    QString error;
    EXPECT_FALSE(c.open(cases[0].file, &error));
    EXPECT_TRUE(error.contains(QLatin1String("the file is empty"))) << error.toStdString();
    EXPECT_EQ(QFileInfo(cases[0].file).size(), 0);
}

TEST_F(Queries, ParametersAreValuesNeverStatementText)
{
    const QString hostile = QStringLiteral("x'); delete from T_user; --");
    db::Query insert(t.connection, QStringLiteral("insert into T_user (NAME, IP) values (:name, :ip)"));
    insert.bind(QStringLiteral("name"), hostile);
    insert.bind(QStringLiteral(":IP"), QStringLiteral("10.0.0.9"));  // with ':' and in another case
    insert.bind(QStringLiteral("unused"), 1);                        // a value no parameter takes is ignored
    ASSERT_TRUE(insert.ExecSQL()) << insert.lastError().toStdString();
    EXPECT_EQ(insert.rowsAffected(), 1);
    EXPECT_EQ(t.rows(QStringLiteral("select NAME, IP from T_user")), QStringList{hostile + QStringLiteral("|10.0.0.9")});

    // A parameter without a value is an error, not a NULL.
    db::Query select(t.connection, QStringLiteral("select * from T_user where NAME=:name and IP=:ip"));
    select.bind(QStringLiteral("name"), hostile);
    EXPECT_FALSE(select.Open());
    EXPECT_TRUE(select.lastError().contains(QStringLiteral(":ip"))) << select.lastError().toStdString();
    EXPECT_FALSE(select.Active());
    EXPECT_TRUE(select.Eof());
    select.bind(QStringLiteral("ip"), QStringLiteral("10.0.0.9"));
    ASSERT_TRUE(select.Open());
    EXPECT_EQ(select.RecordCount(), 1);

    // One statement at a time: a second one is refused and nothing runs.
    db::Query two(t.connection, QStringLiteral("delete from T_user; delete from T_department"));
    EXPECT_FALSE(two.ExecSQL());
    EXPECT_EQ(t.rows(QStringLiteral("select count(*) from T_user")), QStringList{QStringLiteral("1")});
    // A statement without rows cannot be opened, and a bad statement reports SQLite's reason.
    db::Query noRows(t.connection, QStringLiteral("delete from T_user where 1=2"));
    EXPECT_FALSE(noRows.Open());
    db::Query bad(t.connection, QStringLiteral("select * from no_such_table"));
    EXPECT_FALSE(bad.Open());
    EXPECT_TRUE(bad.lastError().contains(QStringLiteral("no_such_table"))) << bad.lastError().toStdString();
}

TEST_F(Queries, OpenTakesAStaticSnapshotAndWalksIt)
{
    ASSERT_TRUE(t.exec(QStringLiteral(
        "insert into T_leave (name, days, kind) values ('a', 1, 'Leave'), ('b', 2.5, null), ('c', '3', 'x')")));
    db::Query q(t.connection, QStringLiteral("select * from T_leave order by id"));
    ASSERT_TRUE(q.Open()) << q.lastError().toStdString();
    EXPECT_EQ(q.State(), db::DataSetState::Browse);
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_TRUE(q.Bof());
    EXPECT_FALSE(q.Eof());

    QStringList walked;
    for (q.First(); !q.Eof(); q.Next())
        walked << q.asText(QStringLiteral("NAME"));
    EXPECT_EQ(walked, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(q.currentRow(), 2);  // Next at the last row sets Eof without moving
    q.Prior();
    EXPECT_EQ(q.asText(QStringLiteral("name")), QStringLiteral("b"));

    // Field reads as text, integer and float; numbers are shown without a trailing ".0".
    EXPECT_EQ(q.asText(QStringLiteral("days")), QStringLiteral("2.5"));
    EXPECT_DOUBLE_EQ(q.asFloat(QStringLiteral("days")), 2.5);
    EXPECT_EQ(q.asInt(QStringLiteral("days")), 3);
    EXPECT_TRUE(q.isNull(QStringLiteral("kind")));
    EXPECT_EQ(q.asText(QStringLiteral("kind")), QString());
    EXPECT_EQ(q.asInt(QStringLiteral("no such field")), 0);
    q.Last();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.value(QStringLiteral("days")).typeId(), QMetaType::LongLong);  // '3' stored as a number
    EXPECT_EQ(q.asText(QStringLiteral("DAYS")), QStringLiteral("3"));

    // Others' later changes appear after Requery, which keeps the current row.
    ASSERT_TRUE(t.exec(QStringLiteral("insert into T_leave (name) values ('d')")));
    EXPECT_EQ(q.RecordCount(), 3);
    q.setCurrentRow(1);
    ASSERT_TRUE(q.Requery());
    EXPECT_EQ(q.RecordCount(), 4);
    EXPECT_EQ(q.asText(QStringLiteral("name")), QStringLiteral("b"));

    q.Close();
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecordCount(), 0);

    db::Query empty(t.connection, QStringLiteral("select * from awake where 1=2"));
    ASSERT_TRUE(empty.Open());
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.Bof());
    EXPECT_TRUE(empty.hasField(QStringLiteral("CONTENT")));  // the fields are known without rows
}

TEST_F(Queries, AppendPostFillsIdAndDefaults)
{
    db::Query q(t.connection, QStringLiteral("select * from mail where kind='0' order by [date] desc"));
    ASSERT_TRUE(q.Open());
    ASSERT_TRUE(q.canModify());
    EXPECT_EQ(q.tableName(), QStringLiteral("mail"));
    ASSERT_TRUE(q.Append());
    EXPECT_EQ(q.State(), db::DataSetState::Insert);
    ASSERT_TRUE(q.setValue(QStringLiteral("SUBJECT"), QStringLiteral("hello")));
    ASSERT_TRUE(q.setValue(QStringLiteral("size"), 3));
    EXPECT_EQ(q.asText(QStringLiteral("subject")), QStringLiteral("hello"));  // the pending value
    ASSERT_TRUE(q.Post()) << q.lastError().toStdString();
    EXPECT_EQ(q.State(), db::DataSetState::Browse);
    // The receive writes neither kind nor ReadFlag: the column defaults give them.
    EXPECT_EQ(q.asText(QStringLiteral("kind")), QStringLiteral("0"));
    EXPECT_EQ(q.asText(QStringLiteral("ReadFlag")), QStringLiteral("New"));

    db::Query leave(t.connection, QStringLiteral("select top 20 * from T_leave order by id desc"));
    ASSERT_TRUE(leave.Open());
    for (const char *name : {"first", "second"}) {
        ASSERT_TRUE(leave.Append());
        leave.setValue(QStringLiteral("name"), QString::fromUtf8(name));
        leave.setValue(QStringLiteral("date"), QDate(2024, 3, 9));
        ASSERT_TRUE(leave.Post()) << leave.lastError().toStdString();
    }
    EXPECT_EQ(leave.asInt(QStringLiteral("id")), 2);
    EXPECT_EQ(leave.asText(QStringLiteral("date")), QStringLiteral("2024-03-09"));
    EXPECT_EQ(t.rows(QStringLiteral("select id, name from T_leave order by id")),
              (QStringList{QStringLiteral("1|first"), QStringLiteral("2|second")}));

    // Cancel of a new row leaves nothing behind.
    ASSERT_TRUE(leave.Append());
    leave.setValue(QStringLiteral("name"), QStringLiteral("dropped"));
    leave.Cancel();
    EXPECT_EQ(leave.RecordCount(), 2);
    EXPECT_EQ(leave.asText(QStringLiteral("name")), QStringLiteral("second"));
    EXPECT_EQ(t.rows(QStringLiteral("select count(*) from T_leave")), QStringList{QStringLiteral("2")});
}

TEST_F(Queries, PostGivesBackTheRowAsStored)
{
    // A number given as text comes back as the column keeps it, after an insert and an update.
    db::Query leave(t.connection, QStringLiteral("select * from T_leave"));
    ASSERT_TRUE(leave.Open());
    ASSERT_TRUE(leave.Append());
    leave.setValue(QStringLiteral("days"), QStringLiteral("1.50"));
    ASSERT_TRUE(leave.Post()) << leave.lastError().toStdString();
    EXPECT_EQ(leave.value(QStringLiteral("days")), QVariant(1.5));
    EXPECT_EQ(leave.asInt(QStringLiteral("id")), 1);
    ASSERT_TRUE(leave.Edit());
    leave.setValue(QStringLiteral("days"), QStringLiteral("2"));
    ASSERT_TRUE(leave.Post()) << leave.lastError().toStdString();
    EXPECT_EQ(leave.value(QStringLiteral("days")), QVariant(qint64(2)));

    // A select that renames a column: its new rows and edits are still stored.
    db::Query renamed(t.connection, QStringLiteral("select id, name as who, days from T_leave"));
    ASSERT_TRUE(renamed.Open());
    ASSERT_TRUE(renamed.Append());
    renamed.setValue(QStringLiteral("days"), 3);
    ASSERT_TRUE(renamed.Post()) << renamed.lastError().toStdString();
    renamed.setCurrentRow(0);
    ASSERT_TRUE(renamed.Edit());
    renamed.setValue(QStringLiteral("days"), 4);
    ASSERT_TRUE(renamed.Post()) << renamed.lastError().toStdString();
    EXPECT_EQ(t.rows(QStringLiteral("select id, days from T_leave order by id")),
              (QStringList{QStringLiteral("1|4"), QStringLiteral("2|3")}));
}

TEST_F(Queries, PostsOfOtherColumnsOnTheSameTableStoreTheirOwn)
{
    // The same table through selects naming its columns in other orders, inserts and updates
    // setting other columns, one after another on one thread: each value lands in its column.
    db::Query nameFirst(t.connection, QStringLiteral("select name, days, state from T_leave"));
    db::Query daysFirst(t.connection, QStringLiteral("select days, name, state from T_leave"));
    ASSERT_TRUE(nameFirst.Open());
    ASSERT_TRUE(daysFirst.Open());
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(nameFirst.Append());
        nameFirst.setValue(QStringLiteral("name"), QStringLiteral("n%1").arg(round));
        nameFirst.setValue(QStringLiteral("days"), 1);
        ASSERT_TRUE(nameFirst.Post()) << nameFirst.lastError().toStdString();
        ASSERT_TRUE(daysFirst.Append());
        daysFirst.setValue(QStringLiteral("name"), QStringLiteral("d%1").arg(round));
        daysFirst.setValue(QStringLiteral("days"), 2);
        ASSERT_TRUE(daysFirst.Post()) << daysFirst.lastError().toStdString();
        ASSERT_TRUE(daysFirst.Append());
        daysFirst.setValue(QStringLiteral("state"), QStringLiteral("s%1").arg(round));
        ASSERT_TRUE(daysFirst.Post()) << daysFirst.lastError().toStdString();
        EXPECT_EQ(daysFirst.asText(QStringLiteral("state")), QStringLiteral("s%1").arg(round));
        EXPECT_TRUE(daysFirst.isNull(QStringLiteral("name")));
    }
    ASSERT_TRUE(nameFirst.setCurrentRow(0));
    ASSERT_TRUE(nameFirst.Edit());
    nameFirst.setValue(QStringLiteral("state"), QStringLiteral("edited"));
    ASSERT_TRUE(nameFirst.Post()) << nameFirst.lastError().toStdString();
    ASSERT_TRUE(daysFirst.setCurrentRow(0));
    ASSERT_TRUE(daysFirst.Edit());
    daysFirst.setValue(QStringLiteral("days"), 5);
    daysFirst.setValue(QStringLiteral("state"), QStringLiteral("both"));
    ASSERT_TRUE(daysFirst.Post()) << daysFirst.lastError().toStdString();
    EXPECT_EQ(daysFirst.value(QStringLiteral("days")), QVariant(qint64(5)));
    EXPECT_EQ(t.rows(QStringLiteral("select name, days, state from T_leave order by id")),
              (QStringList{QStringLiteral("n0|1|edited"), QStringLiteral("d0|5|both"), QStringLiteral("||s0"),
                           QStringLiteral("n1|1|"), QStringLiteral("d1|2|"), QStringLiteral("||s1")}));
}

TEST_F(Queries, EditPostCancelAndDelete)
{
    ASSERT_TRUE(t.exec(
        QStringLiteral("insert into T_doc (title, status) values ('one', '--'), ('two', '--'), ('three', '--')")));
    db::Query q(t.connection, QStringLiteral("select * from T_doc order by id"));
    ASSERT_TRUE(q.Open());

    // Values can only be set while editing.
    EXPECT_FALSE(q.setValue(QStringLiteral("status"), QStringLiteral("Signed")));

    q.setCurrentRow(1);
    ASSERT_TRUE(q.Edit());
    EXPECT_EQ(q.State(), db::DataSetState::Edit);
    q.setValue(QStringLiteral("status"), QStringLiteral("Signed"));
    q.Cancel();
    EXPECT_EQ(q.asText(QStringLiteral("status")), QStringLiteral("--"));
    EXPECT_EQ(t.rows(QStringLiteral("select status from T_doc where title='two'")), QStringList{QStringLiteral("--")});

    ASSERT_TRUE(q.Edit());
    q.setValue(QStringLiteral("status"), QStringLiteral("Signed"));
    q.setValue(QStringLiteral("desc"), QStringLiteral("it's \"quoted\""));  // a reserved word as a column name
    ASSERT_TRUE(q.Post()) << q.lastError().toStdString();
    EXPECT_EQ(t.rows(QStringLiteral("select title, status, [desc] from T_doc order by id")),
              (QStringList{QStringLiteral("one|--|"), QStringLiteral("two|Signed|it's \"quoted\""),
                           QStringLiteral("three|--|")}));

    // Moving to another row while editing posts the edit.
    ASSERT_TRUE(q.Edit());
    q.setValue(QStringLiteral("status"), QStringLiteral("Request approval"));
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.State(), db::DataSetState::Browse);
    EXPECT_EQ(t.rows(QStringLiteral("select status from T_doc where title='two'")),
              QStringList{QStringLiteral("Request approval")});

    // Delete removes the current row; the row after it becomes current.
    q.setCurrentRow(0);
    ASSERT_TRUE(q.Delete()) << q.lastError().toStdString();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.asText(QStringLiteral("title")), QStringLiteral("two"));
    EXPECT_EQ(t.rows(QStringLiteral("select title from T_doc order by id")),
              (QStringList{QStringLiteral("two"), QStringLiteral("three")}));

    // A row that someone else deleted cannot be posted: the edit stays pending.
    ASSERT_TRUE(t.exec(QStringLiteral("delete from T_doc where title='two'")));
    ASSERT_TRUE(q.Edit());
    q.setValue(QStringLiteral("status"), QStringLiteral("Signed"));
    EXPECT_FALSE(q.Post());
    EXPECT_EQ(q.State(), db::DataSetState::Edit);
    q.Cancel();
    EXPECT_EQ(t.rows(QStringLiteral("select count(*) from T_doc")), QStringList{QStringLiteral("1")});
}

TEST_F(Queries, TablesWithoutIdAreEditedRowByRow)
{
    // Two identical rows: editing or deleting one leaves the other alone.
    ASSERT_TRUE(
        t.exec(QStringLiteral("insert into plan (NAME, CONTENT) values ('same', 'x'), ('same', 'x'), ('other', 'y')")));
    db::Query q(t.connection, QStringLiteral("select * from plan"));
    ASSERT_TRUE(q.Open());
    ASSERT_TRUE(q.canModify());
    EXPECT_FALSE(q.hasField(QStringLiteral("rowid")));  // the row key stays out of sight
    q.setCurrentRow(1);
    ASSERT_TRUE(q.Edit());
    q.setValue(QStringLiteral("CONTENT"), QStringLiteral("changed"));
    ASSERT_TRUE(q.Post());
    EXPECT_EQ(t.rows(QStringLiteral("select NAME, CONTENT from plan")),
              (QStringList{QStringLiteral("same|x"), QStringLiteral("same|changed"), QStringLiteral("other|y")}));
    q.setCurrentRow(0);
    ASSERT_TRUE(q.Delete());
    EXPECT_EQ(t.rows(QStringLiteral("select NAME, CONTENT from plan")),
              (QStringList{QStringLiteral("same|changed"), QStringLiteral("other|y")}));

    // A new memo or diary entry takes today's date and the current time from the schema.
    db::Query memo(t.connection, QStringLiteral("select * from workMemo"));
    ASSERT_TRUE(memo.Open());
    ASSERT_TRUE(memo.Append());
    memo.setValue(QStringLiteral("TITLE"), QStringLiteral("t"));
    ASSERT_TRUE(memo.Post());
    EXPECT_EQ(memo.asText(QStringLiteral("DATE")), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

TEST_F(Queries, SelectionsAreDeletedTogetherAndOtherSelectsAreReadOnly)
{
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(t.exec(QStringLiteral("insert into message (name, kind) values ('m%1', '1')").arg(i)));
    db::Query q(t.connection, QStringLiteral("select * from message where kind='1' order by id"));
    ASSERT_TRUE(q.Open());
    q.setCurrentRow(3);
    ASSERT_TRUE(q.deleteRows({4, 1, 1, 2, 99}));
    EXPECT_EQ(t.rows(QStringLiteral("select name from message order by id")),
              (QStringList{QStringLiteral("m0"), QStringLiteral("m3"), QStringLiteral("m5")}));
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.asText(QStringLiteral("name")), QStringLiteral("m3"));  // the current row stays current

    const char *readOnly[] = {
        "select count(*) as n from message",
        "select id from (select * from message)",
        "select distinct name from message",
        "select  distinct name from message",
        "select kind, count(*) from message group by kind",
        "select * from message, T_user",
    };
    for (const char *sql : readOnly) {
        db::Query r(t.connection, QString::fromUtf8(sql));
        ASSERT_TRUE(r.Open()) << sql << ": " << r.lastError().toStdString();
        EXPECT_FALSE(r.canModify()) << sql;
        EXPECT_FALSE(r.Append()) << sql;
        EXPECT_FALSE(r.Edit()) << sql;
    }
}

TEST(StatementForms, OnlyPlainColumnsOfOneTableAreThatTablesRows)
{
    struct Case {
        const char *sql, *table;  // the table whose rows these are; empty: not one table's rows
    };
    const Case cases[] = {
        {"select * from plan", "plan"},
        {"  SELECT id, name FROM T_leave WHERE kind='1' ORDER BY id DESC", "T_leave"},
        {"select *\nfrom\tmessage\nlimit 5 ;", "message"},
        {"select * from [T_use things] order by id", "T_use things"},
        {"select * from \"mail box\";  ", "mail box"},
        {"select fromage, t.from_x from cheese where x in (select y from u)", "cheese"},
        {"select a from b from c", "c"},
        {"select * from t where name='x' group by name", ""},
        {"select * from t where a=1 union select * from u", ""},
        {"select * from t where a = 'join'", ""},
        {"select * from t where grouping=1", "t"},
        {"select * from t1 join t2 on t1.id=t2.id", ""},
        {"select * from t, u", ""},
        {"select count(*) from t", ""},
        {"select all name from t", ""},
        {"select distinctive from t", "t"},
        {"select * from t -- newest\n limit 3", ""},
        {"select * from [t", ""},
        {"update t set a=1", ""},
        {"selectx * from t", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(db::singleTableOf(QString::fromUtf8(c.sql)), QString::fromUtf8(c.table)) << c.sql;
}

TEST_F(Queries, AStatementRunAgainSeesNewValuesNewTablesAndRefusesWhatWasRefused)
{
    // The handle keeps what it prepared: the same text again binds its new values, follows a
    // table made anew with other columns, and a refused text stays refused.
    ASSERT_TRUE(t.exec(QStringLiteral("create table scratch (a text)")));
    ASSERT_TRUE(t.exec(QStringLiteral("insert into scratch values ('one')")));
    const QString select = QStringLiteral("select * from scratch where 1=:one");
    for (int run = 0; run < 2; ++run) {
        db::Query q(t.connection, select);
        q.bind(QStringLiteral("one"), run == 0 ? 1 : 2);
        ASSERT_TRUE(q.Open()) << q.lastError().toStdString();
        EXPECT_EQ(q.RecordCount(), run == 0 ? 1 : 0);
    }
    ASSERT_TRUE(t.exec(QStringLiteral("drop table scratch")));
    ASSERT_TRUE(t.exec(QStringLiteral("create table scratch (b text, c text)")));
    ASSERT_TRUE(t.exec(QStringLiteral("insert into scratch values ('x', 'y')")));
    db::Query q(t.connection, select);
    q.bind(QStringLiteral("one"), 1);
    ASSERT_TRUE(q.Open()) << q.lastError().toStdString();
    EXPECT_EQ(q.fieldNames(), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(q.asText(QStringLiteral("c")), QStringLiteral("y"));
    for (int run = 0; run < 2; ++run) {
        db::Query two(t.connection, QStringLiteral("select 1; select 2"));
        EXPECT_FALSE(two.Open());
        EXPECT_FALSE(two.lastError().isEmpty());
    }
    ASSERT_TRUE(t.exec(QStringLiteral("drop table scratch")));
    db::Query gone(t.connection, select);
    gone.bind(QStringLiteral("one"), 1);
    EXPECT_FALSE(gone.Open());
}

namespace {

// Every field of every row of an open query, in its order, with the values' types.
QStringList everyRow(const db::Query &q)
{
    QStringList rows;
    for (int r = 0; r < q.RecordCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < q.fieldCount(); ++c) {
            const QVariant v = q.valueAt(r, c);
            fields << QString::number(v.typeId()) + QLatin1Char(':') + db::Query::displayText(v);
        }
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace

// A dataset that fetches on demand gives its readers what a whole read gives: the same count,
// fields, order and values, row by row or from the far end first, over more rows than one fetch,
// with bound values, a limit, a table without id and a select that is no table's rows.
TEST_F(Queries, FetchedOnDemandReadsWhatAWholeReadReads)
{
    ASSERT_TRUE(t.exec(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 700) "
        "insert into T_leave (name, days, kind, [date], sendstate) select 'p' || (i % 7), i % 5 + 0.5, "
        "case when i % 3 = 0 then null else 'Leave' end, '2026-' || (i % 12 + 10) || '-01', i % 4 from n")));
    ASSERT_TRUE(t.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                                      "insert into plan (NAME, CONTENT) select 'plan' || i, i from n")));
    struct Case {
        const char *sql;
        const char *name;  // bound to :name when the statement has it
    };
    const Case cases[] = {
        {"select * from T_leave order by id desc", nullptr},
        {"select top 20 * from T_leave order by id desc", nullptr},
        {"select * from T_leave where name=:name order by [date] desc", "p3"},
        {"select id, name, days from T_leave where days > 2 order by [date], id", nullptr},
        {"select * from T_leave where 1=2", nullptr},
        // No order: the table's, though the rowids alone could be read from an index's.
        {"select * from T_leave", nullptr},
        {"select top 30 * from T_leave", nullptr},
        {"select * from plan", nullptr},
        {"select name, count(*) as n from T_leave group by name", nullptr},
    };
    for (const Case &c : cases) {
        db::Query whole(t.connection, QString::fromUtf8(c.sql));
        db::Query onDemand(t.connection, QString::fromUtf8(c.sql));
        onDemand.setFetchOnDemand(true);
        if (c.name) {
            whole.bind(QStringLiteral("name"), QString::fromUtf8(c.name));
            onDemand.bind(QStringLiteral("name"), QString::fromUtf8(c.name));
        }
        ASSERT_TRUE(whole.Open()) << c.sql << whole.lastError().toStdString();
        ASSERT_TRUE(onDemand.Open()) << c.sql << onDemand.lastError().toStdString();
        EXPECT_EQ(onDemand.fieldNames(), whole.fieldNames()) << c.sql;
        EXPECT_EQ(onDemand.RecordCount(), whole.RecordCount()) << c.sql;
        EXPECT_EQ(onDemand.canModify(), whole.canModify()) << c.sql;
        // The far end first, then everything.
        if (whole.RecordCount() > 0) {
            const int last = whole.RecordCount() - 1;
            for (int col = 0; col < whole.fieldCount(); ++col)
                EXPECT_EQ(onDemand.valueAt(last, col), whole.valueAt(last, col)) << c.sql;
        }
        EXPECT_EQ(everyRow(onDemand), everyRow(whole)) << c.sql;
        QStringList walked, walkedWhole;
        for (onDemand.First(); !onDemand.Eof(); onDemand.Next())
            walked << onDemand.asText(QStringLiteral("name"));
        for (whole.First(); !whole.Eof(); whole.Next())
            walkedWhole << whole.asText(QStringLiteral("name"));
        EXPECT_EQ(walked, walkedWhole) << c.sql;
    }
}

// Editing a dataset that fetches on demand: rows not reached yet are edited and deleted by their
// rowid, a new row gets its id, Requery keeps the current row, and a row that others deleted
// before it was reached reads as NULL fields until the next Open leaves it out.
TEST_F(Queries, FetchedOnDemandEditsDeletesAndRequeries)
{
    ASSERT_TRUE(t.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 500) "
                                      "insert into T_leave (name, days) select 'p' || i, i from n")));
    db::Query q(t.connection, QStringLiteral("select * from T_leave order by id desc"));
    q.setFetchOnDemand(true);
    ASSERT_TRUE(q.Open()) << q.lastError().toStdString();
    ASSERT_EQ(q.RecordCount(), 500);

    // Others delete a row far down and change another before either is reached.
    ASSERT_TRUE(t.exec(QStringLiteral("delete from T_leave where name='p3'")));
    ASSERT_TRUE(t.exec(QStringLiteral("update T_leave set days=0.5 where name='p2'")));
    EXPECT_EQ(q.RecordCount(), 500);
    ASSERT_TRUE(q.setCurrentRow(497));  // id 3, gone
    EXPECT_TRUE(q.isNull(QStringLiteral("id")));
    ASSERT_TRUE(q.setCurrentRow(498));  // id 2
    EXPECT_EQ(q.asText(QStringLiteral("days")), QStringLiteral("0.5"));

    ASSERT_TRUE(q.setCurrentRow(400));  // id 100
    ASSERT_TRUE(q.Edit());
    EXPECT_EQ(q.asText(QStringLiteral("name")), QStringLiteral("p100"));
    ASSERT_TRUE(q.setValue(QStringLiteral("name"), QStringLiteral("edited")));
    ASSERT_TRUE(q.Post()) << q.lastError().toStdString();
    EXPECT_EQ(t.rows(QStringLiteral("select name from T_leave where id=100")), QStringList{QStringLiteral("edited")});

    ASSERT_TRUE(q.setCurrentRow(450));  // id 50
    ASSERT_TRUE(q.Delete()) << q.lastError().toStdString();
    EXPECT_EQ(q.RecordCount(), 499);
    EXPECT_EQ(q.asInt(QStringLiteral("id")), 49);  // the following row is current
    EXPECT_EQ(t.rows(QStringLiteral("select count(*) from T_leave where id=50")), QStringList{QStringLiteral("0")});

    ASSERT_TRUE(q.Append());
    ASSERT_TRUE(q.setValue(QStringLiteral("name"), QStringLiteral("new")));
    ASSERT_TRUE(q.Post()) << q.lastError().toStdString();
    EXPECT_EQ(q.asInt(QStringLiteral("id")), 501);
    EXPECT_EQ(q.currentRow(), 499);

    ASSERT_TRUE(q.setCurrentRow(300));  // id 200
    ASSERT_TRUE(q.Requery()) << q.lastError().toStdString();
    EXPECT_EQ(q.RecordCount(), 499);  // 501 and 500 down to 1 without 3 and 50
    EXPECT_EQ(q.asInt(QStringLiteral("id")), 200);
    EXPECT_EQ(q.asText(QStringLiteral("name")), QStringLiteral("p200"));
    ASSERT_TRUE(q.First());
    EXPECT_EQ(q.asText(QStringLiteral("name")), QStringLiteral("new"));
}

// A select without an order gives the table's rows in the table's order, whichever index serves
// its filter, read whole or on demand: an index added for a page does not reorder another.
TEST_F(Queries, ASelectWithoutOrderKeepsTheTablesOrder)
{
    ASSERT_TRUE(t.exec(QStringLiteral("insert into message (name, kind, state) values "
                                      "('a', '1', 'z'), ('b', '1', 'a'), ('c', '2', 'm'), ('d', '1', 'b')")));
    const struct {
        const char *sql;
        const char *names;
    } cases[] = {
        {"select * from message where kind='1'", "abd"},
        {"select top 2 * from message where kind='1'", "ab"},
        {"select name from message where state > 'a'", "acd"},
    };
    for (const bool onDemand : {false, true}) {
        for (const auto &c : cases) {
            db::Query q(t.connection, QString::fromUtf8(c.sql));
            q.setFetchOnDemand(onDemand);
            ASSERT_TRUE(q.Open()) << c.sql << q.lastError().toStdString();
            QString names;
            for (q.First(); !q.Eof(); q.Next())
                names += q.asText(QStringLiteral("name"));
            EXPECT_EQ(names, QString::fromUtf8(c.names)) << c.sql << (onDemand ? " on demand" : " whole");
        }
    }
}

// A dataset opened for later checks its statement at once and reads its rows at the first call
// that needs them, whichever call that is, as Open would have read them then.
TEST_F(Queries, OpenedDeferredReadsItsRowsAtTheFirstUse)
{
    const QString sql = QStringLiteral("select * from T_leave where days >= :least order by name desc");
    const struct {
        const char *first;
        std::function<QString(db::Query &)> use;
    } cases[] = {
        {"count", [](db::Query &q) { return QString::number(q.RecordCount()); }},
        {"empty", [](db::Query &q) { return QString::number(q.IsEmpty()); }},
        {"edges", [](db::Query &q) { return QStringLiteral("%1%2").arg(q.Eof()).arg(q.Bof()); }},
        {"current row", [](db::Query &q) { return QString::number(q.currentRow()); }},
        {"field", [](db::Query &q) { return q.asText(QStringLiteral("name")); }},
        {"cell", [](db::Query &q) { return q.valueAt(1, q.fieldIndex(QStringLiteral("name"))).toString(); }},
        {"next", [](db::Query &q) { return QStringLiteral("%1 ").arg(q.Next()) + q.asText(QStringLiteral("name")); }},
        {"last", [](db::Query &q) { return QStringLiteral("%1 ").arg(q.Last()) + q.asText(QStringLiteral("name")); }},
        {"edit", [](db::Query &q) { return QStringLiteral("%1 ").arg(q.Edit()) + q.asText(QStringLiteral("days")); }},
        {"delete",
         [](db::Query &q) {
             return QStringLiteral("%1 %2 ").arg(q.Delete()).arg(q.RecordCount()) + q.asText(QStringLiteral("name"));
         }},
    };
    const auto fill = [this] {
        return t.exec(QStringLiteral("delete from T_leave"))
               && t.exec(QStringLiteral("insert into T_leave (name, days) values ('a', 1), ('b', 2), ('c', 3)"));
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(fill());
        db::Query now(t.connection, sql);
        now.bind(QStringLiteral("least"), 2);
        ASSERT_TRUE(now.Open());
        const QString expected = c.use(now);

        ASSERT_TRUE(fill());
        db::Query later(t.connection, sql);
        later.setFetchOnDemand(true);
        later.bind(QStringLiteral("least"), 2);
        ASSERT_TRUE(later.openDeferred()) << later.lastError().toStdString();
        EXPECT_TRUE(later.Active());
        EXPECT_EQ(later.fieldIndex(QStringLiteral("days")), now.fieldIndex(QStringLiteral("days")));
        // The values are those bound at the open, not the next open's.
        later.bind(QStringLiteral("least"), 9);
        EXPECT_EQ(c.use(later), expected) << c.first;
    }

    db::Query missing(t.connection, QStringLiteral("select * from T_nothing"));
    missing.setFetchOnDemand(true);
    EXPECT_FALSE(missing.openDeferred());
    EXPECT_FALSE(missing.lastError().isEmpty());
}

namespace {

// The ids of an open query's rows, in its order ("" for a row that reads as NULL fields).
QStringList idsOf(const db::Query &q)
{
    QStringList ids;
    const int id = q.fieldIndex(QStringLiteral("id"));
    for (int r = 0; r < q.RecordCount(); ++r)
        ids << db::Query::displayText(q.valueAt(r, id));
    return ids;
}

// Runs a statement on a handle of another program, as a second velbo or a tool would.
bool execElsewhere(const QString &path, const char *sql)
{
    sqlite3 *h = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
              && sqlite3_busy_timeout(h, 5000) == SQLITE_OK
              && sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(h);
    return ok;
}

}  // namespace

// The rows of a dataset that fetches on demand are those of the moment of its Open, however the
// table changes before the rest of its order is read, and by whom: a row inserted later (also into
// the middle of the order) does not appear, a row deleted later keeps its place and reads as NULL
// fields, a row whose sort key or filter column changed keeps the place it had. Its count, order
// and ids are those of a whole read at the same moment; its next Open, a Requery or another order
// of the same filter (whose count may come from the last one) see the table as it is then.
TEST_F(Queries, FetchedOnDemandKeepsTheRowsOfItsOpen)
{
    const char *const change = "insert into T_leave (name, days) values ('p0005x', 1), ('zzz', 2);"
                               "delete from T_leave where id = 600;"
                               "update T_leave set name = 'a' where id = 650;"
                               "update T_leave set days = 99 where id = 640;";
    const QString sql = QStringLiteral("select * from T_leave where days < 50 order by name desc");
    const struct {
        const char *who;
        std::function<bool()> write;
    } writers[] = {
        {"the same thread",
         [&] {
             db::Query q(t.connection, QString());
             for (const QString &s : QString::fromUtf8(change).split(u';', Qt::SkipEmptyParts)) {
                 q.setSQL(s);
                 if (!q.ExecSQL())
                     return false;
             }
             return true;
         }},
        {"another thread",
         [&] {
             bool ok = false;
             std::thread([&] {
                 ok = true;
                 for (const QString &s : QString::fromUtf8(change).split(u';', Qt::SkipEmptyParts))
                     ok = ok && t.exec(s);
             }).join();
             return ok;
         }},
        {"another program", [&] { return execElsewhere(t.path(), change); }},
    };
    for (const auto &w : writers) {
        SCOPED_TRACE(w.who);
        ASSERT_TRUE(t.exec(QStringLiteral("delete from T_leave")));
        ASSERT_TRUE(t.exec(QStringLiteral("delete from sqlite_sequence")));
        ASSERT_TRUE(t.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 700) "
                                          "insert into T_leave (name, days) select printf('p%04d', i), i % 40 from n")));
        db::Query whole(t.connection, sql);
        db::Query q(t.connection, sql);
        q.setFetchOnDemand(true);
        ASSERT_TRUE(whole.Open());
        ASSERT_TRUE(q.Open()) << q.lastError().toStdString();
        ASSERT_TRUE(q.orderPending());  // more rows than the first window
        QStringList expected = idsOf(whole);
        expected[expected.indexOf(QStringLiteral("600"))] = QString();

        ASSERT_TRUE(w.write());
        EXPECT_EQ(q.RecordCount(), 700);
        ASSERT_TRUE(q.Last());
        EXPECT_EQ(q.asInt(QStringLiteral("id")), 1);
        EXPECT_EQ(idsOf(q), expected);
        EXPECT_FALSE(q.orderPending());
        // Moved by its new name, it still shows it where it was.
        EXPECT_EQ(q.valueAt(50, q.fieldIndex(QStringLiteral("name"))).toString(), QStringLiteral("a"));

        ASSERT_TRUE(q.Requery());
        ASSERT_TRUE(whole.Open());
        EXPECT_EQ(idsOf(q), idsOf(whole));
        EXPECT_EQ(q.RecordCount(), 700);  // two new, one gone, one filtered out

        // Another order of the same filter after a change: the count is the table's now.
        ASSERT_TRUE(w.write());
        for (const char *order : {" order by name", " order by id desc", ""}) {
            const QString other = QStringLiteral("select * from T_leave where days < 50") + QLatin1String(order);
            q.setSQL(other);
            whole.setSQL(other);
            ASSERT_TRUE(q.Open());
            ASSERT_TRUE(whole.Open());
            EXPECT_EQ(idsOf(q), idsOf(whole)) << order;
        }
    }
}

// The connection closed (a recovery swaps the file) while a dataset still had its order to
// read: the rows it had not reached read as NULL fields, its count stays, and it opens again on
// the connection opened again.
TEST_F(Queries, FetchedOnDemandOutlivesACloseOfTheConnection)
{
    ASSERT_TRUE(t.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 900) "
                                      "insert into T_leave (name) select 'p' || i from n")));
    db::Query q(t.connection, QStringLiteral("select * from T_leave order by id"));
    q.setFetchOnDemand(true);
    ASSERT_TRUE(q.Open());
    ASSERT_TRUE(q.orderPending());
    EXPECT_EQ(q.valueAt(3, q.fieldIndex(QStringLiteral("id"))).toInt(), 4);
    ASSERT_TRUE(t.connection.close());
    EXPECT_EQ(q.RecordCount(), 900);
    EXPECT_FALSE(q.valueAt(899, q.fieldIndex(QStringLiteral("id"))).isValid());
    EXPECT_FALSE(q.orderPending());

    QString error;
    ASSERT_TRUE(t.connection.open(t.path(), &error)) << error.toStdString();
    ASSERT_TRUE(q.Open()) << q.lastError().toStdString();
    EXPECT_EQ(q.RecordCount(), 900);
    EXPECT_EQ(q.valueAt(899, q.fieldIndex(QStringLiteral("id"))).toInt(), 900);
}

// A dataset opened for later at the start, then rows written by another thread until the table
// holds more than the first window, as while a backup runs: its next Open counts the table's
// rows, once each, and reads every one of them.
TEST_F(Queries, FetchedOnDemandCountsRowsWrittenByAnotherThreadOnce)
{
    for (const int rows : {100, 256, 257, 2065}) {
        SCOPED_TRACE(rows);
        ASSERT_TRUE(t.exec(QStringLiteral("delete from workMemo")));
        db::Query memo(t.connection, QStringLiteral("select * from workMemo"));
        memo.setFetchOnDemand(true);
        ASSERT_TRUE(memo.openDeferred());
        std::thread writer([&] {
            db::Query insert(t.connection, QStringLiteral("insert into workMemo (CONTENT) values (:c)"));
            for (int i = 0; i < rows; ++i) {
                insert.bind(QStringLiteral("c"), i);
                ASSERT_TRUE(insert.ExecSQL());
            }
        });
        writer.join();
        ASSERT_TRUE(memo.Open());
        EXPECT_EQ(memo.RecordCount(), rows);
        QStringList contents;
        for (memo.First(); !memo.Eof(); memo.Next())
            contents << memo.asText(QStringLiteral("CONTENT"));
        EXPECT_EQ(contents.size(), rows);
        EXPECT_EQ(contents.value(rows - 1), QString::number(rows - 1));
    }
}
