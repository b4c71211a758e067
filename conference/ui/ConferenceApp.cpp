#include "conference/ui/ConferenceApp.h"

#include "conference/ui/CConferenceDlg.h"
#include "conference/ui/SkinManager.h"
#include "platform/instance/SingleInstance.h"
#include "platform/thread/EndSignals.h"

#include <QApplication>

namespace {

const QByteArray WakeMessage = QByteArrayLiteral("show");

}  // namespace

int CConferenceApp::InitInstance(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The dialog hides instead of closing; only "Exit" ends the loop.
    app.setQuitOnLastWindowClosed(false);

    // A running copy is woken (restored, shown, brought to the front) and this one ends.
    if (SingleInstance::wakeRunningCopy(ConferenceTitle, WakeMessage))
        return 0;
    SingleInstance instance(ConferenceTitle);
    instance.listen();

    // The name only: a display name would be appended to every window's caption.
    QApplication::setApplicationName(QStringLiteral("parlex"));

    // The skin: the default one from the current folder, else the one built in; without either
    // the windows keep the standard look.
    CSkinManager skin;
    if (skin.Init(QString(), 0) || skin.Init(QStringLiteral("VENNOR"), 134))
        skin.SetAutoWatchMode(1);

    auto *dialog = new CConferenceDlg;
    QObject::connect(&instance, &SingleInstance::wakeRequested, dialog, [dialog](const QByteArray &message) {
        if (message == WakeMessage)
            dialog->WakeFromSecondStart();
    });
    QObject::connect(dialog, &QDialog::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // A signal to end (session logout, system shutdown, Ctrl+C) ends as "Exit" does.
    end_signals::install([dialog] { dialog->OnExit(); });
    dialog->show();
    app.exec();
    delete dialog;
    return 0;
}
