/*
 * Shows a mail by writing its text to one HTML file in the mailbox folder and loading that file
 * into a view of the web engine module. The engine is asked for at each use, and without it the
 * view steps are skipped.
 */
#include "client/mail/forms/MailPreview.h"

#include "client/core/Config.h"
#include "client/core/Helpers.h"
#include "client/core/WebEngineModule.h"
#include "client/mail/forms/MailViewEngine.h"
#include "client/mail/Mailbox.h"
#include "platform/net/ReceivedFile.h"

#include <QDir>
#include <QUrl>

namespace {

// Empty until SetMailLinkOpener is called; a link clicked before that does nothing.
std::function<void(const QUrl &)> &linkOpener()
{
    static std::function<void(const QUrl &)> open;
    return open;
}

MailViewEngine *engine()
{
    return WebEngine<MailViewEngine>();
}

}  // namespace

QWebEngineView *CreateMailView(QWidget *parent)
{
    MailViewEngine *views = engine();
    if (!views)
        return nullptr;
    // The opener is looked up at each click: it may be set after the view was made.
    return views->newMailView(parent, MailPreviewFile(), [](const QUrl &url) {
        if (linkOpener())
            linkOpener()(url);
    });
}

void ClearMailView(QWebEngineView *view)
{
    if (view && engine())
        engine()->load(view, QUrl(QStringLiteral("about:blank")));
}

void SetMailLinkOpener(std::function<void(const QUrl &)> open)
{
    linkOpener() = std::move(open);
}

QString MailPreviewFile()
{
    return MailboxPath() + QStringLiteral("/myMail.html");
}

// The file is written even when there is no view or engine. There is one file for all views, so
// each call overwrites the mail shown before.
void ShowMailText(QWebEngineView *view, const QString &content, bool lineBreaks)
{
    net::MakePrivateFolder(MailboxPath());
    if (lineBreaks) {
        WriteHtmlFile(QString(content).replace(QStringLiteral("\r\n"), QStringLiteral("<br>")), MailPreviewFile());
    } else {
        SaveTextAsHtml(content, MailPreviewFile());
    }
    if (view && engine())
        engine()->load(view, QUrl::fromLocalFile(MailPreviewFile()));
}

void PrintPreviewMailView(QWebEngineView *view, QWidget *parent)
{
    if (view && engine())
        engine()->printPreview(view, parent);
}
