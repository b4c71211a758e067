// An icon made at its first drawing: handing it out, copying it and laying out a button that
// bears it make nothing; the first drawing makes it once, and every copy draws what was made.

#include "platform/ui/LazyIcon.h"

#include <QPainter>
#include <QToolButton>
#include <QtTest>

class LazyIconTest : public QObject {
    Q_OBJECT
private slots:
    void madeOnceAtTheFirstDrawing()
    {
        QPixmap red(32, 32);
        red.fill(Qt::red);
        int made = 0;
        const QIcon icon = ui::LazyIcon([&] {
            ++made;
            return QIcon(red);
        });
        const QIcon copy = icon;
        QToolButton button;
        button.setIcon(copy);
        button.setIconSize(QSize(32, 32));
        button.resize(button.sizeHint());
        QVERIFY(!icon.isNull());
        QCOMPARE(made, 0);

        button.grab();
        QCOMPARE(made, 1);
        QCOMPARE(icon.pixmap(32, 32).toImage(), red.toImage());
        QCOMPARE(copy.pixmap(32, 32).toImage(), red.toImage());
        QCOMPARE(made, 1);
    }

    void aStandardIconDrawsTheStylesIcon()
    {
        const QIcon icon = ui::LazyStandardIcon(QStyle::SP_DirIcon);
        const QIcon direct = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
        QCOMPARE(icon.pixmap(16, 16).toImage(), direct.pixmap(16, 16).toImage());
    }
};

QTEST_MAIN(LazyIconTest)
#include "lazy_icon_test.moc"
