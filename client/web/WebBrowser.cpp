#include "client/web/WebBrowser.h"

#include "client/web/WebModule.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <QQuickWindow>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace desk_ui {

namespace {

// One profile for every browser of the page, made once and kept for the whole run (a page must
// not outlive its profile). Nothing is written to disk: no cache, no stored cookies.
QWebEngineProfile *browserProfile()
{
    static QWebEngineProfile *profile = [] {
        auto *p = new QWebEngineProfile;
        QWebEngineSettings *s = p->settings();
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        // A page opened from the library may have come from a colleague or a mail: it may not
        // read other local files.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setDefaultTextEncoding(QStringLiteral("GBK"));
        // "Save" asks for the file before the engine saves; the save request is then accepted.
        QObject::connect(p, &QWebEngineProfile::downloadRequested, p, [](QWebEngineDownloadRequest *download) {
            if (download->isSavePageDownload())
                download->accept();
        });
        return p;
    }();
    return profile;
}

}  // namespace

WebBrowser::WebBrowser(QWebEngineProfile *profile, bool menuBar, QWidget *parent)
    : QWebEngineView(parent), menuBar_(menuBar)
{
    setObjectName(QStringLiteral("WebBrowser"));
    setAccessibleName(QStringLiteral("WebBrowser"));
    // The engine shows no script error dialogs, so the browser is always silent.
    setPage(new QWebEnginePage(profile, this));
}

QString WebBrowser::LocationURL() const
{
    const QUrl location = url();
    return location.isEmpty() ? QString() : location.toString();
}

void WebBrowser::Navigate(const QUrl &url)
{
    setUrl(url);
}

void WebBrowser::GoBack()
{
    back();
}

void WebBrowser::GoForward()
{
    forward();
}

void WebBrowser::Refresh()
{
    reload();
}

void WebBrowser::SaveAs(const QString &fileName)
{
    page()->save(fileName, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
}

}  // namespace desk_ui

using desk_ui::WebBrowser;

QT_BEGIN_NAMESPACE
// Qt's own hooks for the context every OpenGL context of the program shares with; the engine
// renders in threads of its own through it.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

WebModule::WebModule()
{
    // Linked into a program, the engine sets these up before the application object exists;
    // loaded later, the module does it before its first view: contexts shared between threads,
    // the OpenGL scene graph and the shared context itself.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi);
    if (!qt_gl_global_share_context()) {
        auto *shared = new QOpenGLContext(qApp);
        shared->create();
        qt_gl_set_global_share_context(shared);
    }
}

WebBrowser *WebModule::newBrowser(bool menuBar, QWidget *parent, desk_ui::BrowserEvents *events)
{
    auto *browser = new WebBrowser(desk_ui::browserProfile(), menuBar, parent);
    browser->hide();
    // The engine tells a link with a new-window target (a tab) and a window the user asks for
    // (shift-click: a window with all its bars) from a window a script opens with its own
    // features ("menubar=no", a size: a dialog); only the last is a pop-up without a menu bar.
    connect(browser->page(), &QWebEnginePage::newWindowRequested, browser,
            [events, browser](QWebEngineNewWindowRequest &request) {
                const bool menuBar = request.destination() != QWebEngineNewWindowRequest::InNewDialog;
                if (WebBrowser *target = events->WebNewWindow2(browser, menuBar))
                    request.openIn(target->page());
            });
    connect(browser, &QWebEngineView::titleChanged, browser,
            [events, browser](const QString &title) { events->WebTitleChange(browser, title); });
    // Queued: the browser may be freed, which must not happen inside its own page's signal.
    connect(
        browser->page(), &QWebEnginePage::windowCloseRequested, browser,
        [events, alive = QPointer<WebBrowser>(browser)] {
            if (alive)
                events->WebCloseRequest(alive);
        },
        Qt::QueuedConnection);
    return browser;
}
