/*
 * Counts down on a one-second timer and requests the power-off when the count runs out or OK is
 * pressed; both ways meet in Button1Click. Showing the dialog starts the count, and Cancel stops
 * it. After an accepted request the main window is closed as well, while a refused one only brings
 * a message.
 */
#include "client/desk/forms/TfrmShut.h"

#include "client/core/forms/Controls.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/PowerOff.h"
#include "platform/ui/MessageBox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TfrmShut::TfrmShut(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShut"));
    setWindowTitle(QStringLiteral("Turn off the computer"));
    setFixedSize(282, 191);
    auto *column = new QVBoxLayout(this);
    auto redLabel = [this](const QString &text) {
        auto *label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        QFont font = label->font();
        font.setPixelSize(16);
        label->setFont(font);
        QPalette red = label->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(red);
        return label;
    };
    column->addWidget(redLabel(QStringLiteral("The computer will be shut down")));
    Label1 = redLabel(QStringLiteral("10 seconds"));
    Label1->setObjectName(QStringLiteral("Label1"));
    column->addWidget(Label1);
    auto *row = new QHBoxLayout;
    QPushButton *ok = namedButton(this, "Button1", QStringLiteral("OK"));
    QPushButton *cancel = namedButton(this, "Button2", QStringLiteral("Cancel"));
    connect(ok, &QPushButton::clicked, this, &TfrmShut::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &TfrmShut::Button2Click);
    row->addWidget(ok);
    row->addWidget(cancel);
    column->addLayout(row);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Only the interval is set here; the count begins in FormShow, when the dialog is shown.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmShut::Timer1Timer);
}

void TfrmShut::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // move() takes the top left corner, so half the dialog is subtracted. With an available area
    // of 1920 by 1040 at 0,0 the centre is 959,519, and the dialog goes to 819,424.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void TfrmShut::FormShow()
{
    counter_ = 10;
    Timer1->start();
}

void TfrmShut::Timer1Timer()
{
    // The text is set before the decrement: the first tick shows 10 and leaves 9, the tenth shows
    // 1 and leaves 0, which fires ten seconds after the start.
    Label1->setText(QString::number(counter_) + QStringLiteral(" seconds"));
    --counter_;
    if (counter_ <= 0)
        Button1Click();
}

void TfrmShut::Button1Click()
{
    Timer1->stop();
    // The timer and the button can both lead here; the flag lets only the first call make the
    // request.
    if (fired_)
        return;
    fired_ = true;
    QString error;
    if (!RequestPowerOff(&error)) {
        ui::message(this, QStringLiteral("The computer could not be shut down: ") + error);
        reject();
        return;
    }
    // The close is queued with a zero timer, so it runs from the event loop after this handler has
    // returned. With mainFrm as the context, the call is dropped if that window is destroyed
    // first.
    accept();
    // The system goes down: velbo ends in an orderly way first.
    if (mainFrm)
        QTimer::singleShot(0, mainFrm, [] {
            if (mainFrm)
                mainFrm->close();
        });
}

void TfrmShut::Button2Click()
{
    // Rejecting only hides the dialog; a timer left running would go on to request the power-off.
    Timer1->stop();
    reject();
}
