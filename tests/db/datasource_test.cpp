// The table model over a query: rows shown live, and title-click sorting on allowed fields only.

#include "TestDatabase.h"

#include "platform/db/DataSource.h"

#include <gtest/gtest.h>

namespace {

// Runs a data source over an open query on the plan table and checks that the two stay in step.
// SetUp inserts the rows, opens the query, then gives the source its columns and the statement
// that title clicks build on. The tests act on either the query or the source and read the effect
// through the other. Names come back as a list in row order, so one comparison covers both which
// rows are shown and how they are sorted.
class Source : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(t.ok()) << t.error().toStdString();
        // Insertion order is b, a, c, name order a, b, c and date order c, b, a, so each order
        // gives its own list.
        ASSERT_TRUE(
            t.exec(QStringLiteral("insert into plan (NAME, FROMDATE, CONTENT) values "
                                  "('b', '2024-01-02', 'x'), ('a', '2024-01-03', 'y'), ('c', '2024-01-01', 'z')")));
        ASSERT_TRUE(query.Open()) << query.lastError().toStdString();
        source.setColumns({{QStringLiteral("NAME"), QStringLiteral("Project Title")},
                           {QStringLiteral("CONTENT"), QStringLiteral("Content")},
                           {QStringLiteral("FROMDATE"), QStringLiteral("Make Date")},
                           {QStringLiteral("NOPE"), QStringLiteral("Not a field")}});
        // It has no "order by": a title click appends one to this text.
        source.setSortStatement(QStringLiteral("select * from plan"));
    }

    QStringList names() const
    {
        QStringList result;
        for (int r = 0; r < source.rowCount(); ++r)
            result << source.data(source.index(r, 0)).toString();
        return result;
    }

    // Members are built in this order and destroyed in reverse: the query needs the connection and
    // the source needs the query, so keep the sequence.
    TestDatabase t;
    db::Query query{t.connection, QStringLiteral("select * from plan")};
    db::DataSource source{query};
};

}  // namespace

TEST_F(Source, ShowsTheQueryRowsUnderTheGridsTitles)
{
    EXPECT_EQ(source.columnCount(), 4);
    EXPECT_EQ(source.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Project Title"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(source.data(source.index(0, 3)).toString(), QString());  // a grid column without a field
    EXPECT_FALSE(source.flags(source.index(0, 0)) & Qt::ItemIsEditable);

    // Appending, editing, cancelling and deleting through the query show at once.
    ASSERT_TRUE(query.Append());
    EXPECT_EQ(source.rowCount(), 4);
    // The appended row is the last one, at index 3, and its value shows before anything is posted.
    query.setValue(QStringLiteral("NAME"), QStringLiteral("d"));
    EXPECT_EQ(source.data(source.index(3, 0)).toString(), QStringLiteral("d"));
    query.Cancel();
    EXPECT_EQ(source.rowCount(), 3);
    // Two of the cells lie in row 2, which must count once. Rows 2 (c) and 0 (b) go, which leaves
    // a.
    ASSERT_TRUE(source.deleteRows(db::DataSource::rowsOf({source.index(2, 0), source.index(2, 1), source.index(0, 0)})));
    EXPECT_EQ(names(), QStringList{QStringLiteral("a")});
    query.Close();
    EXPECT_EQ(source.rowCount(), 0);
}

TEST_F(Source, TitleClicksSortOnlyOnTheTablesFields)
{
    // Ascending first (the statement has no "asc"), then alternating.
    ASSERT_TRUE(source.titleClick(0)) << query.lastError().toStdString();
    EXPECT_EQ(query.SQL(), QStringLiteral("select * from plan order by [NAME] asc"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(source.sortOrder(), Qt::AscendingOrder);
    ASSERT_TRUE(source.titleClick(0));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(source.sortOrder(), Qt::DescendingOrder);
    source.sort(2, Qt::AscendingOrder);  // the view's request follows the same rule
    // Dates ascending give c, b, a, the same list as names descending above, so the statement text
    // is what tells the two sorts apart.
    EXPECT_EQ(query.SQL(), QStringLiteral("select * from plan order by [FROMDATE] asc"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));

    // A grid column that is not a field of the table never reaches the statement.
    const QString before = query.SQL();
    // Column 3 is NOPE, and 7 is past the last of the four columns.
    EXPECT_FALSE(source.titleClick(3));
    EXPECT_FALSE(source.titleClick(7));
    // The closing bracket in this name would end the bracketed field early if it were pasted into
    // "order by [...]".
    source.setColumns({{QStringLiteral("NAME] desc; drop table plan; --"), QStringLiteral("x")}});
    EXPECT_FALSE(source.titleClick(0));
    EXPECT_EQ(query.SQL(), before);
    EXPECT_TRUE(query.Active());

    // A page that allows fewer fields, and one whose titles do not sort at all.
    source.setColumns({{QStringLiteral("NAME"), QStringLiteral("a")}, {QStringLiteral("CONTENT"), QStringLiteral("b")}});
    // The allowed name is in lower case and still matches NAME. CONTENT is a real field but not
    // listed, so its click is refused.
    source.setSortableFields({QStringLiteral("name")});
    EXPECT_TRUE(source.isSortable(QStringLiteral("NAME")));
    EXPECT_FALSE(source.titleClick(1));
    // Without a sort statement even NAME, still on the allowed list, does not sort.
    source.setSortStatement({});
    EXPECT_FALSE(source.titleClick(0));
}

TEST_F(Source, RecordPagesSortOverTheirOwnStatement)
{
    // Days are 3, 2, 1 for i = 0, 1, 2.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(t.exec(QStringLiteral("insert into T_leave (name, days) values ('n%1', %2)").arg(i).arg(3 - i)));
    db::Query leave(t.connection, QStringLiteral("select top 20 * from T_leave order by id desc"));
    db::DataSource leaveDS(leave);
    ASSERT_TRUE(leave.Open());
    leaveDS.setColumns({{QStringLiteral("days"), QStringLiteral("Days")}});
    // The page's own statement already ends in an "order by", so sorting starts from a separate
    // one without it. Its top applies after the appended order.
    leaveDS.setSortStatement(QStringLiteral("select top 100 * from t_leave"));
    ASSERT_TRUE(leaveDS.titleClick(0)) << leave.lastError().toStdString();
    QStringList days;
    for (int r = 0; r < leaveDS.rowCount(); ++r)
        days << leaveDS.data(leaveDS.index(r, 0)).toString();
    EXPECT_EQ(days, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}
