/*
 * Puts the library page into Panel12 and joins the shared-resource tabs to it. The page object is
 * made at once, but its tabs are added by a page maker that runs when the widgets are made. Code
 * that needs those tabs therefore calls make() first, as the downloads callback and libraryPage()
 * do.
 */
#include "client/desk/forms/InstallLibrary.h"

#include "client/core/forms/TmainFrm.h"
#include "client/desk/forms/LibraryPage.h"
#include "client/exchange/forms/InstallSharedResources.h"
#include "client/exchange/forms/LaunchEntry.h"
#include "client/exchange/forms/ResourceTabs.h"

#include <QPointer>
#include <QStyle>
#include <QTabWidget>

namespace {

// The QPointer becomes null when the page is deleted, which is how libraryPage() can tell that the
// window is gone.
QPointer<LibraryPage> &installed()
{
    static QPointer<LibraryPage> page;
    return page;
}

}  // namespace

void InstallLibrary(TmainFrm &frame)
{
    const QString panel = QStringLiteral("Panel12");
    auto *page = new LibraryPage(frame, frame.page(panel));
    installed() = page;
    // The shared-resource tabs join the library's when the page is made, after their own maker.
    frame.addPageMaker(panel, [page = QPointer<LibraryPage>(page)] {
        if (!page)
            return;
        // The two tabs are independent: without a search tab the download tab is still added.
        if (ResourceSearchTab *search = resourceSearchTab())
            page->PageControl2->addTab(search, QStringLiteral("Network Resources"));
        DownloadTaskTab *tasks = downloadTaskTab();
        if (!tasks)
            return;
        page->PageControl2->addTab(tasks, QStringLiteral("Download Task"));
        tasks->openFile = OpenLibraryFile;
        // Refreshes the download list whenever its tab comes to the front. Comparing widgets
        // instead of the index keeps this right if tabs are added or moved.
        QObject::connect(page->PageControl2, &QTabWidget::currentChanged, tasks, [tabs = page->PageControl2, tasks](int) {
            if (tabs->currentWidget() == tasks)
                tasks->refresh();
        });
    });
    SetShowDownloads([page] {
        // Without this the download tab might not have been added yet, and there would be nothing
        // to switch to.
        page->make();
        if (DownloadTaskTab *tasks = downloadTaskTab())
            page->PageControl2->setCurrentWidget(tasks);
    });
    frame.setPageOpener(panel, [page] { page->Image24Click(); });
    AddLaunchEntry(frame, QStringLiteral("leftPanel3"), "Image24", "Label59", QStringLiteral("Library resources"),
                   frame.style()->standardIcon(QStyle::SP_DirHomeIcon), [page] { page->Image24Click(); });
    frame.addCreateStep(TmainFrm::CreateStep::LibraryCategory,
                        [page] { page->LibraryCategory = QStringLiteral("Music"); });
    frame.addCreateStep(TmainFrm::CreateStep::ExpandLibraryTree, [page] { page->ExpandTree(); });
}

LibraryPage *libraryPage()
{
    if (LibraryPage *page = installed().data()) {
        page->make();
        return page;
    }
    return nullptr;
}
