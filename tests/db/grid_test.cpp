// A grid bound to a data source: several rows selectable, the current row shared with the
// dataset, a title click sorting through the data source.

#include "TestDatabase.h"

#include "platform/db/DataSource.h"
#include "platform/ui/GridBinding.h"

#include <QHeaderView>
#include <QTableView>
#include <QtTest>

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
        ui::bindGrid(&grid, &source);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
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
};

QTEST_MAIN(GridTest)
#include "grid_test.moc"
