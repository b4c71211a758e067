#pragma once
// The web engine module (lib/libvelbo_web.so in the program folder): everything of velbo that
// runs on Qt WebEngine. velbo loads it when a page first needs a web view, so that a session that
// never opens the browser page or a mail never maps the engine.

#include "client/desk/forms/BrowserEngine.h"
#include "client/mail/forms/MailViewEngine.h"

#include <QObject>

class WebModule : public QObject, public desk_ui::BrowserEngine, public MailViewEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BrowserEngine_iid)
    Q_INTERFACES(desk_ui::BrowserEngine MailViewEngine)
public:
    WebModule();

    desk_ui::WebBrowser *newBrowser(bool menuBar, QWidget *parent, desk_ui::BrowserEvents *events) override;
    QWebEngineView *newMailView(QWidget *parent, const QString &previewFile,
                                std::function<void(const QUrl &)> openLink) override;
    void load(QWebEngineView *view, const QUrl &url) override;
    void printPreview(QWebEngineView *view, QWidget *parent) override;
};
