/*
 * Draws the clock into a pixmap and shows it as the label's picture. The timer's tick sets
 * repaint_ and calls Paint, which draws one face from the current time and clears the flag, so
 * paint events in between reuse the finished picture. ClockFacePicture draws a separate 100 by 100
 * dial that can serve as a background.
 */
#include "client/desk/forms/BmpClock.h"

#include "client/desk/DeskClock.h"

#include <QPainter>
#include <QTimer>

#include <cmath>
#include <numbers>

TBmpClock::TBmpClock(QWidget *parent) : QLabel(parent)
{
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &TBmpClock::ClockTick);
    timer_->start();
}

TBmpClock::~TBmpClock() = default;

void TBmpClock::SetBgPicture(const QPixmap &picture)
{
    bgPicture_ = picture.copy();
}

void TBmpClock::ClockTick()
{
    repaint_ = true;
    Paint();
}

void TBmpClock::paintEvent(QPaintEvent *event)
{
    Paint();
    QLabel::paintEvent(event);
}

void TBmpClock::Paint()
{
    // setPixmap below asks for another paint event, which calls Paint again; without this flag the
    // clock would redraw itself endlessly.
    if (!repaint_)
        return;
    repaint_ = false;
    QPixmap face(size());
    face.fill(BgColor);
    // The picture's own size replaces the label's, and the centre is taken from it. The copy keeps
    // the hands off the stored background.
    if (bgPicture_.height() > 0)
        face = bgPicture_.copy();
    centre_ = QPoint(face.width() / 2, face.height() / 2);

    const QTime now = desk::Now().time();
    const double h = now.hour(), m = now.minute(), s = now.second();
    const double pi2 = 2 * std::numbers::pi;
    // The minutes move the hour hand on between digits: 3:30 gives 3.5 * 2π / 12, or 105 degrees.
    // Hours run to 23, so 15:30 gives 465 degrees, the same direction one turn further.
    hourAngle_ = (h + m / 60) * pi2 / 12;
    minuteAngle_ = m / 60 * pi2;
    secondAngle_ = s / 60 * pi2;

    QPainter p(&face);
    struct Hand {
        double angle;
        int length, tail, width;
        QColor colour;
    };
    const Hand hands[] = {
        {hourAngle_, HourHandLength, BHourHandLength, HourHandWidth, HourHandColor},
        {minuteAngle_, MinHandLength, BMinHandLength, MinHandWidth, MinHandColor},
        {secondAngle_, SecHandLength, BSecHandLength, SecHandWidth, SecHandColor},
    };
    // std::nearbyint rounds halves to the even neighbour.
    auto point = [this](double a, double length) {
        // Screen y grows downwards, hence the minus for the cosine. At 3:00 the hour hand of
        // length 28 ends 28 pixels right of the centre; a negative length gives the tail on the
        // opposite side.
        return QPoint(centre_.x() + static_cast<int>(std::nearbyint(std::sin(a) * length)),
                      centre_.y() - static_cast<int>(std::nearbyint(std::cos(a) * length)));
    };
    for (const Hand &hand : hands) {
        p.setPen(QPen(hand.colour, hand.width));
        p.drawLine(centre_, point(hand.angle, hand.length));
        p.drawLine(centre_, point(hand.angle, -hand.tail));
    }
    p.end();
    setPixmap(face);
}

QPixmap ClockFacePicture()
{
    QPixmap face(100, 100);
    face.fill(Qt::black);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(50, 50);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    for (int i = 0; i < 60; ++i) {
        const double a = i * std::numbers::pi / 30;
        const double inner = i % 5 == 0 ? 43 : 46;
        p.drawLine(centre + QPointF(std::sin(a) * inner, -std::cos(a) * inner),
                   centre + QPointF(std::sin(a) * 48, -std::cos(a) * 48));
    }
    QFont digits(QStringLiteral("DejaVu Sans"));
    digits.setPixelSize(9);
    p.setFont(digits);
    p.setPen(QColor(0xd0, 0xd0, 0xd0));
    for (int hour = 1; hour <= 12; ++hour) {
        const double a = hour * std::numbers::pi / 6;
        const QPointF at = centre + QPointF(std::sin(a) * 36, -std::cos(a) * 36);
        p.drawText(QRectF(at.x() - 8, at.y() - 6, 16, 12), Qt::AlignCenter, QString::number(hour));
    }
    return face;
}
