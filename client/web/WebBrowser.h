#pragma once
// One browser of the browser page: a web view with the properties the page asks of it. It lives
// in the web engine module; the page reaches its commands through virtual calls, so that velbo
// itself never links the engine.

#include <QWebEngineView>

class QWebEngineProfile;

namespace desk_ui {

class WebBrowser : public QWebEngineView {
    Q_OBJECT
public:
    WebBrowser(QWebEngineProfile *profile, bool menuBar, QWidget *parent);

    // The address of the page shown, empty before the first navigation.
    virtual QString LocationURL() const;
    // False for a window a script opened without a menu bar.
    bool MenuBar() const { return menuBar_; }

    virtual void Navigate(const QUrl &url);
    virtual void GoBack();
    virtual void GoForward();
    virtual void Refresh();
    // The page with everything it shows, as "Save As" does.
    virtual void SaveAs(const QString &fileName);

private:
    bool menuBar_ = true;
};

}  // namespace desk_ui
