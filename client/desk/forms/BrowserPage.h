#pragma once
// The page "Web browser" (Panel10): a small tabbed web browser on Qt WebEngine. Each tab of
// Page2 holds one browser; the first, "主页", holds `Web`, sent to the home page. Links that open
// a new window open a new tab; with CloseAD 1 a pop-up without a menu bar does not open at all.
//
// The web engine module is loaded and started only when the page is first shown or used, so that
// a start of velbo that never opens the page never loads it; the page's own widgets are made at
// its first showing too.

#include "client/desk/forms/BrowserEngine.h"
#include "client/web/WebBrowser.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTabWidget;
class TmainFrm;

namespace desk_ui {

// The tab caption for a page title: the title when it has at most 10 characters, else its first
// 8 followed by "..".
QString TitleCaption(const QString &title);

class BrowserPage : public QWidget, public BrowserEvents {
    Q_OBJECT
public:
    BrowserPage(TmainFrm &frame, QWidget *panel);
    ~BrowserPage() override;

    QLineEdit *edURL = nullptr;
    QPushButton *Button80 = nullptr;   // "Go"
    QPushButton *Button81 = nullptr;   // "<<"
    QPushButton *Button82 = nullptr;   // ">>"
    QPushButton *Button70 = nullptr;   // "Refresh"
    QPushButton *Button73 = nullptr;   // "Save"
    QPushButton *Button95 = nullptr;   // "Collection"
    QPushButton *Button96 = nullptr;   // "New Page"
    QPushButton *Button83 = nullptr;   // "Close"
    QPushButton *Button165 = nullptr;  // "Favorites"
    QPushButton *Button212 = nullptr;  // "Desktop"
    QTabWidget *Page2 = nullptr;
    // The first tab's browser; null before the engine starts and once its tab is closed.
    QPointer<WebBrowser> Web;

    int PreviousTabIndex = 0;
    bool ClosingTab = false;
    // The browser of the active tab, or of a tab; null when there is none.
    WebBrowser *currentBrowser() const;
    WebBrowser *browserOf(int tabIndex) const;

    // The home page `Web` goes to once the engine starts.
    void setHomePage(const QString &address);

    // Entries from elsewhere.
    void Image15Click();  // "Web browser": shows the page
    void Image13Click();  // "E-map": `Web` goes to ConfigMapURL, the page shows
    void Image21Click();  // "Manual": `Web` goes to the manual, the page shows
    static QString ManualAddress();
    // The current tab goes to `url` and the page shows.
    void OpenInCurrentTab(const QUrl &url);

    void Button80Click();   // "Go"
    void Button81Click();   // "<<"
    void Button82Click();   // ">>"
    void Button70Click();   // "Refresh"
    void Button73Click();   // "Save"
    void Button95Click();   // "Collection"
    void Button96Click();   // "New Page"
    void Button83Click();   // "Close"
    void Button165Click();  // "Favorites"
    void Button212Click();  // "Desktop"

    // The browsers' events.
    WebBrowser *WebNewWindow2(WebBrowser *sender, bool menuBar) override;
    // The first navigation of a browser that has no tab yet: false when it is discarded.
    bool WebBeforeNavigate2(WebBrowser *browser);
    void WebTitleChange(WebBrowser *sender, const QString &title) override;
    void WebCloseRequest(WebBrowser *sender) override;
    void Page2Change(int index);

    // Makes the page's widgets now, when they are not made yet.
    void make() const;
    // The engine, loaded and started on first use (the widgets first).
    void start();
    bool started() const { return engine_ != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    WebBrowser *newBrowser(bool menuBar);
    int addTab(WebBrowser *browser);
    int tabOf(const WebBrowser *browser) const;
    void removeTab(int index);
    void navigate(WebBrowser *browser, const QString &address);
    void showUrlOf(WebBrowser *browser);
    WebBrowser *mapBrowser();

    TmainFrm &frame_;
    BrowserEngine *engine_ = nullptr;
    QString homePage_;
    int activeIndex_ = 0;
};

// The installed browser page; null before InstallWebPages.
BrowserPage *browserPage();
void setBrowserPage(BrowserPage *page);

// A link from elsewhere (the links page): into the address field, "Go", and the page shows.
void OpenLinkInBrowserPage(const QString &address);
// A file of the library: .htm, .html and .txt open in the current tab. False for other files
// and when there is no browser page.
bool OpenFileInBrowserPage(const QString &path);

}  // namespace desk_ui
