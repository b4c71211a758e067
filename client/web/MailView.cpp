/*
 * Shows a mail's preview file in a web view that is cut off from the network and from other files.
 * Every view shares one profile, whose settings switch off scripts and automatic images and whose
 * interceptor checks each request. A clicked link never navigates the view but goes to the
 * caller's openLink function. The permitted file is held once, in that shared interceptor, so the
 * latest newMailView call sets it for all views. load and printPreview then work on a view made
 * this way.
 */
#include "client/web/WebModule.h"

#include <QEventLoop>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QUrl>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

// Only web addresses (http, https) leave a mail view.
void openWebLink(const std::function<void(const QUrl &)> &open, const QUrl &url)
{
    // QUrl returns the scheme in lower case, so a link written with "HTTPS" passes too. Other
    // schemes, such as mailto or file, are dropped without a message.
    const QString scheme = url.scheme();
    if (open && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        open(url);
}

// The view's page: the mail stays where it is; its links open elsewhere, also those with a
// new-window target.
class MailWebPage : public QWebEnginePage {
public:
    MailWebPage(QWebEngineProfile *profile, std::function<void(const QUrl &)> openLink, QObject *parent)
        : QWebEnginePage(profile, parent), openLink_(std::move(openLink))
    {
        // The request's openIn is not called, so no new window comes into being; only the address
        // is passed on.
        connect(this, &QWebEnginePage::newWindowRequested, this,
                [this](QWebEngineNewWindowRequest &request) { openWebLink(openLink_, request.requestedUrl()); });
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // A click is refused in every case, but only one in the main frame is handed on, so a link
        // inside an embedded frame does nothing. Other navigation, such as the load started by
        // setUrl, gets the base class's answer.
        if (type == NavigationTypeLinkClicked) {
            if (isMainFrame)
                openWebLink(openLink_, url);
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

private:
    std::function<void(const QUrl &)> openLink_;
};

// Lets through the preview file and nothing else: no remote address, no other local file.
class PreviewOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        // The path must equal previewFile exactly. "about" is needed for the blank page that load
        // goes through, and "data" addresses carry their content in themselves.
        const bool allowed = (url.isLocalFile() && url.toLocalFile() == previewFile)
                             || url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data");
        info.block(!allowed);
    }
    QString previewFile;
};

// Null until mailProfile has run for the first time, so it must be called before this pointer is
// used.
PreviewOnly *previewOnly = nullptr;

QWebEngineProfile *mailProfile()
{
    // One off-the-record profile for every mail view, made once and kept.
    static QWebEngineProfile *profile = [] {
        auto *p = new QWebEngineProfile;
        previewOnly = new PreviewOnly(p);
        p->setUrlRequestInterceptor(previewOnly);
        p->setHttpCacheType(QWebEngineProfile::NoCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QWebEngineSettings *s = p->settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::AutoLoadImages, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        // Used only for a page that does not name its own encoding.
        s->setDefaultTextEncoding(QStringLiteral("UTF-8"));
        return p;
    }();
    return profile;
}

}  // namespace

QWebEngineView *WebModule::newMailView(QWidget *parent, const QString &previewFile,
                                       std::function<void(const QUrl &)> openLink)
{
    QWebEngineProfile *profile = mailProfile();
    previewOnly->previewFile = previewFile;
    auto *view = new QWebEngineView(parent);
    // The page is a child of the view and goes with it, while the profile stays, as a page must
    // not outlive its profile.
    view->setPage(new MailWebPage(profile, std::move(openLink), view));
    view->setContextMenuPolicy(Qt::NoContextMenu);
    return view;
}

void WebModule::load(QWebEngineView *view, const QUrl &url)
{
    // The same address again would not load a rewritten file.
    view->setUrl(QUrl(QStringLiteral("about:blank")));
    // A request for the blank page is already met by the line above.
    if (url != QUrl(QStringLiteral("about:blank")))
        view->setUrl(url);
}

void WebModule::printPreview(QWebEngineView *view, QWidget *parent)
{
    QPrinter printer;
    QPrintPreviewDialog preview(&printer, parent);
    // The preview may ask for painting again, for instance after a change of paper or orientation,
    // so each request prints the view anew.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, view, [view](QPrinter *target) {
        // The view prints asynchronously; the preview needs the pages now.
        QEventLoop wait;
        // Connected before printing starts, so the end cannot be missed. The printer must stay
        // valid until then, which the nested loop ensures by holding this function open.
        QObject::connect(view, &QWebEngineView::printFinished, &wait, &QEventLoop::quit);
        view->print(target);
        wait.exec();
    });
    preview.exec();
}
