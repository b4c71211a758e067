/*
 * Paints a frameless window of fixed size by hand, with a blue gradient, the title and a loading
 * line, centred on the primary screen.
 */
#include "client/core/forms/TflashFrm.h"

#include "client/core/Globals.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

TflashFrm::TflashFrm(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("flashFrm"));
    setWindowTitle(AppTitle);
    setFixedSize(380, 287);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TflashFrm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    g.setColorAt(1, QColor(0x9c, 0xc3, 0xe6));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSize(22);
    f.setBold(true);
    p.setFont(f);
    // Cutting 40 pixels off the bottom lifts the centred text by 20: the middle of 287 goes from
    // about 143 to 123. The 60 cut off the top below lowers the second line by 30.
    p.drawText(rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, AppTitle);
    f.setPointSize(10);
    f.setBold(false);
    p.setFont(f);
    p.drawText(rect().adjusted(0, 60, 0, 0), Qt::AlignCenter, QStringLiteral("Loading..."));
}
