/*
 * Joins the resource commands, the search and the downloads to the database connection, the status
 * line and the library page. The engines exist from the installation on and report through
 * callbacks, which append hits to netDocQuery, requery the documents or refresh the task tab. The
 * tabs come later, from a page maker registered for Panel12, so the functions that return a tab
 * make that page first. A static QPointer to the component object serves the callbacks and the
 * closing step and turns null when the window destroys the object.
 */
#include "client/exchange/forms/InstallSharedResources.h"

#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/TDataM.h"
#include "client/core/forms/PageMaker.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/PeerDispatch.h"
#include "client/exchange/ResourceDownload.h"
#include "client/exchange/ResourceSearch.h"
#include "client/exchange/SharedResources.h"
#include "client/exchange/forms/ResourceTabs.h"

#include <QPointer>

#include <memory>

namespace {

constexpr int WorkerWaitMs = 5000;
const QString LibraryPanel = QStringLiteral("Panel12");

std::function<void()> &showDownloads()
{
    static std::function<void()> show;
    return show;
}

class SharedResourceComponents;
// Declared ahead of the class because the refresh callback in its constructor needs it.
QPointer<SharedResourceComponents> &installed();

class SharedResourceComponents : public QObject {
public:
    SharedResourceComponents(TmainFrm &frame, const SharedResourceOptions &options) : QObject(&frame), frame_(frame)
    {
        // The callbacks keep a guarded pointer, so a status text that comes after the window's end
        // is dropped.
        QPointer<TmainFrm> window(&frame);
        auto status = [window](const QString &text) {
            if (window)
                window->SetStatusText(text);
        };
        owner.connection = &DataM->ADOConnection1;
        owner.status = status;

        const quint16 port = options.commandPort;
        ResourceSearchOptions s;
        s.connection = &DataM->ADOConnection1;
        // The peer's name or address is ignored: every colleague is reached on the one configured
        // port.
        s.portFor = [port](const QString &) { return port; };
        s.status = status;
        s.cleared = [] {
            if (DataM)
                DataM->netDocQuery.Open();
        };
        s.addHit = [](const NetDocHit &hit) {
            // AddSearchHit: appended through the grid's own dataset; a hit that fails is lost.
            if (!DataM)
                return;
            auto &q = DataM->netDocQuery;
            // A hit can come while the query is closed, and appending needs it open.
            if (!q.Active())
                q.Open();
            q.Append();
            q.setValue(QStringLiteral("title"), hit.title);
            q.setValue(QStringLiteral("length"), hit.length);
            q.setValue(QStringLiteral("kind"), hit.kind);
            q.setValue(QStringLiteral("Author"), hit.Author);
            q.setValue(QStringLiteral("downcount"), hit.downcount);
            q.setValue(QStringLiteral("ip"), hit.ip);
            // Cancel discards the row that could not be posted, so the next hit starts from a
            // fresh Append.
            if (!q.Post())
                q.Cancel();
        };
        s.finished = [] {
            // Only a query that is already open is read again; the end of a search does not open
            // one.
            if (DataM && DataM->netDocQuery.Active())
                DataM->netDocQuery.Requery();
        };
        search = std::make_unique<ResourceSearch>(s);

        ResourceDownloadOptions d;
        d.connection = &DataM->ADOConnection1;
        d.portFor = [port](const QString &) { return port; };
        d.saveFolder = [] { return CurrentIdentity()->savePath; };
        d.status = status;
        d.refresh = [] {
            // installed() is set after this constructor returns and tasks is filled by makeTabs,
            // so a refresh before either of them does nothing.
            if (installed() && installed()->tasks)
                installed()->tasks->refresh();
        };
        d.libraryChanged = [] {
            if (DataM && DataM->docQuery.Active())
                DataM->docQuery.Requery();
        };
        downloads = std::make_unique<ResourceDownloads>(d);

        // The tabs are made with the library page; until then a refresh finds no tab to refresh.
        addPageMakerOf(frame, LibraryPanel, this, &SharedResourceComponents::makeTabs);
    }

    void makeTabs()
    {
        QWidget *panel = frame_.page(LibraryPanel);
        // The task tab comes first because the search tab takes a reference to it.
        tasks = new DownloadTaskTab(*downloads, panel);
        searchTab = new ResourceSearchTab(
            *search, *downloads, *tasks,
            [] {
                // Looked up at the moment of use, so SetShowDownloads may be called after the tabs
                // were made; with nothing set the page stays as it is.
                if (showDownloads())
                    showDownloads()();
            },
            panel);
    }

    // The library page made, and with it the tabs.
    void makePage() { frame_.makePage(LibraryPanel); }

    // The search tab refers to the task tab and to both engines, so it goes first. Both tabs go
    // before the engines, which are destroyed as members after this body. A tab that its panel has
    // already deleted is null here.
    ~SharedResourceComponents() override
    {
        delete searchTab.data();
        delete tasks.data();
    }

    ResourceOwner owner;
    std::unique_ptr<ResourceSearch> search;
    std::unique_ptr<ResourceDownloads> downloads;
    QPointer<DownloadTaskTab> tasks;
    QPointer<ResourceSearchTab> searchTab;

private:
    TmainFrm &frame_;
};

QPointer<SharedResourceComponents> &installed()
{
    static QPointer<SharedResourceComponents> components;
    return components;
}

}  // namespace

void InstallSharedResources(TmainFrm &frame, SharedResourceOptions options)
{
    auto *c = new SharedResourceComponents(frame, options);
    installed() = c;
    RegisterResourceCommands(c->owner);
    QObject::connect(c, &QObject::destroyed, [] { UnregisterResourceCommands(); });
    lifecycle::onClose(lifecycle::ClosePhase::StopNetwork, [] {
        if (!installed())
            return;
        // The two waits run one after the other with a limit each, so together they may hold up
        // the closing for 10000 ms.
        installed()->search->waitForEnd(WorkerWaitMs);
        installed()->downloads->waitForWorkers(WorkerWaitMs);
    });
}

ResourceSearchTab *resourceSearchTab()
{
    if (!installed())
        return nullptr;
    // searchTab is null until makeTabs has run, so the page has to be made before the pointer is
    // read.
    installed()->makePage();
    return installed()->searchTab.data();
}

DownloadTaskTab *downloadTaskTab()
{
    if (!installed())
        return nullptr;
    installed()->makePage();
    return installed()->tasks.data();
}

void SetShowDownloads(std::function<void()> show)
{
    showDownloads() = std::move(show);
}
