#include "client/core/forms/Startup.h"

#include "client/core/Config.h"
#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/TDataM.h"
#include "client/core/forms/TflashFrm.h"
#include "client/core/forms/TfrmLogin.h"
#include "client/core/forms/TmainFrm.h"
#include "platform/instance/SingleInstance.h"
#include "platform/thread/EndSignals.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/LazyIcon.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStyle>

#include <csignal>
#include <memory>

namespace {

const QByteArray WakeMessage = QByteArrayLiteral("1124 513");

}  // namespace

bool VelboApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        TmainFrm::AppEventsException();
        return false;
    }
}

int RunVelbo(int argc, char **argv, const VelboModules &modules)
{
    // A peer that closes early must never end the process through SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    VelboApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // The pages' standard icons are read when first drawn: most stand on panels not shown yet.
    // Over the style the application chose (or was told to use).
    QApplication::setStyle(new ui::LazyIconStyle(QApplication::style()->name()));

    // 2. Single instance: wake the running copy and end.
    if (SingleInstance::wakeRunningCopy(AppTitle, WakeMessage))
        return 0;
    SingleInstance instance(AppTitle);
    instance.listen();

    // 3. Only now the application takes its title.
    // The name only: a display name would be appended to every window's caption.
    QApplication::setApplicationName(AppTitle);
    ui::setDefaultCaption(AppTitle);
    gui_thread::init();

    // A signal to end (session logout, system shutdown, Ctrl+C) ends as the user would: the
    // login's "Exit" while the login is open, the close box once the main window runs, and
    // before either the start goes no further than the login.
    bool endRequested = false;
    TfrmLogin *loginOpen = nullptr;
    TmainFrm *mainRunning = nullptr;
    end_signals::install([&] {
        endRequested = true;
        if (mainRunning) {
            mainRunning->FormClose();
            QApplication::quit();
        } else if (loginOpen) {
            loginOpen->reject();
        }
    });

    // 4. Splash.
    auto splash = std::make_unique<TflashFrm>();
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    // 5. Configuration; its result is not looked at.
    LoadConfig(QApplication::applicationDirPath());

    // 6. The data module opens the database, which must be there: velbo never makes one. When it
    // cannot, the start stops before the main window and the login.
    QString databaseError;
    std::unique_ptr<TDataM> dataModule = TDataM::Create(AppDir + QStringLiteral("Data/tavdb.db"), &databaseError);
    if (!dataModule) {
        splash.reset();
        ui::message(nullptr, databaseError, AppTitle, ui::Icon::Critical);
        return 1;
    }
    DataM = dataModule.get();
    for (const auto &before : modules.beforeMainWindow)
        before();
    auto frame = std::make_unique<TmainFrm>();
    QObject::connect(&instance, &SingleInstance::wakeRequested, frame.get(), [&frame](const QByteArray &message) {
        if (message == WakeMessage)
            frame->WMTrayIcon(TmainFrm::WM_LBUTTONDOWN);
    });
    for (const auto &fill : modules.fillMainWindow)
        fill(*frame);
    frame->FormCreate();

    // 7. Splash away. Hidden only: its window is let go when the login closes, so that the
    // login does not wait for the window system to free it.
    splash->hide();

    // 8. Login.
    int result = 0;
    {
        TfrmLogin login;
        loginOpen = &login;
        const bool loggedIn = !endRequested && login.exec() == QDialog::Accepted && !endRequested;
        loginOpen = nullptr;
        splash.reset();
        if (loggedIn) {
            // 9. Logged in: the main window shows when the loop starts.
            LoggedIn = true;
            mainRunning = frame.get();
            frame->show();
            result = app.exec();
            mainRunning = nullptr;
        } else {
            lifecycle::runClose(lifecycle::ClosePhase::CloseSharedMemory);
        }
    }
    // 10. Forms freed (with the workers their modules own), then the data module once the
    // workers that use its connection have ended, process ends.
    frame.reset();
    TDataM::release(std::move(dataModule));
    return result;
}
