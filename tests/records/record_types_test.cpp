// The list of record types against the data module, the counters and the schema: each type's
// grids show its own table, its counter counts its own table, the pump's list holds each type
// once, and a receiver's look-up by the type's key reads an index.

#include "../db/TestDatabase.h"

#include "client/core/TDataM.h"
#include "client/exchange/Counters.h"
#include "client/records/RecordTypes.h"

#include <gtest/gtest.h>

#include <set>

using namespace records;

TEST(RecordTypes, EachTypeReopensAndCountsItsOwnTable)
{
    TestDatabase database;
    ASSERT_TRUE(database.ok()) << database.error().toStdString();
    QString error;
    const std::unique_ptr<TDataM> module = TDataM::Create(database.path(), &error);
    ASSERT_TRUE(module) << error.toStdString();

    std::set<const RecordType *> seen;
    std::set<Counter> counted;
    for (const RecordType *type : RecordTypes()) {
        SCOPED_TRACE(type->table.toStdString());
        EXPECT_TRUE(seen.insert(type).second);
        ASSERT_FALSE(type->dataSets.empty());
        bool ownTable = false;
        for (db::Query TDataM::*dataSet : type->dataSets) {
            const QString sql = ((*module).*dataSet).SQL();
            ownTable = ownTable
                       || sql.contains(QStringLiteral(" from ") + type->table + QLatin1Char(' '), Qt::CaseInsensitive);
        }
        EXPECT_TRUE(ownTable);
        if (type->counter) {
            EXPECT_EQ(QString::fromLatin1(type->counter->table).toLower(), type->table.toLower());
            counted.insert(type->counter->id);
        }
    }
    // Every counter of the notification surfaces belongs to one type.
    EXPECT_EQ(counted.size(), counterTables().size());
}

TEST(RecordTypes, TheQueueViewerShowsEachTypeWithAQueuePageOnce)
{
    std::set<const RecordType *> listed;
    for (const RecordType *type : QueueTypes()) {
        SCOPED_TRACE(type->table.toStdString());
        EXPECT_TRUE(type->queue);
        EXPECT_TRUE(listed.insert(type).second);
    }
    for (const RecordType *type : RecordTypes())
        EXPECT_EQ(bool(type->queue), listed.count(type) == 1) << type->table.toStdString();
}

// Every arrival and every signature looks its copy up by the type's key. The look-up must search
// an index by every key column: an index over one of them (a page's title-click index on the
// name) would read every row of one applicant per arrival, and the table grows for years. The
// planner has no statistics in a workstation's file, so neither has it here.
TEST(RecordTypes, LookUpByKeySearchesAnIndexOverEveryKeyColumn)
{
    TestDatabase database;
    ASSERT_TRUE(database.ok()) << database.error().toStdString();
    for (const RecordType *type : RecordTypes()) {
        for (const QStringList *keys : {&type->receiverKey, &type->signKey}) {
            if (keys->isEmpty())
                continue;
            // As the receiver puts it: "where 1=1 and [column]=:k0 ...".
            QString sql = QStringLiteral("explain query plan select * from ") + type->table
                          + QStringLiteral(" where 1=1");
            for (const QString &column : *keys)
                sql += QStringLiteral(" and [") + column + QStringLiteral("]='x'");
            SCOPED_TRACE(sql.toStdString());
            db::Query plan(database.connection, sql);
            ASSERT_TRUE(plan.Open()) << plan.lastError().toStdString();
            QStringList steps;
            for (plan.First(); !plan.Eof(); plan.Next())
                steps << plan.asText(QStringLiteral("detail"));
            const QString text = steps.join(QStringLiteral("; "));
            EXPECT_TRUE(text.contains(QStringLiteral("SEARCH ") + type->table + QStringLiteral(" USING"), Qt::CaseInsensitive))
                << text.toStdString();
            for (const QString &column : *keys)
                EXPECT_TRUE(text.contains(column + QStringLiteral("=?"), Qt::CaseInsensitive))
                    << column.toStdString() << ": " << text.toStdString();
        }
    }
}
