#pragma once
// TBmpClock: an analogue clock that renders a new face picture every second: the face (a picture
// or a plain rectangle of BgColor) with hour, minute and second hands, each with a short tail.

#include <QColor>
#include <QLabel>
#include <QPixmap>

class QTimer;

class TBmpClock : public QLabel {
    Q_OBJECT
public:
    explicit TBmpClock(QWidget *parent = nullptr);
    ~TBmpClock() override;

    int HourHandWidth = 2, MinHandWidth = 2, SecHandWidth = 1;
    int HourHandLength = 28, MinHandLength = 35, SecHandLength = 40;
    int BHourHandLength = 8, BMinHandLength = 8, BSecHandLength = 11;
    QColor HourHandColor = Qt::red, MinHandColor = QColor(0, 128, 0), SecHandColor = Qt::blue, BgColor = Qt::white;

    void SetBgPicture(const QPixmap &picture);
    const QPixmap &BgPicture() const { return bgPicture_; }

    // Once a second: render a new face.
    void ClockTick();
    // The angles (radians, clockwise from twelve) of the last rendering.
    double hourAngle() const { return hourAngle_; }
    double minuteAngle() const { return minuteAngle_; }
    double secondAngle() const { return secondAngle_; }
    QPoint centre() const { return centre_; }
    QTimer *timer() const { return timer_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Paint();

    QTimer *timer_ = nullptr;
    QPixmap bgPicture_;
    bool repaint_ = true;
    QPoint centre_;
    double hourAngle_ = 0, minuteAngle_ = 0, secondAngle_ = 0;
};

// The clock face of the main window's clocks: a black dial with the hour digits and minute ticks.
QPixmap ClockFacePicture();
