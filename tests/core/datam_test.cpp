// The data module on a real database file made from the schema.

#include "client/core/TDataM.h"
#include "platform/db/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

QString makeDatabase(const QTemporaryDir &dir)
{
    QDir(dir.path()).mkpath(QStringLiteral("Data"));
    const QString path = dir.filePath(QStringLiteral("Data/tavdb.db"));
    QString error;
    EXPECT_TRUE(db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), &error)) << error.toStdString();
    return path;
}

}  // namespace

TEST(DataModule, OpensTheDesksDatasetsAndLeavesTheRecordPagesClosed)
{
    QTemporaryDir dir;
    const QString path = makeDatabase(dir);
    QString error;
    auto module = TDataM::Create(path, &error);
    ASSERT_TRUE(module) << error.toStdString();

    const std::vector<const db::Query *> open = {
        &module->planQuery,  &module->appointQuery, &module->memoQuery,   &module->diaryQuery,
        &module->awakeQuery, &module->mailQuery,    &module->linksQuery,  &module->linkmanQuery,
        &module->docQuery,   &module->playQuery,    &module->MsgIDQuery,  &module->departmentT,
        &module->userT,      &module->msgQuery,     &module->netDocQuery, &module->downQuery,
    };
    int active = 0;
    for (const db::Query *q : module->dataSets()) {
        const bool shouldBeOpen = std::find(open.begin(), open.end(), q) != open.end();
        EXPECT_EQ(q->Active(), shouldBeOpen) << q->SQL().toStdString();
        active += q->Active();
    }
    EXPECT_EQ(active, 16);
    EXPECT_EQ(module->dataSets().size(), 34u);
    EXPECT_FALSE(module->ExecQuery.Active());
    EXPECT_FALSE(module->TLeaveQuery.Active());

    // The staff tables can be edited through their datasets, as the directory does.
    ASSERT_TRUE(module->userT.Append());
    module->userT.setValue(QStringLiteral("NAME"), QStringLiteral("张三"));
    module->userT.setValue(QStringLiteral("IP"), QStringLiteral("10.0.0.5"));
    ASSERT_TRUE(module->userT.Post()) << module->userT.lastError().toStdString();
    EXPECT_EQ(module->userT.asInt(QStringLiteral("ID")), 1);
    EXPECT_EQ(module->userDS.rowCount(), 1);

    // A record page opens its query the first time it is shown: the newest 20 (100 for salary,
    // wage base, staff files and evaluations), newest first.
    for (int i = 0; i < 120; ++i) {
        module->ExecQuery.setSQL(QStringLiteral("insert into T_leave (name) values (:n)"));
        module->ExecQuery.bind(QStringLiteral("n"), QString::number(i));
        ASSERT_TRUE(module->ExecQuery.ExecSQL());
        module->ExecQuery.setSQL(QStringLiteral("insert into T_pay (Name) values (:n)"));
        module->ExecQuery.bind(QStringLiteral("n"), QString::number(i));
        ASSERT_TRUE(module->ExecQuery.ExecSQL());
    }
    ASSERT_TRUE(module->TLeaveQuery.Open());
    EXPECT_EQ(module->TLeaveQuery.RecordCount(), 20);
    EXPECT_EQ(module->TLeaveQuery.asText(QStringLiteral("name")), QStringLiteral("119"));
    ASSERT_TRUE(module->TPayQuery.Open());
    EXPECT_EQ(module->TPayQuery.RecordCount(), 100);
    EXPECT_EQ(module->TLeaveDS.rowCount(), 20);

    // Closing the connection closes every dataset; reopening it opens none.
    module->CloseConnection();
    for (const db::Query *q : module->dataSets())
        EXPECT_FALSE(q->Active());
    ASSERT_TRUE(module->OpenConnection(&error)) << error.toStdString();
    ASSERT_TRUE(module->planQuery.Open());
}

TEST(DataModule, IsNotCreatedWithoutItsDatabase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Data/tavdb.db"));
    QString error;
    EXPECT_FALSE(TDataM::Create(path, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));

    // A file of the right name and no bytes: SQLite would take it for an empty database and
    // write one into it; it is refused as it is, for what it is.
    QDir(dir.path()).mkpath(QStringLiteral("Data"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(TDataM::Create(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("the file is empty"))) << error.toStdString();
    EXPECT_EQ(QFileInfo(path).size(), 0);

    // A database that is not the program's: the table it lacks is named.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    sqlite3_exec(other, "create table other (x text)", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(TDataM::Create(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("plan"))) << error.toStdString();
}
