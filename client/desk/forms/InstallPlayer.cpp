/*
 * Puts the music player into Panel15 and makes it reachable from a launch entry, the pop-up menu
 * and the file menu. All of these act on the one page made here, whose lyrics are cleared and
 * playlist built in later creation steps.
 */
#include "client/desk/forms/InstallPlayer.h"

#include "client/core/forms/TmainFrm.h"
#include "client/desk/forms/PlayerPage.h"
#include "client/exchange/forms/LaunchEntry.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStyle>

namespace {

// Turns null when the page is deleted, so playerPage() does not return a dead one.
QPointer<PlayerPage> &installed()
{
    static QPointer<PlayerPage> page;
    return page;
}

// Two items at the top of a menu, in this order.
void addMusicItems(QMenu *menu, const char *play, const char *stop, PlayerPage *page)
{
    // Both items are inserted before the old first one, so a menu starting with "Open" then reads
    // "Music", "Stop the music", "Open". In an empty menu the null makes insertAction append,
    // which gives the same order.
    QAction *first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    auto *music = new QAction(QStringLiteral("Music"), menu);
    music->setObjectName(QLatin1String(play));
    auto *stopMusic = new QAction(QStringLiteral("Stop the music"), menu);
    stopMusic->setObjectName(QLatin1String(stop));
    menu->insertAction(first, music);
    menu->insertAction(first, stopMusic);
    QObject::connect(music, &QAction::triggered, page, &PlayerPage::Button132Click);
    QObject::connect(stopMusic, &QAction::triggered, page, &PlayerPage::StopMusicClick);
}

}  // namespace

void InstallPlayer(TmainFrm &frame)
{
    auto *page = new PlayerPage(frame, frame.page(QStringLiteral("Panel15")));
    installed() = page;
    frame.setPageOpener(QStringLiteral("Panel15"), [page] { page->Image25Click(); });
    AddLaunchEntry(frame, QStringLiteral("leftPanel4"), "Image25", "Label61", QStringLiteral("MP3 Player"),
                   frame.style()->standardIcon(QStyle::SP_MediaPlay), [page] { page->Image25Click(); });
    addMusicItems(frame.pmPopIcon, "N_Music", "N_StopMusic", page);
    addMusicItems(frame.fileMenu, "N_FileMusic", "N_FileStopMusic", page);
    frame.addCreateStep(TmainFrm::CreateStep::ResetDeskValues, [page] { page->LyricLines.clear(); });
    frame.addCreateStep(TmainFrm::CreateStep::BuildPlaylist, [page] { page->BuildPlayList(); });
}

// Makes the widgets before returning the page, so callers can use them at once. Null means no page
// is installed or it is already deleted.
PlayerPage *playerPage()
{
    PlayerPage *page = installed().data();
    if (page)
        page->make();
    return page;
}
