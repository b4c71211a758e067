/*
 * Puts the links page and the web browser page into the main window and adds the left-hand entries
 * that open them, the E-map, the manual and the contact box. The two page objects are made first
 * and published through their setters, because the page openers, entries and create step that
 * follow capture the pointers.
 */
#include "client/desk/forms/InstallWebPages.h"

#include "client/core/Globals.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/forms/BrowserPage.h"
#include "client/desk/forms/LinksPage.h"
#include "client/exchange/forms/LaunchEntry.h"

#include <QPointer>
#include <QStyle>

#include <memory>

using namespace desk_ui;

void InstallWebPages(TmainFrm &frame)
{
    auto *links = new LinksPage(frame);
    setLinksPage(links);
    auto *browser = new BrowserPage(frame, frame.page(QStringLiteral("Panel10")));
    setBrowserPage(browser);

    // An opener and the launch entry of the same page call one handler, so both ways in behave
    // alike.
    frame.setPageOpener(QStringLiteral("Panel8"), [links] { links->Image14Click(); });
    frame.setPageOpener(QStringLiteral("Panel10"), [browser] { browser->Image15Click(); });
    AddLaunchEntry(frame, QStringLiteral("leftPanel4"), "Image14", "Label41", QStringLiteral("Web site address "),
                   SheetIcon(QColor(0x00, 0x89, 0x7b)), [links] { links->Image14Click(); });
    AddLaunchEntry(frame, QStringLiteral("leftPanel3"), "Image15", "Label42", QStringLiteral("Web browser"),
                   frame.style()->standardIcon(QStyle::SP_DesktopIcon), [browser] { browser->Image15Click(); });
    AddLaunchEntry(frame, QStringLiteral("leftPanel4"), "Image13", "Label40", QStringLiteral("E-map"),
                   frame.style()->standardIcon(QStyle::SP_DirLinkIcon), [browser] { browser->Image13Click(); });
    AddLaunchEntry(frame, QStringLiteral("leftPanel5"), "Image21", "Label51", QStringLiteral("Manual"),
                   frame.style()->standardIcon(QStyle::SP_DialogHelpButton), [browser] { browser->Image21Click(); });

    // The contact box is made on its first opening and lives with the main window.
    auto frmAbout = std::make_shared<QPointer<TfrmAbout>>();
    TmainFrm *owner = &frame;
    // The entry's callable may be copied, so the QPointer sits behind a shared_ptr and each copy
    // sees the same box. Should the box be destroyed, the QPointer turns null and the next click
    // makes a new one.
    AddLaunchEntry(frame, QStringLiteral("leftPanel5"), "Image45", "Label177", QStringLiteral("Contact Us"),
                   frame.style()->standardIcon(QStyle::SP_MessageBoxInformation), [frmAbout, owner] {
                       if (!*frmAbout)
                           *frmAbout = new TfrmAbout(owner);
                       (*frmAbout)->exec();
                   });

    // The lambda captures the page alone, so ConfigHomePage is read when the step runs, not here.
    frame.addCreateStep(TmainFrm::CreateStep::NavigateHomePage, [browser] { browser->setHomePage(ConfigHomePage); });
}
