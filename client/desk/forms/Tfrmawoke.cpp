/*
 * Gathers reminder texts and presents them in a popup that stays on top, blinks a bell and has the
 * text read aloud. Texts are appended before Announce, because showEvent hands what has been
 * gathered by then to the speech code. Announce does not return until the popup is closed, and
 * Button75Click resets text, blink and speech for the next round.
 */
#include "client/desk/forms/Tfrmawoke.h"

#include "client/core/forms/Controls.h"
#include "client/desk/Speech.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace {

// A bell, the popup's blinking icon.
QPixmap bellPixmap()
{
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined content, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x8a, 0x5a, 0x00), 1.5));
    p.setBrush(QColor(0xf5, 0xb7, 0x00));
    QPainterPath bell;
    bell.moveTo(6, 24);
    bell.cubicTo(9, 20, 8, 8, 16, 6);
    bell.cubicTo(24, 8, 23, 20, 26, 24);
    bell.closeSubpath();
    p.drawPath(bell);
    p.drawEllipse(QPointF(16, 27), 3, 3);
    return pixmap;
}

}  // namespace

Tfrmawoke::Tfrmawoke(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmawoke"));
    setWindowTitle(QStringLiteral("To remind"));
    // This call replaces all window flags, so Qt::Dialog has to be named again.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(417, 320);

    strMsg = new QLabel(this);
    strMsg->setObjectName(QStringLiteral("strMsg"));
    // Without this a QLabel guesses the format, and a reminder containing tags could be drawn as
    // rich text.
    strMsg->setTextFormat(Qt::PlainText);
    strMsg->setWordWrap(true);
    strMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    strMsg->setAttribute(Qt::WA_TranslucentBackground);
    QFont song(QStringLiteral("宋体"));
    song.setPixelSize(16);
    strMsg->setFont(song);
    strMsg->setGeometry(16, 44, 385, 220);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(bellPixmap());
    Image1->setGeometry(417 - 32 - 4, 4, 32, 32);

    Button75 = namedButton(this, "Button75", QStringLiteral("I know"));
    Button75->setGeometry((417 - 90) / 2, 320 - 40, 90, 28);
    connect(Button75, &QPushButton::clicked, this, &Tfrmawoke::Button75Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &Tfrmawoke::Timer1Timer);
}

void Tfrmawoke::appendText(const QString &text)
{
    // text_ keeps its carriage returns and only the copy for the label is changed: "A" and "B",
    // each with its CR, appear as two lines.
    text_ += text;
    // The carriage returns end the lines on the screen too.
    QString shown = text_;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    strMsg->setText(shown);
}

void Tfrmawoke::Announce()
{
    // exec() below runs its own event loop, so a timer can lead here again while the popup is up;
    // a second exec() must not start.
    if (isVisible())
        return;
    Timer1->start();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    exec();
}

void Tfrmawoke::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!text_.isEmpty())
        StartReading(text_, false);
}

void Tfrmawoke::Button75Click()
{
    text_.clear();
    strMsg->clear();
    Timer1->stop();
    // The blink may have stopped in its hidden half, so the icon is switched on again for the next
    // show.
    Image1->setVisible(true);
    StopReading();
    accept();
}

void Tfrmawoke::Timer1Timer()
{
    Image1->setVisible(!Image1->isVisible());
}
