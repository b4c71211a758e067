#include "client/mail/forms/MailPreview.h"

#include "client/core/Config.h"
#include "client/core/Helpers.h"
#include "client/mail/Mailbox.h"
#include "platform/net/ReceivedFile.h"

#include <QDir>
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

std::function<void(const QUrl &)> &linkOpener()
{
    static std::function<void(const QUrl &)> open;
    return open;
}

void openLink(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (linkOpener() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        linkOpener()(url);
}

// The view's page: the mail stays where it is; its links open elsewhere, also those with a
// new-window target.
class MailWebPage : public QWebEnginePage {
public:
    MailWebPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
    {
        connect(this, &QWebEnginePage::newWindowRequested, this,
                [](QWebEngineNewWindowRequest &request) { openLink(request.requestedUrl()); });
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeLinkClicked) {
            if (isMainFrame)
                openLink(url);
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

// Lets through the preview file and nothing else: no remote address, no other local file.
class PreviewOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        const bool allowed = (url.isLocalFile() && url.toLocalFile() == MailPreviewFile())
                             || url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data");
        info.block(!allowed);
    }
};

QWebEngineProfile *mailProfile()
{
    // One off-the-record profile for every mail view, made once and kept.
    static QWebEngineProfile *profile = [] {
        auto *p = new QWebEngineProfile;
        p->setUrlRequestInterceptor(new PreviewOnly(p));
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
        s->setDefaultTextEncoding(QStringLiteral("UTF-8"));
        return p;
    }();
    return profile;
}

}  // namespace

QWebEngineView *CreateMailView(QWidget *parent)
{
    auto *view = new QWebEngineView(parent);
    auto *page = new MailWebPage(mailProfile(), view);
    view->setPage(page);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    return view;
}

void SetMailLinkOpener(std::function<void(const QUrl &)> open)
{
    linkOpener() = std::move(open);
}

QString MailPreviewFile()
{
    return MailboxPath() + QStringLiteral("/myMail.html");
}

void ShowMailText(QWebEngineView *view, const QString &content, bool lineBreaks)
{
    net::MakePrivateFolder(MailboxPath());
    if (lineBreaks) {
        WriteHtmlFile(QString(content).replace(QStringLiteral("\r\n"), QStringLiteral("<br>")), MailPreviewFile());
    } else {
        SaveTextAsHtml(content, MailPreviewFile());
    }
    if (view) {
        // The same address again would not load the rewritten file.
        view->setUrl(QUrl(QStringLiteral("about:blank")));
        view->setUrl(QUrl::fromLocalFile(MailPreviewFile()));
    }
}

void PrintPreviewMailView(QWebEngineView *view, QWidget *parent)
{
    QPrinter printer;
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, view, [view](QPrinter *target) {
        // The view prints asynchronously; the preview needs the pages now.
        QEventLoop wait;
        QObject::connect(view, &QWebEngineView::printFinished, &wait, &QEventLoop::quit);
        view->print(target);
        wait.exec();
    });
    preview.exec();
}
