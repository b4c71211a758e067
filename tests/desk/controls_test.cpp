// The month calendar and the picture clock under a fixed clock.

#include "client/desk/DeskClock.h"
#include "client/desk/forms/BmpClock.h"
#include "client/desk/forms/OBCalendar.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <numbers>

namespace {

void fixNow(const QDateTime &at)
{
    desk::setNowSource([at] { return at; });
}

QDateTime at(int y, int mo, int d, int h = 12, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

}  // namespace

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { desk::setNowSource({}); }

    void monthLayout_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("firstColumn");
        QTest::addColumn<int>("lastDay");
        QTest::addColumn<QPoint>("lastCell");
        QTest::newRow("starts on a Sunday") << QDate(2026, 2, 1) << 0 << 28 << QPoint(6, 4);
        QTest::newRow("31 days from a Saturday") << QDate(2026, 8, 1) << 6 << 31 << QPoint(1, 6);
        QTest::newRow("leap February") << QDate(2024, 2, 1) << 4 << 29 << QPoint(4, 5);
    }
    void monthLayout()
    {
        QFETCH(QDate, month);
        QFETCH(int, firstColumn);
        QFETCH(int, lastDay);
        QFETCH(QPoint, lastCell);
        TOBCalendar calendar;
        calendar.SetDate(month);
        QCOMPARE(calendar.GetCellText(0, 0), QStringLiteral("S"));
        QCOMPARE(calendar.GetCellText(1, 0), QStringLiteral("M"));
        QCOMPARE(calendar.GetCellText(firstColumn, 1), QStringLiteral("1"));
        if (firstColumn > 0)
            QCOMPARE(calendar.GetCellText(firstColumn - 1, 1), QString());
        QCOMPARE(calendar.GetCellText(lastCell.x(), lastCell.y()), QString::number(lastDay));
        const int after = lastCell.x() + 7 * lastCell.y() + 1;
        if (after < 49)
            QCOMPARE(calendar.GetCellText(after % 7, after / 7), QString());
        QCOMPARE(calendar.caption(), month.toString(QStringLiteral("yyyy-MM")));
    }

    // The month buttons move a month, clipping the day; the loaded calendar shows today's month.
    void navigation()
    {
        fixNow(at(2026, 1, 31));
        TOBCalendar calendar;
        calendar.SetDate(QDate(2008, 12, 5));
        calendar.Loaded();
        QCOMPARE(calendar.Date(), QDate(2026, 1, 31));
        QCOMPARE(calendar.caption(), QStringLiteral("2026-01"));
        QSignalSpy months(&calendar, &TOBCalendar::monthChanged);
        calendar.show();
        QTest::mouseClick(calendar.nextButton(), Qt::LeftButton);
        QCOMPARE(calendar.Date(), QDate(2026, 2, 28));
        QCOMPARE(calendar.caption(), QStringLiteral("2026-02"));
        QCOMPARE(calendar.GetCellText(0, 1), QStringLiteral("1"));
        QTest::mouseClick(calendar.prevButton(), Qt::LeftButton);
        QTest::mouseClick(calendar.prevButton(), Qt::LeftButton);
        QCOMPARE(calendar.Date(), QDate(2025, 12, 28));
        QCOMPARE(calendar.caption(), QStringLiteral("2025-12"));
        QCOMPARE(months.count(), 3);
    }

    // Clicks on the header or an empty cell change nothing; a day cell selects its day and shows
    // the selection gradient; today's day number is red in any month shown.
    void selectionAndTodayMark()
    {
        fixNow(at(2026, 12, 14));
        TOBCalendar calendar;
        calendar.setFixedSize(251, 161);
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        QSignalSpy dates(&calendar, &TOBCalendar::dateChanged);
        // December 2026 starts on a Tuesday: (0, 1) is empty, (3, 1) is the 2nd.
        QTest::mouseClick(calendar.grid(), Qt::LeftButton, {}, calendar.cellRect(2, 0).center());
        QTest::mouseClick(calendar.grid(), Qt::LeftButton, {}, calendar.cellRect(0, 1).center());
        QCOMPARE(dates.count(), 0);
        QCOMPARE(calendar.Date(), QDate(2026, 12, 14));
        QTest::mouseClick(calendar.grid(), Qt::LeftButton, {}, calendar.cellRect(3, 1).center());
        QCOMPARE(dates.count(), 1);
        QCOMPARE(calendar.Date(), QDate(2026, 12, 2));

        QImage shot = calendar.grid()->grab().toImage();
        const QImage &selected = calendar.buffer().GetBitmap(3, 1, true);
        QCOMPARE(selected.size(), calendar.cellRect(3, 1).size());
        QCOMPARE(selected.pixelColor(selected.width() - 1, 0), calendar.colors().FSelStartColor);
        QCOMPARE(selected.pixelColor(selected.width() - 1, selected.height() - 1), calendar.colors().FSelEndColor);

        QTest::mouseClick(calendar.nextButton(), Qt::LeftButton);
        shot = calendar.grid()->grab().toImage();
        // January 2027 starts on a Friday: the 14th is in row 3, column 4.
        QCOMPARE(calendar.GetCellText(4, 3), QStringLiteral("14"));
        const QRect today = calendar.cellRect(4, 3);
        QCOMPARE(shot.pixelColor(today.left() + 1, today.bottom() - 1), QColor(Qt::red));
        const QRect other = calendar.cellRect(5, 3);
        QVERIFY(shot.pixelColor(other.left() + 1, other.bottom() - 1) != QColor(Qt::red));
    }

    void gradientBands()
    {
        QImage image(4, 10, QImage::Format_RGB888);
        QPainter p(&image);
        GradientFillRect(p, image.rect(), QColor(0, 0, 0), QColor(90, 180, 30), 0, 3);
        p.end();
        // Three bands of three pixels, the remainder pixel in the last colour.
        QCOMPARE(image.pixelColor(0, 0), QColor(0, 0, 0));
        QCOMPARE(image.pixelColor(0, 3), QColor(45, 90, 15));
        QCOMPARE(image.pixelColor(0, 6), QColor(90, 180, 30));
        QCOMPARE(image.pixelColor(0, 9), QColor(90, 180, 30));
    }

    // At 15:30:00: hour hand between three and four, minute hand down, second hand up.
    void handsAtHalfPastThree()
    {
        fixNow(at(2026, 12, 14, 15, 30, 0));
        TBmpClock clock;
        clock.resize(100, 100);
        clock.ClockTick();
        const QImage face = clock.pixmap().toImage();
        QCOMPARE(face.size(), QSize(100, 100));
        QCOMPARE(face.pixelColor(5, 5), QColor(Qt::white));
        QCOMPARE(face.pixelColor(50, 75), clock.MinHandColor);
        // The tails: the minute hand's up (two pixels wide, beside the second hand), the second
        // hand's down.
        QVERIFY(face.pixelColor(49, 44) == clock.MinHandColor || face.pixelColor(51, 44) == clock.MinHandColor);
        QVERIFY(face.pixelColor(49, 36) != clock.MinHandColor && face.pixelColor(51, 36) != clock.MinHandColor);
        QCOMPARE(face.pixelColor(50, 20), clock.SecHandColor);
        QCOMPARE(face.pixelColor(50, 58), clock.SecHandColor);
        const double a = 3.5 * std::numbers::pi / 6;
        QCOMPARE(face.pixelColor(50 + qRound(std::sin(a) * 20), 50 - qRound(std::cos(a) * 20)), clock.HourHandColor);
    }

    // The minute hand moves at the minute boundary, the hour hand with it; the timer renders it.
    void minuteBoundary()
    {
        QDateTime now = at(2026, 12, 14, 10, 14, 59);
        desk::setNowSource([&now] { return now; });
        TBmpClock clock;
        clock.resize(100, 100);
        clock.SetBgPicture(ClockFacePicture());
        clock.ClockTick();
        QCOMPARE(clock.minuteAngle(), 14.0 / 60 * 2 * std::numbers::pi);
        const double hourBefore = clock.hourAngle();
        const QImage before = clock.pixmap().toImage();
        now = at(2026, 12, 14, 10, 15, 0);
        QTRY_COMPARE_WITH_TIMEOUT(clock.minuteAngle(), 15.0 / 60 * 2 * std::numbers::pi, 30000);
        QVERIFY(clock.hourAngle() > hourBefore);
        QCOMPARE(clock.secondAngle(), 0.0);
        QVERIFY(clock.pixmap().toImage() != before);
        QCOMPARE(clock.centre(), QPoint(50, 50));
    }

    // A face smaller than the control: the hands turn about the face's centre.
    void smallFace()
    {
        fixNow(at(2026, 12, 14, 0, 0, 0));
        TBmpClock clock;
        clock.resize(100, 100);
        QPixmap face(60, 40);
        face.fill(Qt::black);
        clock.SetBgPicture(face);
        clock.ClockTick();
        QCOMPARE(clock.centre(), QPoint(30, 20));
        QCOMPARE(clock.pixmap().size(), QSize(60, 40));
    }
};

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
