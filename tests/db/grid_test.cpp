// A grid bound to a data source: several rows selectable, the current row shared with the
// dataset, a title click sorting through the data source.

#include "TestDatabase.h"

#include "platform/db/DataSource.h"
#include "platform/ui/GridBinding.h"

#include <QHeaderView>
#include <QTableView>
#include <QtTest>

namespace {

// The grid bound to the data source, on the screen.
bool shownOver(QTableView &grid, db::DataSource &source)
{
    ui::bindGrid(&grid, &source);
    grid.resize(400, 300);
    grid.show();
    return QTest::qWaitForWindowExposed(&grid);
}

}  // namespace

class GridTest : public QObject {
    Q_OBJECT
private slots:
    void gridFollowsTheDataset()
    {
        TestDatabase t;
        QVERIFY2(t.ok(), qPrintable(t.error()));
        QVERIFY(t.exec(QStringLiteral("insert into links (NAME, LINK) values ('b', '1'), ('a', '2'), ('c', '3')")));
        db::Query query(t.connection, QStringLiteral("select * from links"));
        db::DataSource source(query);
        source.setColumns(
            {{QStringLiteral("NAME"), QStringLiteral("Title")}, {QStringLiteral("LINK"), QStringLiteral("URL")}});
        source.setSortStatement(QStringLiteral("select * from links"));
        QVERIFY(query.Open());

        QTableView grid;
        QVERIFY(shownOver(grid, source));
        QCOMPARE(grid.currentIndex().row(), 0);

        // The dataset moves: the grid's current row follows, the selection is left alone.
        query.setCurrentRow(2);
        QCOMPARE(grid.currentIndex().row(), 2);
        QVERIFY(ui::selectedRows(&grid).isEmpty());

        // The user clicks a row, then ctrl-clicks another: both are selected and the dataset
        // is on the last one clicked.
        const auto click = [&grid](int row, Qt::KeyboardModifiers modifiers) {
            const QRect cell = grid.visualRect(grid.model()->index(row, 0));
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, cell.center());
        };
        click(0, {});
        click(1, Qt::ControlModifier);
        QCOMPARE(ui::selectedRows(&grid), (QList<int>{0, 1}));
        QCOMPARE(query.currentRow(), 1);
        QCOMPARE(query.asText(QStringLiteral("NAME")), QStringLiteral("a"));

        // A title click re-opens the query in order and shows the sort marker.
        QHeaderView *header = grid.horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
        QCOMPARE(query.SQL(), QStringLiteral("select * from links order by [NAME] asc"));
        QCOMPARE(source.data(source.index(0, 0)).toString(), QStringLiteral("a"));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(grid.currentIndex().row(), 0);
    }

    // A grid over a long table fetched on demand: after a title click the rest of the new order's
    // rowids is read by the data source while the program is idle, and the grid's rows are those
    // of a whole read at the click.
    void aLongOrderIsReadToItsEndWhileIdle()
    {
        TestDatabase t;
        QVERIFY2(t.ok(), qPrintable(t.error()));
        QVERIFY(t.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
                                      "insert into T_Plan (planname, fromdate) select 'plan ' || i, "
                                      "printf('2026-%02d-%02d', i % 12 + 1, i % 28 + 1) from n")));
        db::Query query(t.connection, QStringLiteral("select * from t_plan"));
        query.setFetchOnDemand(true);
        db::DataSource source(query);
        source.setColumns({{QStringLiteral("planname"), QStringLiteral("Plan Name")},
                           {QStringLiteral("fromdate"), QStringLiteral("Make Date")}});
        source.setSortStatement(QStringLiteral("select * from t_plan"));
        QVERIFY(query.Open());
        QTableView grid;
        QVERIFY(shownOver(grid, source));

        QVERIFY(source.titleClick(1));
        QCOMPARE(source.rowCount(), 20000);
        QVERIFY(query.orderPending());
        // Others add a row meanwhile: not one of the click's rows.
        QVERIFY(t.exec(QStringLiteral("insert into T_Plan (planname, fromdate) values ('later', '2026-01-01')")));
        QTRY_VERIFY_WITH_TIMEOUT(!query.orderPending(), 60000);
        QStringList shown;
        for (int r = 0; r < source.rowCount(); ++r)
            shown << source.data(source.index(r, 0)).toString();
        QVERIFY(t.exec(QStringLiteral("delete from T_Plan where planname = 'later'")));
        QStringList whole = t.rows(QStringLiteral("select planname from t_plan order by fromdate asc, rowid"));
        QCOMPARE(shown.size(), whole.size());
        QCOMPARE(shown, whole);
    }
};

QTEST_MAIN(GridTest)
#include "grid_test.moc"
