/*
 * Builds a small frameless window with one text line, a bar from 0 to 100 and a button that hides
 * it. Hiding keeps the widgets and the bar's value, so StepIt goes on counting unseen.
 */
#include "client/mail/forms/TprogressFrm.h"

#include "client/core/forms/Controls.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TprogressFrm::TprogressFrm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("progressFrm"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Connecting server, please wait ..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setStyleSheet(QStringLiteral("color: blue;"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    Button1 = namedButton(this, "Button1", QStringLiteral("Hide"));
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Button1, 0, Qt::AlignCenter);
    connect(Button1, &QPushButton::clicked, this, &TprogressFrm::Button1Click);

    resize(360, 110);
    // Needs the resize above, since the window's own half size is subtracted: a screen centre of
    // (959, 519) minus (179, 54) puts the corner at (780, 465). Without a screen the position
    // stays as it was.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TprogressFrm::Button1Click()
{
    hide();
}

void TprogressFrm::StepIt()
{
    // Stops at the maximum: 99 becomes 100, and later steps change nothing.
    if (ProgressBar1->value() < ProgressBar1->maximum())
        ProgressBar1->setValue(ProgressBar1->value() + 1);
}
