// A line edit bound to a field: what it shows, and which changes reach the row.

#include "TestDatabase.h"

#include "platform/db/DataSource.h"
#include "platform/ui/FieldBinding.h"

#include <QAccessible>
#include <QLineEdit>
#include <QtTest>

class BindingTest : public QObject {
    Q_OBJECT
private slots:
    void everyWayOfChangingTheTextReachesTheRow()
    {
        TestDatabase t;
        QVERIFY2(t.ok(), qPrintable(t.error()));
        QVERIFY(t.exec(QStringLiteral("insert into links (NAME, LINK) values ('a', '1'), ('b', '2')")));
        db::Query query(t.connection, QStringLiteral("select * from links order by NAME"));
        db::DataSource source(query);
        QVERIFY(query.Open());

        QLineEdit edit;
        ui::bindEdit(&edit, &source, QStringLiteral("NAME"));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));

        // Showing rows is no change: the dataset stays in browse state.
        QCOMPARE(edit.text(), QStringLiteral("a"));
        query.setCurrentRow(1);
        QCOMPARE(edit.text(), QStringLiteral("b"));
        QCOMPARE(query.State(), db::DataSetState::Browse);

        // Typed keys and a whole text set by an assistive tool both go into the row.
        edit.setFocus();
        QTest::keyClicks(&edit, QStringLiteral("x"));
        QCOMPARE(query.asText(QStringLiteral("NAME")), QStringLiteral("bx"));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&edit);
        QVERIFY(accessible);
        accessible->setText(QAccessible::Value, QStringLiteral("王小明"));
        QCOMPARE(query.State(), db::DataSetState::Edit);
        QCOMPARE(query.asText(QStringLiteral("NAME")), QStringLiteral("王小明"));
        QVERIFY(query.Post());
        QVERIFY(query.Open());
        QCOMPARE(query.asText(QStringLiteral("NAME")), QStringLiteral("a"));
        query.setCurrentRow(1);
        QCOMPARE(edit.text(), QStringLiteral("王小明"));

        // A read-only edit keeps the field whatever is set into it.
        edit.setReadOnly(true);
        accessible->setText(QAccessible::Value, QStringLiteral("other"));
        QCOMPARE(edit.text(), QStringLiteral("王小明"));
        QCOMPARE(query.State(), db::DataSetState::Browse);
    }
};

QTEST_MAIN(BindingTest)
#include "binding_test.moc"
