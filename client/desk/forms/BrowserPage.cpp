/*
 * Runs the tabbed web page: it passes addresses and commands to the browser in view and takes the
 * browsers' events back. It comes up in two stages: build makes the toolbar and the tab control,
 * then start fetches the engine and puts the first browser into the waiting home tab. A browser
 * belongs to a tab only by sitting inside its sheet, and is looked up there by object name.
 * activeIndex_ and PreviousTabIndex follow the tab changes, so that closing a tab can go back to
 * the one seen before; code that blocks Page2's signals has to keep activeIndex_ right itself.
 */
#include "client/desk/forms/BrowserPage.h"

#include "client/core/Globals.h"
#include "client/core/WebEngineModule.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/PageMaker.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/forms/LinksPage.h"
#include "platform/ui/FileDialog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

#ifndef TAV_MANUAL_URL
// Only a fallback: a build that defines the macro itself keeps its own address.
#define TAV_MANUAL_URL "http://www.example.com/quorvel/manual/"
#endif

namespace desk_ui {

namespace {

QPointer<BrowserPage> &installedBrowser()
{
    // The QPointer turns null when the page is destroyed, so browserPage() then returns null and
    // the free functions below do nothing.
    static QPointer<BrowserPage> page;
    return page;
}

const QString NewPageCaption = QStringLiteral("New Page");

QString captionFor(const WebBrowser *browser)
{
    const QString location = browser->LocationURL().trimmed();
    return location.isEmpty() ? NewPageCaption : location;
}

// The object name of every browser. The page finds its browsers by it: their own type's meta
// object is the module's.
const QString BrowserName = QStringLiteral("WebBrowser");

// Runs a command on the current browser; every command ignores a tab without one.
template <class Command>
void onCurrent(const BrowserPage *page, Command command)
{
    if (WebBrowser *browser = page->currentBrowser())
        command(browser);
}

}  // namespace

QString TitleCaption(const QString &title)
{
    // Captions stay within ten characters: a title of up to ten is kept whole, a longer one
    // becomes its first eight and two dots. "Daily weather", with 13, becomes "Daily we..".
    if (title.size() <= 10)
        return title;
    return title.left(8) + QStringLiteral("..");
}

// BrowserPage ---------------------------------------------------------------------------------

BrowserPage::BrowserPage(TmainFrm &frame, QWidget *panel) : QWidget(panel), frame_(frame)
{
    setObjectName(QStringLiteral("Panel10Page"));
    addPageMakerOf(frame_, panel->objectName(), this, &BrowserPage::build);
}

void BrowserPage::make() const
{
    // Page2 doubles as the mark that build has run, so repeated calls cost nothing. Anything that
    // uses edURL, Page2 or a button has to come after this.
    if (!Page2)
        frame_.makePage(parentWidget());
}

void BrowserPage::build()
{
    auto *hostLayout = new QVBoxLayout(parentWidget());
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    auto *toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("Panel11"));
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(0, 0, 0, 0);
    auto *urlLabel = new QLabel(QStringLiteral("URL"), toolbar);
    edURL = namedControl<QLineEdit>(toolbar, "edURL");
    urlLabel->setBuddy(edURL);
    // Return in the address field is caught in eventFilter.
    edURL->installEventFilter(this);
    row->addWidget(urlLabel);
    row->addWidget(edURL, 1);
    struct Command {
        QPushButton **button;
        const char *name, *caption;
        void (BrowserPage::*click)();
    };
    const Command commands[] = {
        {&Button80, "Button80", "Go", &BrowserPage::Button80Click},
        {&Button81, "Button81", "<<", &BrowserPage::Button81Click},
        {&Button82, "Button82", ">>", &BrowserPage::Button82Click},
        {&Button70, "Button70", "Refresh", &BrowserPage::Button70Click},
        {&Button73, "Button73", "Save", &BrowserPage::Button73Click},
        {&Button95, "Button95", "Collection", &BrowserPage::Button95Click},
        {&Button96, "Button96", "New Page", &BrowserPage::Button96Click},
        {&Button83, "Button83", "Close", &BrowserPage::Button83Click},
        {&Button165, "Button165", "Favorites", &BrowserPage::Button165Click},
        {&Button212, "Button212", "Desktop", &BrowserPage::Button212Click},
    };
    for (const Command &c : commands) {
        *c.button = namedButton(toolbar, c.name, QLatin1String(c.caption));
        connect(*c.button, &QPushButton::clicked, this, c.click);
        row->addWidget(*c.button);
    }
    column->addWidget(toolbar);

    Page2 = namedControl<QTabWidget>(this, "Page2");
    Page2->setDocumentMode(true);
    // The first tab waits for its browser until the engine starts.
    auto *home = new QWidget(Page2);
    // The layout is empty for now; start adds the first browser to it through Page2->widget(0).
    new QVBoxLayout(home);
    home->layout()->setContentsMargins(0, 0, 0, 0);
    Page2->addTab(home, QStringLiteral("主页"));
    // Connected after the first tab is in, so the currentChanged signal of that insertion does not
    // reach Page2Change.
    connect(Page2, &QTabWidget::currentChanged, this, &BrowserPage::Page2Change);
    column->addWidget(Page2, 1);
}

BrowserPage::~BrowserPage()
{
    // The pages go before the page control that holds them.
    for (QWidget *browser : findChildren<QWidget *>(BrowserName))
        delete browser;
}

void BrowserPage::start()
{
    // Further calls are harmless once the engine is there. If it could not be had, engine_ stays
    // null and the next call tries again.
    if (engine_)
        return;
    make();
    engine_ = WebEngine<BrowserEngine>();
    if (!engine_)
        return;
    WebBrowser *browser = newBrowser(true);
    Web = browser;
    Page2->widget(0)->layout()->addWidget(browser);
    browser->show();
    // An address given to setHomePage before the engine started was only stored; it is loaded
    // here.
    if (!homePage_.isEmpty())
        navigate(browser, homePage_);
}

void BrowserPage::setHomePage(const QString &address)
{
    homePage_ = address;
    // Without the first browser, either not yet made or closed with its tab, the address is only
    // kept.
    if (Web)
        navigate(Web, address);
}

WebBrowser *BrowserPage::newBrowser(bool menuBar)
{
    return engine_->newBrowser(menuBar, this, this);
}

int BrowserPage::addTab(WebBrowser *browser)
{
    auto *sheet = new QWidget(Page2);
    auto *fill = new QVBoxLayout(sheet);
    fill->setContentsMargins(0, 0, 0, 0);
    browser->setParent(sheet);
    fill->addWidget(browser);
    // A widget given a new parent is hidden, so it has to be shown explicitly.
    browser->show();
    const int index = Page2->addTab(sheet, captionFor(browser));
    // Unless the tab is already current, this runs Page2Change, which records the tab left behind
    // and shows the new browser's address.
    Page2->setCurrentIndex(index);
    return index;
}

WebBrowser *BrowserPage::browserOf(int tabIndex) const
{
    QWidget *sheet = Page2 ? Page2->widget(tabIndex) : nullptr;
    // The object name is the only evidence for this cast, so no other widget inside a sheet may
    // carry BrowserName.
    return sheet ? static_cast<WebBrowser *>(sheet->findChild<QWidget *>(BrowserName)) : nullptr;
}

WebBrowser *BrowserPage::currentBrowser() const
{
    return Page2 ? browserOf(Page2->currentIndex()) : nullptr;
}

// Returns -1 for a browser that sits in no tab, or while there is no tab control.
// WebBeforeNavigate2 recognises a new browser by that.
int BrowserPage::tabOf(const WebBrowser *browser) const
{
    for (int i = 0; Page2 && i < Page2->count(); ++i) {
        if (Page2->widget(i)->isAncestorOf(browser))
            return i;
    }
    return -1;
}

void BrowserPage::navigate(WebBrowser *browser, const QString &address)
{
    // fromUserInput completes what people type; a bare host name, for instance, gets the http
    // scheme. A null browser or an unusable address is ignored here, so callers may pass on
    // whatever they found.
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (browser && url.isValid())
        browser->Navigate(url);
}

void BrowserPage::showUrlOf(WebBrowser *browser)
{
    edURL->setText(browser ? browser->LocationURL() : QString());
}

void BrowserPage::showEvent(QShowEvent *event)
{
    start();
    QWidget::showEvent(event);
}

bool BrowserPage::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release of the key and takes both the main Return key and the keypad's Enter.
    if (watched == edURL && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button80Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Entries -------------------------------------------------------------------------------------

void BrowserPage::Image15Click()
{
    start();
    frame_.ShowPage(parentWidget());
}

WebBrowser *BrowserPage::mapBrowser()
{
    start();
    // Once the first tab is closed the entries use the browser in view.
    return Web ? Web.data() : currentBrowser();
}

void BrowserPage::Image13Click()
{
    navigate(mapBrowser(), ConfigMapURL);
    Image15Click();
}

QString BrowserPage::ManualAddress()
{
    return QStringLiteral(TAV_MANUAL_URL);
}

void BrowserPage::Image21Click()
{
    navigate(mapBrowser(), ManualAddress());
    Image15Click();
}

void BrowserPage::OpenInCurrentTab(const QUrl &url)
{
    start();
    onCurrent(this, [&url](WebBrowser *b) { b->Navigate(url); });
    Image15Click();
}

// Commands ------------------------------------------------------------------------------------

void BrowserPage::Button80Click()
{
    make();
    // Checked before start, so an empty address does not load the engine.
    if (edURL->text().isEmpty())
        return;
    start();
    navigate(currentBrowser(), edURL->text());
}

void BrowserPage::Button81Click()
{
    onCurrent(this, [](WebBrowser *b) { b->GoBack(); });
}

void BrowserPage::Button82Click()
{
    onCurrent(this, [](WebBrowser *b) { b->GoForward(); });
}

void BrowserPage::Button70Click()
{
    onCurrent(this, [](WebBrowser *b) { b->Refresh(); });
}

void BrowserPage::Button73Click()
{
    onCurrent(this, [this](WebBrowser *b) {
        const QString file = ui::getSaveFileName(this, QStringLiteral("Save As"), QString(),
                                                 QStringLiteral("Web page (*.htm *.html)"));
        // An empty name means the dialog was cancelled.
        if (!file.isEmpty())
            b->SaveAs(file);
    });
}

void BrowserPage::Button95Click()
{
    std::unique_ptr<TfrmFavor> favor(new TfrmFavor(&frame_));
    if (WebBrowser *b = currentBrowser())
        favor->Edit2->setText(b->LocationURL());
    favor->exec();
}

void BrowserPage::Button96Click()
{
    start();
    if (!engine_)
        return;
    addTab(newBrowser(true));
    // Comes after addTab, whose tab change writes the new browser's address into the field.
    edURL->clear();
}

void BrowserPage::removeTab(int index)
{
    QWidget *sheet = Page2->widget(index);
    if (WebBrowser *browser = browserOf(index))
        delete browser;
    // Deleting the sheet also takes its tab out of Page2, and the tabs behind it move down by one.
    delete sheet;
}

void BrowserPage::Button83Click()
{
    make();
    const int closed = Page2->currentIndex();
    // The last tab cannot be closed, so Page2 keeps at least one.
    if (Page2->count() <= 1 || closed < 0)
        return;
    Button83->setEnabled(false);
    // Tells WebNewWindow2 that a window asked for while the page is being deleted must not become
    // a tab.
    ClosingTab = true;
    {
        // While the tab goes, Page2 picks a new current one by itself. With its signals blocked,
        // Page2Change does not take that for a visit and overwrite PreviousTabIndex.
        const QSignalBlocker quiet(Page2);
        removeTab(closed);
    }
    ClosingTab = false;
    // Goes back to the tab seen before, counted after the removal. Closing tab 1 with tab 3 as the
    // previous one gives 2; closing 3 with 1 before it leaves 1. A result outside the remaining
    // tabs, such as -1, becomes the last tab.
    int next = PreviousTabIndex;
    if (next >= closed)
        --next;
    if (next < 0 || next >= Page2->count())
        next = Page2->count() - 1;
    {
        const QSignalBlocker quiet(Page2);
        Page2->setCurrentIndex(next);
    }
    // The change was made with signals blocked, so Page2Change did not run; the index and the
    // address field are updated by hand.
    activeIndex_ = next;
    Button83->setEnabled(true);
    showUrlOf(currentBrowser());
}

void BrowserPage::Button165Click()
{
    if (LinksPage *links = linksPage())
        links->Image14Click();
}

void BrowserPage::Button212Click()
{
    frame_.ShowPage(frame_.page(QStringLiteral("Panel1")));
}

// Events --------------------------------------------------------------------------------------

void BrowserPage::Page2Change(int index)
{
    // The old index has to be saved before it is overwritten: going from tab 0 to tab 2 leaves 0
    // as previous and 2 as active.
    PreviousTabIndex = activeIndex_;
    activeIndex_ = index;
    showUrlOf(currentBrowser());
}

WebBrowser *BrowserPage::WebNewWindow2(WebBrowser *, bool menuBar)
{
    // Set while Button83Click deletes a page. Null means that no window opens, and the refusal
    // uses up the flag.
    if (ClosingTab) {
        ClosingTab = false;
        return nullptr;
    }
    WebBrowser *browser = newBrowser(menuBar);
    return WebBeforeNavigate2(browser) ? browser : nullptr;
}

bool BrowserPage::WebBeforeNavigate2(WebBrowser *browser)
{
    if (tabOf(browser) >= 0)
        return true;
    // Only a pop-up without a menu bar is blocked, and only when ConfigCloseAD is 1; other new
    // windows get a tab. deleteLater lets the calls now running finish before the browser goes.
    if (ConfigCloseAD == 1 && !browser->MenuBar()) {
        // Blocked before anything of it loads.
        browser->deleteLater();
        return false;
    }
    addTab(browser);
    return true;
}

void BrowserPage::WebTitleChange(WebBrowser *sender, const QString &title)
{
    const int index = tabOf(sender);
    if (index < 0)
        return;
    Page2->setTabText(index, TitleCaption(title));
    // A tab in the background changes its caption only; the address field belongs to the tab in
    // view.
    if (index == Page2->currentIndex())
        showUrlOf(sender);
}

void BrowserPage::WebCloseRequest(WebBrowser *sender)
{
    const int index = tabOf(sender);
    if (index < 0 || Page2->count() <= 1)
        return;
    // The tab in view takes the button's way, which also chooses the tab to go back to.
    if (index == Page2->currentIndex()) {
        Button83Click();
        return;
    }
    // A page in a tab behind closes its own tab; the tab in view stays.
    const bool before = index < Page2->currentIndex();
    {
        const QSignalBlocker quiet(Page2);
        removeTab(index);
    }
    // Removing a tab in front shifts the one in view: with tab 2 in view, closing tab 0 makes it
    // tab 1, and activeIndex_ must follow because the signal was blocked. Closing a tab behind it
    // changes nothing.
    if (before)
        activeIndex_ = Page2->currentIndex();
}

// Installed page ------------------------------------------------------------------------------

BrowserPage *browserPage()
{
    return installedBrowser().data();
}

void setBrowserPage(BrowserPage *page)
{
    installedBrowser() = page;
}

void OpenLinkInBrowserPage(const QString &address)
{
    BrowserPage *page = browserPage();
    if (!page)
        return;
    // Creates edURL, which the next line writes to. Button80Click then reads the address from that
    // field; if it is empty, the page is shown without navigating.
    page->make();
    page->edURL->setText(address);
    page->Button80Click();
    page->Image15Click();
}

bool OpenFileInBrowserPage(const QString &path)
{
    BrowserPage *page = browserPage();
    // Lower-cased first, so "Report.HTM" is accepted as well. False tells the caller that the file
    // was not opened here, either for its type or because no page is installed.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (!page || (suffix != QLatin1String("htm") && suffix != QLatin1String("html") && suffix != QLatin1String("txt")))
        return false;
    page->OpenInCurrentTab(QUrl::fromLocalFile(path));
    return true;
}

}  // namespace desk_ui
