// Backup and recovery of the database file while another thread keeps writing rows to it.

#include "client/core/DataBackup.h"
#include "client/core/TDataM.h"
#include "platform/db/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>

namespace {

QString makeDatabase(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    EXPECT_TRUE(db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), &error)) << error.toStdString();
    return path;
}

// Rows of a table, counted on a connection of its own.
int countRows(const QString &path, const char *table)
{
    sqlite3 *h = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        const QByteArray sql = QByteArray("select count(*) from ") + table;
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            count = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(h);
    return count;
}

void insertMemo(db::Connection &c, const QString &text)
{
    db::Query q(c, QStringLiteral("insert into workMemo (CONTENT) values (:c)"));
    q.bind(QStringLiteral("c"), text);
    ASSERT_TRUE(q.ExecSQL()) << q.lastError().toStdString();
}

// A worker that writes memo rows through the data module's connection until it is stopped.
struct Writer {
    db::Connection &connection;
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread thread;
    explicit Writer(db::Connection &c) : connection(c)
    {
        thread = std::thread([this] {
            while (!stop) {
                db::Query q(connection, QStringLiteral("insert into workMemo (CONTENT) values ('from the worker')"));
                if (q.ExecSQL())
                    ++written;
            }
        });
    }
    ~Writer()
    {
        stop = true;
        thread.join();
    }
    void waitFor(int rows)
    {
        const int target = written + rows;
        while (written < target)
            std::this_thread::yield();
    }
};

class Backup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        live = makeDatabase(dir.filePath(QStringLiteral("Data/tavdb.db")));
        QString error;
        data = TDataM::Create(live, &error);
        ASSERT_TRUE(data) << error.toStdString();
    }
    QTemporaryDir dir;
    QString live;
    std::unique_ptr<TDataM> data;
};

}  // namespace

TEST_F(Backup, RoundTripWhileRowsAreWritten)
{
    insertMemo(data->ADOConnection1, QStringLiteral("备份之前"));
    const QString copy = dir.filePath(QStringLiteral("copies/backup.db"));
    QDir().mkpath(dir.filePath(QStringLiteral("copies")));
    QString error;
    // An umask that lets everybody read new files changes nothing.
    const mode_t savedMask = ::umask(022);
    {
        Writer writer(data->ADOConnection1);
        writer.waitFor(50);
        ASSERT_TRUE(backup::BackupDatabase(live, copy, &error)) << error.toStdString();
        writer.waitFor(50);
    }
    ::umask(savedMask);
    // The copy is a sound database of its own, readable by its owner only, with no log beside it.
    ASSERT_TRUE(backup::CheckDatabaseFile(copy, backup::DatabaseTables(live), &error)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("-wal")));
    const int inCopy = countRows(copy, "workMemo");
    const int inLive = countRows(live, "workMemo");
    EXPECT_GT(inCopy, 50);
    EXPECT_GT(inLive, inCopy);
    data->memoQuery.Open();
    EXPECT_EQ(data->memoQuery.RecordCount(), inLive);

    // Recovery while the worker writes: the live database becomes the copy, the replaced one is
    // kept beside it, and the datasets show the copy's rows at once.
    {
        Writer writer(data->ADOConnection1);
        writer.waitFor(20);
        ASSERT_TRUE(backup::RecoverDatabase(*data, copy, &error)) << error.toStdString();
        writer.stop = true;
    }
    const int afterRecovery = countRows(live, "workMemo");
    EXPECT_GE(afterRecovery, inCopy);  // the worker may have written a few after the reopening
    EXPECT_TRUE(data->memoQuery.Active());
    EXPECT_TRUE(data->departmentT.Active());
    EXPECT_TRUE(data->planQuery.Active());
    EXPECT_FALSE(data->playQuery.Active());
    EXPECT_GT(countRows(live + QStringLiteral(".bak"), "workMemo"), inLive);
    insertMemo(data->ADOConnection1, QStringLiteral("恢复之后"));
    EXPECT_EQ(countRows(live, "workMemo"), afterRecovery + 1);
    // No temporary file is left behind.
    EXPECT_EQ(
        QDir(dir.filePath(QStringLiteral("Data"))).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")),
        QStringList());
}

TEST_F(Backup, RefusesBadCandidatesAndLeavesTheLiveDatabaseUnchanged)
{
    insertMemo(data->ADOConnection1, QStringLiteral("live row"));
    const QString folder = dir.filePath(QStringLiteral("candidates"));
    QDir().mkpath(folder);

    // A backup whose pages were overwritten in the middle.
    const QString damaged = folder + QStringLiteral("/damaged.db");
    QString error;
    ASSERT_TRUE(backup::BackupDatabase(live, damaged, &error)) << error.toStdString();
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        ASSERT_GT(size, 8192);
        f.seek(size / 2);
        f.write(QByteArray(int(size / 3), '\x5a'));
    }
    // A file that is no database, and a sound database of another program.
    const QString text = folder + QStringLiteral("/notes.db");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("not a database at all\n").repeated(500));
    }
    const QString foreign = folder + QStringLiteral("/foreign.db");
    {
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(foreign).constData(), &h), SQLITE_OK);
        sqlite3_exec(h, "create table workMemo (id integer primary key, CONTENT text)", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }

    const int before = countRows(live, "workMemo");
    const struct {
        QString file;
        const char *reason;
    } cases[] = {
        {damaged, "sound"},
        {text, "database"},
        {foreign, "missing tables"},
        {folder + QStringLiteral("/missing.db"), "does not exist"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        error.clear();
        EXPECT_FALSE(backup::RecoverDatabase(*data, c.file, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_EQ(countRows(live, "workMemo"), before);
        EXPECT_FALSE(QFileInfo::exists(live + QStringLiteral(".bak")));
        EXPECT_TRUE(data->memoQuery.Active());
    }
    insertMemo(data->ADOConnection1, QStringLiteral("still writable"));
    EXPECT_EQ(countRows(live, "workMemo"), before + 1);
}

TEST_F(Backup, RefusesToWriteOverTheLiveDatabase)
{
    insertMemo(data->ADOConnection1, QStringLiteral("keep me"));
    const int before = countRows(live, "workMemo");
    QString error;
    // The live file by its own name, by another spelling and through a link, and its log.
    const QString link = dir.filePath(QStringLiteral("link.db"));
    ASSERT_TRUE(QFile::link(live, link));
    for (const QString &target :
         {live, dir.filePath(QStringLiteral("Data/../Data/tavdb.db")), link, live + QStringLiteral("-wal")}) {
        EXPECT_FALSE(backup::BackupDatabase(live, target, &error)) << target.toStdString();
        EXPECT_EQ(countRows(live, "workMemo"), before);
    }
    // A target that cannot be written is reported, not passed over.
    EXPECT_FALSE(backup::BackupDatabase(live, dir.filePath(QStringLiteral("no/such/folder/b.db")), &error));
    EXPECT_FALSE(error.isEmpty());
}
