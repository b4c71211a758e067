// velbo's modules, in the order in which they fill the main window.

#include "client/app/VelboModules.h"

#include "client/core/Globals.h"
#include "client/core/forms/SettingsPage.h"
#include "client/core/forms/StaffDirectoryPage.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/Speech.h"
#include "client/desk/forms/BrowserPage.h"
#include "client/desk/forms/InstallDesk.h"
#include "client/desk/forms/InstallLibrary.h"
#include "client/desk/forms/InstallPlayer.h"
#include "client/desk/forms/ReadAloud.h"
#include "client/exchange/Exchange.h"
#include "client/exchange/forms/InstallChat.h"
#include "client/exchange/forms/InstallSharedResources.h"
#include "client/exchange/forms/Navigation.h"
#include "client/exchange/forms/Notifications.h"
#include "client/mail/forms/MailPage.h"
#include "client/mail/forms/MailPreview.h"
#include "client/mail/forms/TmailFrm.h"
#include "client/records/forms/InstallRecords.h"
#include "client/records/forms/RecordPage.h"

VelboModules AllVelboModules()
{
    VelboModules modules;
    // The stored skin before any widget of the main window exists; its creation step applies the
    // same sheet again, which changes nothing then.
    modules.beforeMainWindow.push_back([] { ApplySkin(ConfigStyle); });
    modules.fillMainWindow.push_back(InstallStaffDirectory);
    modules.fillMainWindow.push_back([](TmainFrm &frame) { InstallExchange(frame); });
    modules.fillMainWindow.push_back(InstallNotifications);
    modules.fillMainWindow.push_back([](TmainFrm &frame) { InstallChat(frame); });
    modules.fillMainWindow.push_back([](TmainFrm &frame) { InstallSharedResources(frame); });
    modules.fillMainWindow.push_back(InstallLibrary);
    modules.fillMainWindow.push_back(InstallPlayer);
    modules.fillMainWindow.push_back(InstallReadAloud);
    modules.fillMainWindow.push_back(InstallRecords);
    modules.fillMainWindow.push_back(InstallDesk);
    modules.fillMainWindow.push_back(InstallMail);
    modules.fillMainWindow.push_back(InstallSettings);
    // Last: its menu items press the entries the modules above installed.
    modules.fillMainWindow.push_back(navigation::InstallNavigation);
    // The record pages read aloud through the desk's service.
    records_ui::SetReadAloud({[](const QString &text) { StartReading(text, true); }, StopReading});
    SetMailReadAloud([](const QString &text) { StartReading(text, true); }, StopReading);
    // Links in a mail open in the browser page.
    SetMailLinkOpener([](const QUrl &url) { desk_ui::OpenLinkInBrowserPage(url.toString()); });
    return modules;
}
