#pragma once
// What the mail windows ask of the web engine module: the web view that shows a mail, and its
// loading and print preview.

#include <QtPlugin>

#include <functional>

class QString;
class QUrl;
class QWebEngineView;
class QWidget;

class MailViewEngine {
public:
    virtual ~MailViewEngine() = default;
    // A view that never navigates itself: a click on a link goes to `openLink`. It loads nothing
    // but `previewFile`.
    virtual QWebEngineView *newMailView(QWidget *parent, const QString &previewFile,
                                        std::function<void(const QUrl &)> openLink) = 0;
    virtual void load(QWebEngineView *view, const QUrl &url) = 0;
    virtual void printPreview(QWebEngineView *view, QWidget *parent) = 0;
};

#define MailViewEngine_iid "org.quorvel.tavrel.MailViewEngine/1"
Q_DECLARE_INTERFACE(MailViewEngine, MailViewEngine_iid)
