// The web browser page against a web server the test runs on loopback: new-window links and
// script pop-ups under both pop-up rules, tab captions from page titles, the close rules, the
// entries from the links page, the library and the mail preview, "Save" and "Collection".

#include "DeskFixture.h"

#include "client/desk/forms/BrowserPage.h"
#include "client/desk/forms/LinksPage.h"
#include "client/mail/forms/MailPreview.h"
#include "platform/ui/FileDialog.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace desk_test;
using desk_ui::BrowserPage;
using desk_ui::WebBrowser;

namespace {

// A web server on a free loopback port that serves a few fixed pages and records every path
// asked for.
class PageServer : public QObject {
public:
    PageServer()
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }

    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QLatin1String(path));
    }
    QStringList paths;

private:
    static QByteArray page(const QByteArray &title, const QByteArray &body = {})
    {
        return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title
               + "</title></head><body style=\"margin:0\">" + body + "</body></html>";
    }

    void serve(QTcpSocket *socket)
    {
        QByteArray &request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.split(' ').value(1);
        pending_.remove(socket);
        if (path == "/favicon.ico") {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        paths << QString::fromLatin1(path);
        QByteArray body;
        if (path == "/")
            body = page("Start",
                        "<a id=\"blank\" href=\"/tab.html\" target=\"_blank\" style=\"position:absolute;left:0;top:0;"
                        "width:200px;height:60px;display:block\">new-window link</a>"
                        "<button id=\"pop\" onclick=\"window.open('/pop.html','pop','menubar=no,toolbar=no,width=300,height=200')\""
                        " style=\"position:absolute;left:0;top:100px;width:200px;height:60px\">pop-up</button>");
        else if (path == "/tab.html")
            body = page("Tab page");
        else if (path == "/pop.html")
            body = page("Pop");
        else if (path == "/long.html")
            body = page("ABCDEFGHIJK");
        else
            body = page("十个字的标题正好十个");
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> pending_;
};

QStringList tabTexts(QTabWidget *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

QString pathOf(WebBrowser *browser)
{
    return browser ? browser->url().path() : QStringLiteral("<none>");
}

}  // namespace

class DeskBrowserTest : public QObject, public DeskFixture {
    Q_OBJECT

    BrowserPage *browser = nullptr;
    std::unique_ptr<PageServer> server;

    void go(const QString &address)
    {
        browser->edURL->setText(address);
        browser->Button80Click();
    }

    // Where the current tab's page shows the element `id`, as the page itself reports it once it
    // has loaded, laid the element out and painted two frames since; a null point after the
    // time-out. A click sent before the renderer painted the page falls on nothing.
    QPoint centreOf(const QString &id)
    {
        QWebEnginePage *page = browser->currentBrowser()->page();
        const QString script =
            QStringLiteral(
                "(function () {"
                "  var e = document.getElementById('%1');"
                "  if (!e || document.readyState !== 'complete') return null;"
                "  if (!window.tavPainted) {"
                "    window.tavPainted = 1;"
                "    requestAnimationFrame(function () { requestAnimationFrame(function () { window.tavPainted = 2; }); });"
                "  }"
                "  if (window.tavPainted !== 2) return null;"
                "  var r = e.getBoundingClientRect();"
                "  if (r.width <= 0 || r.height <= 0) return null;"
                "  return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];"
                "})()")
                .arg(id);
        QPoint centre;
        QDeadlineTimer deadline(30000);
        while (centre.isNull() && !deadline.hasExpired()) {
            bool answered = false;
            page->runJavaScript(script, [&](const QVariant &result) {
                const QVariantList xy = result.toList();
                if (xy.size() == 2)
                    centre = QPoint(xy[0].toInt(), xy[1].toInt());
                answered = true;
            });
            if (!QTest::qWaitFor([&] { return answered; }, 30000))
                break;
            if (centre.isNull())
                QTest::qWait(20);
        }
        return centre;
    }

    // Clicks the element `id` of the current tab's page as a user does.
    void click(const QString &id)
    {
        const QPoint point = centreOf(id);
        QVERIFY2(!point.isNull(), qPrintable(QStringLiteral("the page never showed #") + id));
        QWidget *surface = browser->currentBrowser()->focusProxy();
        QVERIFY(surface);
        QTest::mouseMove(surface, point);
        QTest::mouseClick(surface, Qt::LeftButton, {}, point);
    }

    void closeExtraTabs()
    {
        browser->Page2->setCurrentIndex(browser->Page2->count() - 1);
        while (browser->Page2->count() > 1)
            browser->Button83Click();
    }

private slots:
    void init()
    {
        setUpDesk(QDateTime(QDate(2026, 12, 21), QTime(9, 30)));
        server = std::make_unique<PageServer>();
        ConfigHomePage = server->url("/");
        ConfigMapURL = server->url("/map.html");
        startFrame();
        browser = desk_ui::browserPage();
        QVERIFY(browser);
        // The home page, and the page's own widgets, wait until the page is first used.
        QVERIFY(!browser->started());
        QVERIFY(frame->findChildren<QTabWidget *>(QStringLiteral("Page2")).isEmpty());
        frame->resize(1100, 760);
        frame->show();
        browser->Image15Click();
        QVERIFY(browser->Web);
        QTRY_COMPARE_WITH_TIMEOUT(browser->Page2->tabText(0), QStringLiteral("Start"), 30000);
        QCOMPARE(browser->edURL->text(), server->url("/"));
    }
    void cleanup()
    {
        ConfigCloseAD = 0;
        browser = nullptr;
        tearDownDesk();
        server.reset();
    }

    void titleCaptionRule_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("ten") << QStringLiteral("ABCDEFGHIJ") << QStringLiteral("ABCDEFGHIJ");
        QTest::newRow("eleven") << QStringLiteral("ABCDEFGHIJK") << QStringLiteral("ABCDEFGH..");
        QTest::newRow("ten Chinese") << QStringLiteral("十个字的标题正好十个") << QStringLiteral("十个字的标题正好十个");
        QTest::newRow("eleven Chinese") << QStringLiteral("十一个字的标题正好十一")
                                        << QStringLiteral("十一个字的标题正..");
    }
    void titleCaptionRule()
    {
        QFETCH(QString, title);
        QFETCH(QString, caption);
        QCOMPARE(desk_ui::TitleCaption(title), caption);
    }

    void popUpRuleBlocksScriptWindowsButNotNewWindowLinks()
    {
        QTabWidget *tabs = browser->Page2;
        // CloseAD 1: the pop-up opens nothing and is never loaded; the link opens a tab.
        ConfigCloseAD = 1;
        click(QStringLiteral("pop"));
        click(QStringLiteral("blank"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 2, 30000);
        QCOMPARE(tabs->currentIndex(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(tabs->tabText(1), QStringLiteral("Tab page"), 30000);
        QCOMPARE(browser->edURL->text(), server->url("/tab.html"));
        QVERIFY(!server->paths.contains(QStringLiteral("/pop.html")));
        QCOMPARE(tabs->count(), 2);

        // Any other value: both open tabs.
        closeExtraTabs();
        QCOMPARE(tabs->currentIndex(), 0);
        ConfigCloseAD = 0;
        click(QStringLiteral("pop"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 2, 30000);
        browser->Page2->setCurrentIndex(0);
        click(QStringLiteral("blank"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 3, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(tabTexts(tabs),
                                  QStringList(
                                      {QStringLiteral("Start"), QStringLiteral("Pop"), QStringLiteral("Tab page")}),
                                  30000);
        QCOMPARE(pathOf(browser->browserOf(1)), QStringLiteral("/pop.html"));

        // A page that closes its own window takes its tab with it.
        browser->browserOf(1)->page()->runJavaScript(QStringLiteral("window.close()"));
        QTRY_COMPARE_WITH_TIMEOUT(tabTexts(tabs), QStringList({QStringLiteral("Start"), QStringLiteral("Tab page")}),
                                  30000);
    }

    void titlesCloseRulesAndGo()
    {
        QTabWidget *tabs = browser->Page2;
        // "New Page" three times: four tabs, each new one active with an empty address field.
        for (int i = 0; i < 3; ++i)
            browser->Button96Click();
        QCOMPARE(tabTexts(tabs), QStringList({QStringLiteral("Start"), QStringLiteral("New Page"),
                                              QStringLiteral("New Page"), QStringLiteral("New Page")}));
        QCOMPARE(tabs->currentIndex(), 3);
        QVERIFY(browser->edURL->text().isEmpty());

        // "Go" with an empty address does nothing; with one, the page's title names the tab.
        browser->Button80Click();
        QVERIFY(browser->currentBrowser()->url().isEmpty());
        go(server->url("/long.html"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs->tabText(3), QStringLiteral("ABCDEFGH.."), 30000);
        // Enter released in the address field acts as "Go".
        tabs->setCurrentIndex(1);
        browser->edURL->setText(server->url("/ten.html"));
        QTest::keyClick(browser->edURL, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(tabs->tabText(1), QStringLiteral("十个字的标题正好十个"), 30000);
        QCOMPARE(server->paths,
                 QStringList({QStringLiteral("/"), QStringLiteral("/long.html"), QStringLiteral("/ten.html")}));

        // A tab change shows the tab's address; closing the third of four after coming from the
        // first shows the first.
        tabs->setCurrentIndex(3);
        QCOMPARE(browser->edURL->text(), server->url("/long.html"));
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(2);
        QCOMPARE(browser->PreviousTabIndex, 0);
        browser->Button83Click();
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(browser->edURL->text(), server->url("/"));
        QVERIFY(browser->Button83->isEnabled());
        // Coming from a tab after the closed one: that tab, one place to the left.
        tabs->setCurrentIndex(2);
        tabs->setCurrentIndex(1);
        browser->Button83Click();
        QCOMPARE(tabTexts(tabs), QStringList({QStringLiteral("Start"), QStringLiteral("ABCDEFGH..")}));
        QCOMPARE(tabs->currentIndex(), 1);

        // The first tab can be closed while another exists; the last one never.
        tabs->setCurrentIndex(0);
        browser->Button83Click();
        QCOMPARE(tabs->count(), 1);
        QVERIFY(!browser->Web);
        browser->Button83Click();
        QCOMPARE(tabs->count(), 1);
        // Without the first tab, "E-map" uses the browser in view.
        browser->Image13Click();
        QTRY_COMPARE_WITH_TIMEOUT(pathOf(browser->currentBrowser()), QStringLiteral("/map.html"), 30000);
    }

    void entriesFromLinksLibraryAndMail()
    {
        QTabWidget *tabs = browser->Page2;
        browser->Button96Click();
        QCOMPARE(tabs->currentIndex(), 1);

        // "E-map" sends the first tab to the map and leaves the active tab.
        browser->Image13Click();
        QTRY_COMPARE_WITH_TIMEOUT(pathOf(browser->Web), QStringLiteral("/map.html"), 30000);
        QCOMPARE(tabs->currentIndex(), 1);

        // A double click on a link of the links page: the address field, "Go", the page.
        exec(QStringLiteral("insert into links (NAME, LINK, KIND) values ('Tab', '%1', 'Other')")
                 .arg(server->url("/tab.html")));
        desk_ui::LinksPage *links = desk_ui::linksPage();
        links->Image14Click();
        links->Button103Click();
        links->DBGrid8DblClick();
        QVERIFY(frame->page(QStringLiteral("Panel10"))->isVisible());
        QCOMPARE(browser->edURL->text(), server->url("/tab.html"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs->tabText(1), QStringLiteral("Tab page"), 30000);

        // A library file: pages and texts open in the current tab, other kinds do not.
        QTemporaryDir files;
        const QString html = files.filePath(QStringLiteral("说明.html"));
        QFile file(html);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><head><meta charset=\"utf-8\"><title>本地页</title></head><body>x</body></html>");
        file.close();
        QVERIFY(!desk_ui::OpenFileInBrowserPage(files.filePath(QStringLiteral("song.mp3"))));
        QVERIFY(desk_ui::OpenFileInBrowserPage(html));
        QTRY_COMPARE_WITH_TIMEOUT(tabs->tabText(1), QStringLiteral("本地页"), 30000);
        QCOMPARE(browser->currentBrowser()->url(), QUrl::fromLocalFile(html));

        // "Collection": the favourite-site dialog with the page's address.
        bool seen = false;
        onNextModal<desk_ui::TfrmFavor>(
            [&html](desk_ui::TfrmFavor *favor) { QCOMPARE(favor->Edit2->text(), QUrl::fromLocalFile(html).toString()); },
            &seen);
        browser->Button95Click();
        QVERIFY(seen);

        // "Save": the page into the chosen file.
        const QString saved = files.filePath(QStringLiteral("saved.html"));
        ui::setNextFileName(saved);
        browser->Button73Click();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saved) && QFileInfo(saved).size() > 0, 30000);

        // A link in the mail preview opens in the browser page; the preview stays.
        AppDir = files.path() + QLatin1Char('/');
        SetMailLinkOpener([](const QUrl &url) { desk_ui::OpenLinkInBrowserPage(url.toString()); });
        auto *host = new QWidget;
        host->resize(400, 300);
        QWebEngineView *preview = CreateMailView(host);
        preview->resize(400, 300);
        host->show();
        QSignalSpy loaded(preview, &QWebEngineView::loadFinished);
        ShowMailText(preview,
                     QStringLiteral("<html><body style=\"margin:0\"><a href=\"%1\" style=\"display:block;width:300px;"
                                    "height:80px\">link</a></body></html>")
                         .arg(server->url("/pop.html")),
                     false);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().value(0).toBool()
                                     && preview->url() == QUrl::fromLocalFile(MailPreviewFile()),
                                 30000);
        QWidget *surface = preview->focusProxy();
        QTest::mouseMove(surface, {40, 40});
        QTest::mouseClick(surface, Qt::LeftButton, {}, {40, 40});
        QTRY_COMPARE_WITH_TIMEOUT(pathOf(browser->currentBrowser()), QStringLiteral("/pop.html"), 30000);
        QCOMPARE(preview->url(), QUrl::fromLocalFile(MailPreviewFile()));
        SetMailLinkOpener(nullptr);
        delete host;
    }
};

QTEST_MAIN(DeskBrowserTest)
#include "browser_test.moc"
