#pragma once
// The web view that shows a mail. Mail is untrusted: no scripts, no plugins, nothing loaded from
// the network and no other local file, only the preview file itself. The preview file is UTF-8 and says so.

#include <functional>

class QUrl;
class QWebEngineView;
class QWidget;
class QString;

// A click on a link in a mail view never navigates the view: a web address (http, https) goes
// to `open` (the browser page), anything else is dropped.
void SetMailLinkOpener(std::function<void(const QUrl &)> open);

// Null when the web engine module cannot be loaded; every function below takes a null view.
QWebEngineView *CreateMailView(QWidget *parent);
// Shows nothing.
void ClearMailView(QWebEngineView *view);

// Data/mailbox/myMail.html in the program folder.
QString MailPreviewFile();

// Writes the preview file and shows it: through SaveTextAsHtml, or, when `lineBreaks` is set,
// with every CR LF replaced by "<br>" and nothing else changed.
void ShowMailText(QWebEngineView *view, const QString &content, bool lineBreaks);

// The print preview of what the view shows.
void PrintPreviewMailView(QWebEngineView *view, QWidget *parent);
