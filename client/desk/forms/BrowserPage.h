#pragma once
// The page "Web browser" (Panel10): a small tabbed web browser on Qt WebEngine. Each tab of
// Page2 holds one browser; the first, "主页", holds `Web`, sent to the home page. Links that open
// a new window open a new tab; with CloseAD 1 a pop-up without a menu bar does not open at all.
//
// The web engine starts only when the page is first shown or used, so that a start of velbo
// that never opens the page never starts it.

#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class TmainFrm;

namespace desk_ui {

// The tab caption for a page title: the title when it has at most 10 characters, else its first
// 8 followed by "..".
QString TitleCaption(const QString &title);

// Which new windows count as "a pop-up window without a menu bar". The engine tells a link with
// a new-window target (a tab) and a window the user asks for (shift-click: a window with all its
// bars) from a window a script opens with its own features ("menubar=no", a size: a dialog);
// only the last is the pop-up that CloseAD blocks.
bool OpensWithoutMenuBar(QWebEnginePage::WebWindowType type);

// One browser of the page: a web view with the properties the page asks of it.
class WebBrowser : public QWebEngineView {
    Q_OBJECT
public:
    WebBrowser(QWebEngineProfile *profile, bool menuBar, QWidget *parent);

    // The address of the page shown, empty before the first navigation.
    QString LocationURL() const;
    // False for a window a script opened without a menu bar.
    bool MenuBar() const { return menuBar_; }

private:
    bool menuBar_ = true;
};

class BrowserPage : public QWidget {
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
    void WebNewWindow2(WebBrowser *sender, QWebEngineNewWindowRequest &request);
    // The first navigation of a browser that has no tab yet: false when it is discarded.
    bool WebBeforeNavigate2(WebBrowser *browser);
    void WebTitleChange(WebBrowser *sender, const QString &title);
    // A page asked to close its own window.
    void WebCloseRequest(WebBrowser *sender);
    void Page2Change(int index);

    // The engine, started on first use.
    void start();
    bool started() const { return profile_ != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    WebBrowser *newBrowser(bool menuBar);
    int addTab(WebBrowser *browser);
    int tabOf(const WebBrowser *browser) const;
    void removeTab(int index);
    void navigate(WebBrowser *browser, const QString &address);
    void showUrlOf(WebBrowser *browser);
    WebBrowser *mapBrowser();

    TmainFrm &frame_;
    QWebEngineProfile *profile_ = nullptr;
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
