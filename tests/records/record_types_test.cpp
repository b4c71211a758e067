// The list of record types against the data module and the counters: each type's grids show its
// own table, its counter counts its own table, and the pump's list holds each type once.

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
