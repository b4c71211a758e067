#include "client/desk/forms/InstallLibrary.h"

#include "client/core/forms/Controls.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/forms/LibraryPage.h"
#include "client/exchange/forms/InstallSharedResources.h"
#include "client/exchange/forms/LaunchEntry.h"
#include "client/exchange/forms/ResourceTabs.h"

#include <QPointer>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

QPointer<LibraryPage> &installed()
{
    static QPointer<LibraryPage> page;
    return page;
}

}  // namespace

void InstallLibrary(TmainFrm &frame)
{
    QWidget *panel = frame.page(QStringLiteral("Panel12"));
    auto *page = new LibraryPage(frame, panel);
    installed() = page;
    fillPanel(panel, page);
    if (ResourceSearchTab *search = resourceSearchTab())
        page->PageControl2->addTab(search, QStringLiteral("Network Resources"));
    if (DownloadTaskTab *tasks = downloadTaskTab()) {
        page->PageControl2->addTab(tasks, QStringLiteral("Download Task"));
        tasks->openFile = OpenLibraryFile;
        SetShowDownloads([page, tasks] {
            page->PageControl2->setCurrentWidget(tasks);
        });
    }
    QObject::connect(page->PageControl2, &QTabWidget::currentChanged, page, [page](int) {
        if (auto *tasks = downloadTaskTab(); tasks && page->PageControl2->currentWidget() == tasks)
            tasks->refresh();
    });
    frame.setPageOpener(QStringLiteral("Panel12"), [page] { page->Image24Click(); });
    AddLaunchEntry(frame, QStringLiteral("leftPanel3"), "Image24", "Label59", QStringLiteral("Library resources"),
                   frame.style()->standardIcon(QStyle::SP_DirHomeIcon), [page] { page->Image24Click(); });
    frame.addCreateStep(TmainFrm::CreateStep::LibraryCategory, [page] { page->LibraryCategory = QStringLiteral("Music"); });
    frame.addCreateStep(TmainFrm::CreateStep::ExpandLibraryTree, [page] { page->TreeView2->expandAll(); });
}

LibraryPage *libraryPage()
{
    return installed().data();
}
