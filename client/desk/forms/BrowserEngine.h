#pragma once
// What the browser page asks of the web engine module: browsers made when the page wants one,
// whose pages tell the page when they want a new window, change their title or close.

#include <QtPlugin>

class QString;
class QWidget;

namespace desk_ui {

class WebBrowser;

class BrowserEvents {
public:
    virtual ~BrowserEvents() = default;
    // A page of `sender` opens a new window (`menuBar` false: a pop-up a script opened with its
    // own features); the browser that shows it, or null when it does not open at all.
    virtual WebBrowser *WebNewWindow2(WebBrowser *sender, bool menuBar) = 0;
    virtual void WebTitleChange(WebBrowser *sender, const QString &title) = 0;
    // A page asked to close its own window; told after the signal has returned.
    virtual void WebCloseRequest(WebBrowser *sender) = 0;
};

class BrowserEngine {
public:
    virtual ~BrowserEngine() = default;
    // A hidden browser on the page's one profile, its events going to `events`.
    virtual WebBrowser *newBrowser(bool menuBar, QWidget *parent, BrowserEvents *events) = 0;
};

}  // namespace desk_ui

#define BrowserEngine_iid "org.quorvel.tavrel.BrowserEngine/1"
Q_DECLARE_INTERFACE(desk_ui::BrowserEngine, BrowserEngine_iid)
