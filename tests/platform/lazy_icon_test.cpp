// An icon made at its first drawing (handing it out, copying it and laying out a button that
// bears it make nothing; the first drawing makes it once, every copy draws what was made), and the
// lazy standard icons against the base style they stand for: read once, when first drawn or
// measured, as the base style draws them; at once where an option is given; a widget gone by
// then is not used.

#include "platform/ui/LazyIcon.h"

#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The base style, counting what it is asked for and with which widget.
class CountingStyle : public QProxyStyle {
public:
    CountingStyle() : QProxyStyle(QStringLiteral("fusion")) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        ++reads;
        widgets.append(widget);
        return QProxyStyle::standardIcon(which, option, widget);
    }

    mutable int reads = 0;
    mutable QList<const QWidget *> widgets;
};

QImage picture(const QIcon &icon, int size)
{
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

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

    void anIconIsReadOnceWhenFirstDrawn()
    {
        auto *base = new CountingStyle;
        ui::LazyIconStyle lazy(base);
        const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("fusion")));
        QToolButton button;
        button.setStyle(&lazy);
        const QIcon icon = lazy.standardIcon(QStyle::SP_DirHomeIcon, nullptr, &button);
        QVERIFY(!icon.isNull());
        button.setIcon(icon);
        button.setIconSize(QSize(32, 32));
        QCOMPARE(base->reads, 0);

        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        button.grab();
        QCOMPARE(base->reads, 1);
        QCOMPARE(base->widgets, QList<const QWidget *>{&button});
        // The base style's own pictures, every size from the one reading, copies included.
        const QIcon expected = plain->standardIcon(QStyle::SP_DirHomeIcon);
        for (const int size : {16, 32, 48})
            QCOMPARE(picture(QIcon(icon), size), picture(expected, size));
        QCOMPARE(icon.availableSizes(), expected.availableSizes());
        QCOMPARE(base->reads, 1);
    }

    void withAnOptionTheIconIsReadAtOnce()
    {
        auto *base = new CountingStyle;
        ui::LazyIconStyle lazy(base);
        QStyleOption option;
        const QIcon icon = lazy.standardIcon(QStyle::SP_DialogHelpButton, &option);
        QCOMPARE(base->reads, 1);
        QVERIFY(!picture(icon, 16).isNull());
    }

    void aWidgetGoneBeforeTheReadingIsNotUsed()
    {
        auto *base = new CountingStyle;
        ui::LazyIconStyle lazy(base);
        auto *widget = new QWidget;
        const QIcon icon = lazy.standardIcon(QStyle::SP_DriveNetIcon, nullptr, widget);
        delete widget;
        QVERIFY(!picture(icon, 16).isNull());
        QCOMPARE(base->widgets, QList<const QWidget *>{nullptr});
    }
};

QTEST_MAIN(LazyIconTest)
#include "lazy_icon_test.moc"
