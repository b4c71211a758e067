#include "client/core/forms/TmainFrm.h"

#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/Startup.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

TmainFrm *mainFrm = nullptr;

TmainFrm::TmainFrm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainFrm"));
    setWindowTitle(MainCaption);
    resize(1024, 768);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    mainFrm = this;
}

void TmainFrm::WMTrayIcon(int lParam)
{
    if (lParam == WM_LBUTTONDOWN) {
        if (isMinimized())
            setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
    }
}

void TmainFrm::FormActivate()
{
    if (!LoggedIn) {
        ui::message(this, QStringLiteral("The program has not been logged in!"));
        TerminateVelbo();
    }
    lifecycle::runActivate();
}

void TmainFrm::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    ShutdownVelbo(this);
}

bool TmainFrm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(event);
}

void TmainFrm::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
    QApplication::quit();
}
