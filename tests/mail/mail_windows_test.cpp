// The mail page and its windows as the user drives them: a received mail previewed as untrusted
// content, replied to and sent to a real SMTP server (aiosmtpd) the test starts on loopback;
// HTML mails received from a real POP3 server (dovecot) shown as written; the user's own lines
// kept from the window to the server; drafts, the address list over the personal address book
// and the attachment list.

#include "DovecotServer.h"
#include "MailSamples.h"
#include "MailRows.h"
#include "SmtpServer.h"

#include "../support/ProgramFolder.h"
#include "client/core/Globals.h"
#include "client/core/forms/TmainFrm.h"
#include "client/mail/InboxMail.h"
#include "client/mail/MailCompose.h"
#include "client/mail/MailStore.h"
#include "client/mail/Mailbox.h"
#include "client/mail/forms/MailPage.h"
#include "client/mail/forms/MailPreview.h"
#include "client/mail/forms/MassMailPage.h"
#include "client/mail/MassMail.h"
#include "client/mail/forms/ReceiveMail.h"
#include "client/mail/forms/SendMail.h"
#include "client/mail/forms/TattachFrm.h"
#include "client/mail/forms/TemailFrm.h"
#include "client/mail/forms/TmailFrm.h"
#include "client/mail/forms/TsetAccountFrm.h"
#include "platform/db/Query.h"
#include "platform/shell/Shell.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/GridBinding.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QTabBar>
#include <QTableView>
#include <QTcpServer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Drives the mail page, its dialogs and the mass mail page through one QtTest object, with a
// single main window and program folder shared by all tests. Before each test init() empties the
// mail table, restores the account globals and answers message boxes with Yes while noting their
// texts; cleanup() waits for sending to end before it removes the handlers. A modal window is
// handled by queuing the work with whenModal() and then calling the method that runs the window,
// so the work runs in that window's loop and has to close it. Results are read back from the mail
// table, the text of the web views and the messages the servers received. Other tables and files
// are not reset between tests, so a test that needs them empty clears them or relies on nobody
// having filled them.
const QString User = QStringLiteral("me@example.org");
const QString Password = QStringLiteral("pw");

// A file that cannot be opened gives "<missing>", so a failed comparison tells a missing file from
// an empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The file is closed when `f` goes out of scope, so the bytes can be read back as soon as this
// returns. A failed QVERIFY leaves only this helper; the calling test goes on with the failure
// recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// What a web view shows, as its page's text.
QString pageText(QWebEngineView *view)
{
    // Shared with the callback, which may still come after the wait has timed out and this
    // function has returned; a plain local would be gone by then.
    auto text = std::make_shared<std::optional<QString>>();
    view->page()->toPlainText([text](const QString &shown) { *text = shown; });
    // An empty text when the page does not answer; the caller's comparison then fails.
    if (!QTest::qWaitFor([&text] { return text->has_value(); }, 10000))
        return {};
    return text->value_or(QString());
}

// Types a text as one key event, the way an input method hands over Chinese words.
void typeText(QWidget *widget, const QString &text)
{
    // Key code 0 stands for no particular key, so the widget has only the text to go by. sendEvent
    // delivers before it returns, so the text is in place for the key that follows.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

QByteArray storedContent(const QString &kind)
{
    db::Query row(DataM->ADOConnection1, QStringLiteral("select content from mail where kind=:k"));
    row.bind(QStringLiteral("k"), kind);
    return row.Open() && !row.IsEmpty() ? row.asText(QStringLiteral("content")).toUtf8() : QByteArray("<none>");
}

// Runs `work` inside the next modal window's event loop.
void whenModal(std::function<void()> work)
{
    // A zero timer fires as soon as an event loop runs. Call this directly before the call that
    // opens the window: any loop run in between would take the work too early. The opening call
    // blocks until the window closes, which is why the work may capture the test's locals by
    // reference.
    QTimer::singleShot(0, std::move(work));
}

}  // namespace

// QtTest runs the private slots in the order they are declared, with init() and cleanup() around
// each test and the two TestCase slots once around them all. Helpers that are not tests therefore
// belong in the private part, or they would be run as tests.
class MailWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // Builds what all tests share. InstallMail() puts the mail page into the frame, so the page is
    // asked for only afterwards. If a check fails here, QtTest runs none of the tests, so they may
    // use `page` without testing it.
    void initTestCase()
    {
        gui_thread::init();
        frame = std::make_unique<TmainFrm>();
        folder = std::make_unique<TestProgramFolder>();
        QString error;
        QVERIFY2(folder->open(&error), qPrintable(error));
        AppDir = folder->path() + QLatin1Char('/');
        InstallMail(*frame);
        page = TheMailPage();
        QVERIFY(page);
    }

    void init()
    {
        // Tests change these: one clears the address, another sets a wrong password. The ports are
        // not restored here; each test with a server sets the port it uses.
        MailAddress = User;
        MailPassword = Password;
        MailSmtpHost = QStringLiteral("127.0.0.1");
        shown.clear();
        // With Yes as the answer, confirmed actions go ahead and no real box stops the test. The
        // texts stay in the order they were asked, so a test can compare the whole list and also
        // notice a question too many.
        ui::setMessageHandler([this](const ui::MessageRequest &r) {
            shown << r.text;
            return ui::Answer::Yes;
        });
        // Emptied before the tab change below, so that the folder it loads has no rows of the test
        // before.
        db::Query(DataM->ADOConnection1, QStringLiteral("delete from mail")).ExecSQL();
        // Setting a tab that is already current signals nothing. Going by way of tab 1 makes the
        // page load the inbox again even if the last test left it on tab 0.
        page->PageControl1->setCurrentIndex(1);
        page->PageControl1->setCurrentIndex(0);
    }

    // Also runs after a failed test, whose macro returned early and may have left a sending under
    // way. The handlers go only after that has ended, and they must go, as a test's shell handler
    // refers to that test's locals.
    void cleanup()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!SendMailRunning(), 60000);
        ui::setMessageHandler({});
        shell::setHandler({});
    }

    // Windows go first, the folder they work in last. Left to the destructor the order would be
    // the reverse, since members are destroyed from the last declared to the first.
    void cleanupTestCase()
    {
        delete MailWindow();
        frame.reset();
        folder.reset();
    }

    void aPumpTickWithoutAnAccountLeavesTheMailAlone()
    {
        // A tick would otherwise open the account dialog every interval.
        MailAddress.clear();
        bool modal = false;
        // Closes a dialog should one open, so that a wrong tick fails the test instead of blocking
        // it.
        QTimer::singleShot(0, [&modal] {
            if (QWidget *window = QApplication::activeModalWidget()) {
                modal = true;
                window->close();
            }
        });
        // Logged in, so that the missing address is the state under test.
        LoggedIn = true;
        frame->Timer5Timer();
        LoggedIn = false;
        // With no dialog there was no event loop yet and the timer is still waiting. It has to
        // fire here, while the `modal` it refers to still exists.
        QCoreApplication::processEvents();
        QVERIFY(!modal);
        QVERIFY(!MailReceiving);
        QVERIFY(!SendMailRunning());
    }

    void aReplyToAReceivedGbkMailQuotesItAndGoesOut()
    {
        SmtpServer server;
        QVERIFY2(server.start(User, Password), qPrintable(server.error()));
        SetMailSmtpPort(server.port());
        QVERIFY(StoreInboxMail(BuildInboxMail(ParseMail(samples::plainGbkMail()), 200),
                               QStringLiteral("<plain-2@example.org>")));
        ReopenMailQuery();
        DataM->mailQuery.First();

        TmailFrm *window = MailWindow();
        QString subject, to, text;
        // The fields are copied out before the click, since the window closes and its controls
        // cannot be relied on when the comparisons run.
        whenModal([&] {
            subject = window->DBEdit4->text();
            to = window->DBEdit1->text();
            text = window->DBMemo1->toPlainText();
            QVERIFY(!window->Button7->isEnabled() && window->Button69->isEnabled());
            window->Button69->click();
        });
        // Blocks until the queued work has closed the window, so the three copied texts are filled
        // in on the next line.
        page->Button50Click();
        QCOMPARE(subject, QStringLiteral("Reply: 你好"));
        QCOMPARE(to, QStringLiteral("wu@example.org"));
        // The expected text is five empty lines for the answer, nineteen ">" with the sender on
        // the same line, an empty line and then the received text.
        const QString quoted = QString(5, QLatin1Char('\n')) + QString(19, QLatin1Char('>'))
                               + QStringLiteral("  wu@example.org  Wrote:\n\n没有标签的正文\n");
        QCOMPARE(text, quoted);

        QTRY_VERIFY_WITH_TIMEOUT(!SendMailRunning(), 60000);
        const std::vector<QJsonObject> messages = server.messages();
        QCOMPARE(int(messages.size()), 1);
        QCOMPARE(messages[0].value(QStringLiteral("subject")).toString(), QStringLiteral("Reply: 你好"));
        QCOMPARE(messages[0].value(QStringLiteral("rcpt")).toArray().toVariantList(),
                 QVariantList({QStringLiteral("wu@example.org")}));
        // The last newline is left off, so the check does not depend on how the message body ends.
        QVERIFY(SmtpServer::bodyText(messages[0]).startsWith(quoted.chopped(1)));
        // The received mail stays "0" beside the reply, which has become "2" after its delivery.
        QCOMPARE(MailKinds(), QStringList({QStringLiteral("0"), QStringLiteral("2")}));
        // The quote is kept with CR LF line ends, as the text field keeps a mail's lines.
        QCOMPARE(storedContent(QStringLiteral("2")),
                 QString(quoted).replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toUtf8());
    }

    void htmlMailsFromAPop3ServerShowAsWritten()
    {
        DovecotServer pop3;
        QVERIFY2(pop3.start(User, Password, {{samples::utf8HtmlMail()}, {samples::gbkHtmlMail()}}),
                 qPrintable(pop3.error()));
        SetMailPop3Port(pop3.port());
        MailPop3Host = QStringLiteral("127.0.0.1");
        // Returns before the mails are there; the wait below follows MailReceiving until it drops.
        ReceiveMail(false);
        QTRY_VERIFY_WITH_TIMEOUT(!MailReceiving, 60000);
        ReopenMailQuery();
        QCOMPARE(DataM->mailQuery.RecordCount(), 2);
        // Keyed by subject, so the test does not depend on the order in which the two mails were
        // stored.
        const QMap<QString, QString> written = {{QStringLiteral("utf-8 html"), samples::Utf8HtmlText},
                                                {QStringLiteral("gbk html"), samples::GbkHtmlText}};
        QStringList seen;
        for (int row = 0; row < 2; ++row) {
            DataM->mailQuery.setCurrentRow(row);
            seen << DataM->mailQuery.asText(QStringLiteral("subject"));
            const QString expected = written.value(seen.last());
            // A subject that is not in the map gives an empty text, which would match a page that
            // shows nothing.
            QVERIFY(!expected.isEmpty());
            page->GridCellClick();
            QVERIFY(page->Web5);
            // The page loads in the background and may show the mail before for a while, so its
            // text is asked for again until it matches.
            QTRY_COMPARE_WITH_TIMEOUT(pageText(page->Web5).trimmed(), expected, 30000);

            // The mail window shows it the same way.
            TmailFrm *window = MailWindow();
            QString inWindow;
            whenModal([&] {
                // The comparison after the window has closed says whether it came.
                [[maybe_unused]] const bool came = QTest::qWaitFor(
                    [&] { return (inWindow = pageText(window->WebBrowser1).trimmed()) == expected; }, 30000);
                window->Button2->click();
            });
            page->GridDblClick();
            QCOMPARE(inWindow, expected);
        }
        // The keys of a QMap come sorted. Equal lists then prove that each mail was seen once, not
        // one of them twice.
        seen.sort();
        QCOMPARE(seen, QStringList(written.keys()));
    }

    void ownMailsKeepTheirLinesFromTheWindowToTheServer()
    {
        SmtpServer server;
        QVERIFY2(server.start(User, Password), qPrintable(server.error()));
        SetMailSmtpPort(server.port());
        // With a wrong password the outbox cannot send: the mail waits in "Ready".
        MailPassword = QStringLiteral("wrong");
        TmailFrm *window = MailWindow();
        // The Chinese line goes in as one event through typeText(); the Return keys are pressed
        // separately, as they are what makes the three lines.
        whenModal([&] {
            QTest::keyClicks(window->DBEdit1, QStringLiteral("li@example.org"));
            QTest::keyClicks(window->DBEdit4, QStringLiteral("three lines"));
            typeText(window->DBMemo1, QStringLiteral("第一行 one"));
            QTest::keyClick(window->DBMemo1, Qt::Key_Return);
            QTest::keyClicks(window->DBMemo1, QStringLiteral("two"));
            QTest::keyClick(window->DBMemo1, Qt::Key_Return);
            QTest::keyClicks(window->DBMemo1, QStringLiteral("three"));
            window->Button69->click();
        });
        page->Button51Click();
        QTRY_VERIFY_WITH_TIMEOUT(!SendMailRunning(), 60000);
        // Still "1" after the sending has ended: the refused login has neither lost the mail nor
        // marked it as sent.
        QCOMPARE(MailKinds(), QStringList{QStringLiteral("1")});
        const QString text = QStringLiteral("第一行 one\r\ntwo\r\nthree");
        QCOMPARE(storedContent(QStringLiteral("1")), text.toUtf8());

        // The same three lines are expected in both previews, from tab 1 while the mail waits and
        // from tab 2 once it is sent.
        const QStringList lines = {QStringLiteral("第一行 one"), QStringLiteral("two"), QStringLiteral("three")};
        page->PageControl1->setCurrentIndex(1);
        QTRY_COMPARE_WITH_TIMEOUT(pageText(page->Web5).trimmed().split(QLatin1Char('\n')), lines, 30000);

        // The stored mail is sent again with the right password, without opening the window, so
        // what arrives comes from the table.
        MailPassword = Password;
        StartSendMail(false);
        QTRY_VERIFY_WITH_TIMEOUT(!SendMailRunning(), 60000);
        QCOMPARE(MailKinds(), QStringList{QStringLiteral("2")});
        const std::vector<QJsonObject> messages = server.messages();
        QCOMPARE(int(messages.size()), 1);
        // The text's own bytes and the whole message have CR LF line ends, and no bare LF.
        const QByteArray body = QByteArray::fromBase64(
            messages[0].value(QStringLiteral("body_bytes")).toString().toLatin1());
        QVERIFY2(body.startsWith(text.toUtf8() + "\r\n"), body.constData());
        const QByteArray raw = QByteArray::fromBase64(messages[0].value(QStringLiteral("raw")).toString().toLatin1());
        // Guards the two comparisons below, which would also hold for a message without any line
        // end (0 equals 0).
        QVERIFY(raw.count("\r\n") > 5);
        // Every CR LF contains one LF, so equal counts mean that no LF stands alone: "a\r\nb\n"
        // would count 2 against 1.
        QCOMPARE(raw.count('\n'), raw.count("\r\n"));
        QCOMPARE(body.count('\n'), body.count("\r\n"));

        page->PageControl1->setCurrentIndex(2);
        QTRY_COMPARE_WITH_TIMEOUT(pageText(page->Web5).trimmed().split(QLatin1Char('\n')), lines, 30000);
    }

    void theInboxPreviewRunsNothingAndLoadsNothing()
    {
        // Stands in for a remote host: anything the preview fetched would show up as a connection
        // here. Port 0 lets the system pick a free one.
        QTcpServer remote;
        QVERIFY(remote.listen(QHostAddress::LocalHost, 0));
        // arg() replaces every %1, so both the style sheet and the picture point at the listening
        // port.
        const QString html = QStringLiteral("<html><body><link rel=\"stylesheet\" href=\"http://127.0.0.1:%1/x.css\">"
                                            "<img src=\"http://127.0.0.1:%1/y.png\"><script>document.title='ran'</script>"
                                            "中文 text</body></html>")
                                 .arg(remote.serverPort());
        addRow(QStringLiteral("0"), QStringLiteral("html mail"), html, {});
        addRow(QStringLiteral("1"), QStringLiteral("ready"), QStringLiteral("a\r\nb<i>"), {});
        ReopenMailQuery();
        DataM->mailQuery.First();
        // addRow() does not set ReadFlag, so "New" is what the table gives a fresh row.
        QCOMPARE(DataM->mailQuery.asText(QStringLiteral("ReadFlag")), QStringLiteral("New"));

        page->GridCellClick();
        QVERIFY(page->Web5);
        // The spy can be attached after the click because the end of loading is reported through
        // the event loop, which has not run since.
        QSignalSpy loaded(page->Web5, &QWebEngineView::loadFinished);
        // The address is checked too, so that a finished load of something other than the preview
        // file does not end the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && page->Web5->url().isLocalFile(), 30000);
        // A text that is a page is written as it stands; the first preview clears "New".
        QCOMPARE(readAll(MailPreviewFile()), "\xEF\xBB\xBF" + html.toUtf8());
        QCOMPARE(DataM->mailQuery.asText(QStringLiteral("ReadFlag")), QStringLiteral(" "));
        QCOMPARE(frame->statusText(), QStringLiteral("On-line work"));
        // The script in the mail would have set this title had it run.
        QVERIFY(page->Web5->title() != QStringLiteral("ran"));
        QVERIFY(!remote.hasPendingConnections());
        // Nothing has connected so far; this waits a little longer for a request that comes late.
        QVERIFY(!remote.waitForNewConnection(300));

        // Other folders: every CR LF becomes "<br>", nothing else changes.
        page->PageControl1->setCurrentIndex(1);
        QCOMPARE(DataM->mailQuery.RecordCount(), 1);
        // The literal is split on purpose: a hex escape takes in all hex digits that follow, so
        // "\xBFa" in one piece would swallow the "a".
        QCOMPARE(readAll(MailPreviewFile()), QByteArray("\xEF\xBB\xBF"
                                                        "a<br>b<i>"));
    }

    void draftsAreKeptAndAnEmptyRecipientIsRefused()
    {
        TmailFrm *window = MailWindow();
        whenModal([&] {
            QTest::keyClicks(window->DBEdit4, QStringLiteral("draft"));
            window->Button69->click();  // no recipient: refused, the window stays
            QVERIFY(window->isVisible());
            window->Button68->click();
        });
        page->Button51Click();
        // One text only: the refused sending. Keeping the draft afterwards asked nothing.
        QCOMPARE(shown, QStringList({QStringLiteral("Recipient can not be empty!")}));

        // Closed by its title bar with a change: kept as a draft; "Close" drops a new mail.
        whenModal([&] {
            QTest::keyClicks(window->DBEdit4, QStringLiteral("closed"));
            window->close();
        });
        page->Button51Click();
        whenModal([&] {
            QTest::keyClicks(window->DBEdit4, QStringLiteral("dropped"));
            window->Button2->click();
        });
        page->Button51Click();

        // Ordered by rowid, so the drafts come in the order they were saved.
        db::Query rows(DataM->ADOConnection1, QStringLiteral("select * from mail order by rowid"));
        QVERIFY(rows.Open());
        QStringList drafts;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            QCOMPARE(rows.asText(QStringLiteral("kind")), QStringLiteral("3"));
            QCOMPARE(rows.asText(QStringLiteral("from")), User);
            drafts << rows.asText(QStringLiteral("subject"));
        }
        // "dropped" is not among them, so the mail left with "Close" was not stored at all.
        QCOMPARE(drafts, QStringList({QStringLiteral("draft"), QStringLiteral("closed")}));
    }

    void theAddressListOffersContactsWithAnAddress()
    {
        db::Query add(DataM->ADOConnection1);
        // The first entry names std::pair and so fixes the element type; the braces after it could
        // not be deduced on their own.
        for (const auto &[name, email] :
             {std::pair{"张三", "zhang@example.org"}, {"No Mail", ""}, {"Li, Si", "li@example.org"}}) {
            add.setSQL(QStringLiteral("insert into linkman (NAME, KIND, EMAIL) values (:n, 'Friend', :e)"));
            add.bind(QStringLiteral("n"), QString::fromUtf8(name));
            add.bind(QStringLiteral("e"), QString::fromUtf8(email));
            QVERIFY(add.ExecSQL());
        }
        TemailFrm list;
        QCOMPARE(list.windowTitle(), QStringLiteral("通讯录"));
        // Three contacts were added, but "No Mail" has an empty address and is left out.
        QCOMPARE(list.CheckListBox1->count(), 2);
        QCOMPARE(list.CheckListBox1->item(0)->text(), QStringLiteral("张三<zhang@example.org>"));
        // The name holds a comma, which also separates addresses in a list, so it is put in
        // quotes. Parsing the result below gives the name back without them.
        QCOMPARE(list.CheckListBox1->item(1)->text(), QStringLiteral("\"Li, Si\"<li@example.org>"));
        // Button3 checks all entries and Button1 accepts the dialog, which lets exec() return.
        whenModal([&] {
            list.Button3->click();
            list.Button1->click();
        });
        QCOMPARE(list.exec(), int(QDialog::Accepted));
        QCOMPARE(list.count, 2);
        const std::vector<MailAddressEntry> parsed = ParseAddressList(list.result);
        QCOMPARE(int(parsed.size()), 2);
        QCOMPARE(parsed[1].name, QStringLiteral("Li, Si"));
        QCOMPARE(parsed[1].address, QStringLiteral("li@example.org"));
        // Each showing starts with nothing checked.
        whenModal([&] { list.Button1->click(); });
        list.exec();
        QCOMPARE(list.count, 0);
    }

    // Enter in a field of a mail dialog presses none of its buttons and leaves it open: no button
    // is a dialog's default, in every mail dialog alike.
    void enterInAMailDialogPressesNoButton()
    {
        TemailFrm addresses;
        TattachFrm attachments;
        TsetAccountFrm account;
        // Runs one dialog through `open`, which must block until it closes, and presses both Enter
        // keys in `field`. Each push button found in the dialog adds to `clicks`, so a press of
        // any of them is noticed, whatever that button does.
        const auto check = [](QDialog *dialog, QWidget *field, auto open) {
            int clicks = 0;
            QList<QMetaObject::Connection> counted;
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                counted << connect(button, &QPushButton::clicked, dialog, [&clicks] { ++clicks; });
            bool openAfter = false;
            whenModal([&] {
                field->setFocus();
                // Return and the keypad's Enter are different keys in Qt, so both are tried.
                QTest::keyClick(field, Qt::Key_Return);
                QTest::keyClick(field, Qt::Key_Enter);
                QCoreApplication::processEvents();
                // Read before reject(), which hides the dialog and would make the answer false
                // every time.
                openAfter = dialog->isVisible();
                dialog->reject();
            });
            open();
            // The connections refer to the local `clicks`. The mail window lives on after this
            // check, and a later click there would write to a variable that is gone.
            for (const QMetaObject::Connection &c : std::as_const(counted))
                disconnect(c);
            QVERIFY2(openAfter, dialog->metaObject()->className());
            QCOMPARE(clicks, 0);
        };
        check(&addresses, addresses.CheckListBox1, [&] { addresses.exec(); });
        check(&attachments, attachments.ListBox1, [&] { attachments.exec(); });
        check(&account, account.Edit1, [&] { account.exec(); });
        // The mail window is opened through the page, as a user opens a new mail; the other
        // dialogs are run directly.
        check(MailWindow(), MailWindow()->DBEdit4, [&] { page->Button51Click(); });
    }

    void theAttachmentListOpensAndSavesWithoutOverwriting()
    {
        const QString annex = MailboxPath() + QStringLiteral("/2026-12-16-1");
        // The subfolder is there to be ignored: the list below has one entry, the file.
        QVERIFY(QDir().mkpath(annex + QStringLiteral("/sub")));
        writeFile(annex + QStringLiteral("/附件.doc"), "doc bytes");
        TattachFrm list;
        list.setFolder(annex);
        QCOMPARE(list.ListBox1->count(), 1);
        QString opened;
        // Takes the place of the system's own opening, so no other program starts. A verb other
        // than Open leaves the path empty and fails the comparison.
        shell::setHandler([&](shell::Verb verb, const QString &path, const QString &) {
            opened = verb == shell::Verb::Open ? path : QString();
            return true;
        });
        list.Button1Click();
        QCOMPARE(opened, annex + QStringLiteral("/附件.doc"));

        const QString existing = folder->filePath(QStringLiteral("existing.doc"));
        writeFile(existing, "mine");
        // Answers the next file dialog. It is set again before the second saving.
        ui::setNextFileName(existing);
        list.Button2Click();
        // The chosen file was there already, so it keeps its bytes and the attachment is not
        // written over it.
        QCOMPARE(readAll(existing), QByteArray("mine"));
        const QString fresh = folder->filePath(QStringLiteral("副本.doc"));
        ui::setNextFileName(fresh);
        list.Button2Click();
        QCOMPARE(readAll(fresh), QByteArray("doc bytes"));

        list.setFolder(folder->filePath(QStringLiteral("no such folder")));
        // A folder that does not exist empties the list; the entry of the folder before must not
        // stay.
        QCOMPARE(list.ListBox1->count(), 0);
    }

    void emptyInboxTakesTheMailsAndTheirFiles()
    {
        addRow(QStringLiteral("0"), QStringLiteral("in"), QStringLiteral("x"), {});
        addRow(QStringLiteral("2"), QStringLiteral("sent"), QStringLiteral("y"), {});
        QVERIFY(QDir().mkpath(MailboxPath() + QStringLiteral("/2026-12-16-9")));
        // Empties the inbox: the rows of kind "0" go together with all that lies in the mailbox
        // folder, while the sent mail stays.
        page->Button224Click();
        QCOMPARE(MailKinds(), QStringList({QStringLiteral("2")}));
        QVERIFY(QDir(MailboxPath()).exists());
        // The folder itself is kept, but nothing is left in it, subfolders included.
        QVERIFY(QDir(MailboxPath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
        page->Button225Click();
        QCOMPARE(MailKinds(), QStringList());
        QCOMPARE(shown, QStringList({QStringLiteral("Are you sure you want to empty it?"),
                                     QStringLiteral("Are you sure you want to empty it?")}));
    }

    void foldersSortForwardAndDelete()
    {
        // "b sent" goes in first, so the stored order differs from the ascending one and the first
        // sort has a visible effect.
        addRow(QStringLiteral("2"), QStringLiteral("b sent"), QStringLiteral("one"), {});
        addRow(QStringLiteral("2"), QStringLiteral("a sent"), QStringLiteral("two"), {});
        page->PageControl1->setCurrentIndex(2);
        QVERIFY(page->DBGridEh1->isVisibleTo(page));
        QCOMPARE(DataM->mailQuery.RecordCount(), 2);
        // Title clicks alternate ascending and descending; a tab change shows the folder unordered.
        QVERIFY(DataM->mailDS.titleClick(1));
        QCOMPARE(DataM->mailQuery.asText(QStringLiteral("subject")), QStringLiteral("a sent"));
        QVERIFY(DataM->mailDS.titleClick(1));
        QCOMPARE(DataM->mailQuery.asText(QStringLiteral("subject")), QStringLiteral("b sent"));
        page->PageControl1->setCurrentIndex(3);
        page->PageControl1->setCurrentIndex(2);
        // No "order by" is left: the sorting was dropped when the tab changed.
        QCOMPARE(DataM->mailQuery.SQL(), QStringLiteral("select * from mail where kind='2'"));

        // Forward: a draft without recipient, the composing controls all enabled.
        DataM->mailQuery.First();
        TmailFrm *window = MailWindow();
        QString subject, to;
        bool composing = false;
        whenModal([&] {
            subject = window->DBEdit4->text();
            to = window->DBEdit1->text();
            composing = window->Button5->isEnabled() && window->Button4->isEnabled() && window->Button1->isEnabled()
                        && !window->Button9->isEnabled();
            window->Button68->click();
        });
        page->Button52Click();
        QCOMPARE(subject, QStringLiteral("Forward: b sent"));
        QVERIFY(to.isEmpty());
        QVERIFY(composing);
        // Forwarding leaves both sent mails as they were and adds a row of kind "3".
        QCOMPARE(MailKinds(), QStringList({QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("3")}));

        // Delete takes the selected rows of the shown folder after the question.
        page->DBGridEh1->selectRow(0);
        page->Button41Click();
        QCOMPARE(shown, QStringList({QStringLiteral("Are you sure you want to delete it?")}));
        QCOMPARE(MailKinds(), QStringList({QStringLiteral("2"), QStringLiteral("3")}));
        page->PageControl1->setCurrentIndex(1);
        // Tab 1 holds no mails, so a notice comes in place of the question.
        page->Button41Click();
        QCOMPARE(shown.last(), QStringLiteral("No records delete!"));
    }

    void theMassMailPageChecksImportsAndSends()
    {
        SmtpServer server;
        QVERIFY2(server.start(User, Password), qPrintable(server.error()));
        SetMassMailSmtpPort(server.port());
        // A list already on disk would let the third click below pass the address check and start
        // sending.
        QFile::remove(MassMailAddressListPath());
        MassMailPage massPage;
        // Each of the three clicks is stopped by the next missing piece: the sender's address,
        // then the subject, then the recipients. The test fills in one of them between clicks.
        massPage.Button236Click();
        massPage.Edit10->setText(User);
        massPage.Edit10Exit();
        QCOMPARE(massPage.Edit12->text(), QStringLiteral("smtp.example.org"));
        massPage.Edit12->setText(QStringLiteral("127.0.0.1"));
        massPage.Edit11->setText(Password);
        massPage.Button236Click();
        massPage.Edit14->setText(QStringLiteral("通知"));
        massPage.Button236Click();
        QCOMPARE(shown, QStringList({QStringLiteral("E-mail address can not be empty!"),
                                     QStringLiteral("Subject can not be empty!"),
                                     QStringLiteral("No e-mail address, please import!")}));

        const QString list = folder->filePath(QStringLiteral("addresses.txt"));
        // The second line has no name before the "@". It is neither sent to nor counted as a
        // failure: the log ends at 2 successes and 0 failures.
        writeFile(list, "a@example.org\r\n@example.org\r\nb@example.org\r\n");
        ui::setNextFileName(list);
        massPage.Button56Click();
        QCOMPARE(massPage.Memo1->toPlainText(), QStringLiteral(">E-mail address import success!"));

        massPage.Memo5->setPlainText(QStringLiteral("正文"));
        massPage.Button236Click();
        // While sending, the start button is off and Button238 is on; their return to the first
        // state is how the test learns that the run is over.
        QVERIFY(!massPage.Button236->isEnabled());
        QVERIFY(massPage.Button238->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(massPage.Button236->isEnabled(), 60000);
        QVERIFY(!massPage.Button238->isEnabled());
        // The whole log is compared, so the import line shown before must have been cleared by the
        // new run.
        QCOMPARE(massPage.Memo1->toPlainText().split(QLatin1Char('\n')),
                 QStringList({QStringLiteral(">E-mail server is connected ......"),
                              QStringLiteral(">Connected, start sending......"),
                              QStringLiteral(">Send success: 1, Send failure: 0"),
                              QStringLiteral(">Send success: 2, Send failure: 0"), QStringLiteral(">Finish!")}));
        QCOMPARE(int(server.messages().size()), 2);

        // Saved and opened again by another page, as at the next start.
        massPage.CheckBox12->setChecked(true);
        massPage.Button233Click();
        MassMailPage reopened;
        reopened.Button232Click();
        QCOMPARE(reopened.Edit11->text(), Password);
        QCOMPARE(reopened.Edit14->text(), QStringLiteral("通知"));
        QCOMPARE(reopened.Memo5->toPlainText(), QStringLiteral("正文"));
        QVERIFY(reopened.CheckBox12->isChecked());
    }

    void thePreviewShowsTheMailTheHeaderNamesAfterEveryKey()
    {
        // Each text repeats its subject, so the text expected in the preview can be built from the
        // current row's subject.
        for (int n = 0; n < 40; ++n)
            addRow(QStringLiteral("0"), QStringLiteral("mail %1").arg(n), QStringLiteral("text of mail %1").arg(n), {});
        ReopenMailQuery();
        // The main window on the screen, as after a login.
        LoggedIn = true;
        // The size keeps a page of the grid well below the 40 rows, so that the second PageDown
        // still has rows to move to.
        frame->resize(900, 600);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        page->Image16Click();
        QTableView *grid = page->DBGrid10;
        QVERIFY(grid->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(pageText(page->Web5).trimmed(), QStringLiteral("text of mail 0"), 30000);

        // The keys that move in the grid, the row each leaves current (-1: some row below or above
        // the one before, as far as a page of the grid goes).
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int row;
        };
        const Step steps[] = {
            {Qt::Key_End, Qt::NoModifier, 39},      {Qt::Key_Home, Qt::NoModifier, 0},
            {Qt::Key_PageDown, Qt::NoModifier, -1}, {Qt::Key_PageDown, Qt::NoModifier, -1},
            {Qt::Key_PageUp, Qt::NoModifier, -1},   {Qt::Key_Home, Qt::ControlModifier, 0},
            {Qt::Key_End, Qt::ControlModifier, 39}, {Qt::Key_Home, Qt::ControlModifier, 0},
        };
        for (const Step &step : steps) {
            // Taken before the key, since the steps with row -1 can only be checked for having
            // moved.
            const int was = DataM->mailQuery.currentRow();
            // Pressed but not yet released: row, header and preview have to follow from the press
            // alone.
            QTest::keyPress(grid, step.key, step.modifiers);
            const int now = DataM->mailQuery.currentRow();
            if (step.row >= 0)
                QCOMPARE(now, step.row);
            else
                QVERIFY2(now != was, qPrintable(QStringLiteral("row %1 after %2").arg(now).arg(step.key)));
            // The row is the one selected; header and preview name its mail, which is now read.
            QCOMPARE(ui::selectedRows(grid), QList<int>{now});
            const QString subject = DataM->mailQuery.asText(QStringLiteral("subject"));
            QCOMPARE(page->LabelSubject->text(), subject);
            QTRY_COMPARE_WITH_TIMEOUT(pageText(page->Web5).trimmed(), QStringLiteral("text of ") + subject, 30000);
            QCOMPARE(DataM->mailQuery.asText(QStringLiteral("ReadFlag")), QStringLiteral(" "));
            QTest::keyRelease(grid, step.key, step.modifiers);
        }
        // The window is hidden and the login taken back, as the frame is shared and outlives this
        // test.
        frame->hide();
        LoggedIn = false;
    }

private:
    // Puts a mail straight into the table, without the program's own storing. "from" is quoted
    // because it is an SQL keyword, and the values are bound, so a text may contain quotes or
    // markup. An open query does not show the new row until it is opened again or the tab changes.
    void addRow(const QString &kind, const QString &subject, const QString &content, const QString &attach)
    {
        db::Query rows(DataM->ADOConnection1, QStringLiteral("insert into mail (kind, \"from\", subject, content, attach) "
                                                             "values (:k, 'x@example.org', :s, :c, :a)"));
        rows.bind(QStringLiteral("k"), kind);
        rows.bind(QStringLiteral("s"), subject);
        rows.bind(QStringLiteral("c"), content);
        rows.bind(QStringLiteral("a"), attach);
        QVERIFY2(rows.ExecSQL(), qPrintable(rows.lastError()));
    }

    std::unique_ptr<TmainFrm> frame;
    std::unique_ptr<TestProgramFolder> folder;
    // Not owned: it is the page InstallMail() put into the frame, and it is not to be used once
    // the frame is reset.
    MailPage *page = nullptr;
    // The texts of the message boxes since the test began, filled by the handler from init().
    QStringList shown;
};

// Creates the application object that the widgets need and runs the tests. The .moc file has to be
// included after the class, because a Q_OBJECT class defined in a .cpp file gets its meta-object
// code from there.
QTEST_MAIN(MailWindowsTest)
#include "mail_windows_test.moc"
