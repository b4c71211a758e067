// The outbox run as the mail window, the mail page and the send pump start it: a real SMTP
// server (aiosmtpd with AUTH LOGIN), a real database file made from the schema, the progress
// window and the main window's status bar. Each message the server accepts is parsed back by
// Python's email package.

#include "MailRows.h"
#include "SmtpServer.h"

#include "../support/ProgramFolder.h"
#include "client/core/Globals.h"
#include "client/core/forms/TmainFrm.h"
#include "client/mail/MailLineSession.h"
#include "client/mail/MailOutbox.h"
#include "client/mail/forms/SendMail.h"
#include "client/mail/forms/TprogressFrm.h"
#include "platform/db/Query.h"
#include "platform/thread/GuiThread.h"

#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include <memory>

namespace {

const QString User = QStringLiteral("me@example.org");
// The Chinese part shows which encoding the login uses: the server must receive the ANSI bytes,
// not UTF-8.
const QString Password = QStringLiteral("pw 口令");
// The longest a test waits for a run; the waiting macros return as soon as the run has ended.
constexpr int RunTimeoutMs = 60000;

// Encodes as UTF-8, which suits the plain ASCII user name. The password goes over the wire in ANSI
// bytes, so its expected value is written out by hand below.
QString b64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Counts the times a window is shown.
class ShowCounter : public QObject {
public:
    int shows = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        // Passes the event on, so the window still shows itself as usual.
        return false;
    }
};

}  // namespace

class OutboxTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test. The main window stays for all tests, so init has to reset
    // what a run leaves in it.
    void initTestCase()
    {
        gui_thread::init();
        frame = std::make_unique<TmainFrm>();
    }

    void init()
    {
        folder = std::make_unique<TestProgramFolder>();
        QString error;
        QVERIFY2(folder->open(&error), qPrintable(error));
        // Set only after the program folder has opened, and with the closing slash that the path
        // from the folder lacks.
        AppDir = folder->path() + QLatin1Char('/');
        // A run takes its account and host from these globals, not from arguments.
        MailAddress = User;
        MailPassword = Password;
        MailSmtpHost = QStringLiteral("127.0.0.1");
        MailPop3TlsHost.clear();
        // A run over TLS stores its host here, and a plain session to that host is then refused.
        // Left over from one test, it would make the plain servers of the next one fail.
        MailSmtpTlsHost.clear();
        frame->SetStatusText(QString());
        server = std::make_unique<SmtpServer>();
    }

    void cleanup()
    {
        // A failed check can leave a test while its run is still going. The run must end before
        // the server and the folder are taken away.
        QTRY_VERIFY_WITH_TIMEOUT(!SendMailRunning(), RunTimeoutMs);
        // The window may not exist yet, and after a run with failed mails it is still open.
        if (SendMailProgressWindow())
            SendMailProgressWindow()->hide();
        server.reset();
        folder.reset();
    }

    void cleanupTestCase() { frame.reset(); }

    void sendsEachMailToAllItsRecipientsWithFooterAndAttachment()
    {
        startServer();
        const QString attachment = folder->filePath(QStringLiteral("报告 2026.bin"));
        QFile file(attachment);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because the first byte is zero and would otherwise end the string.
        // The data also has a byte above 127 and a line that starts with a dot, so it tests that
        // the attachment is encoded.
        const QByteArray fileBytes("\x00\x01 binary \xff\r\n.", 14);
        file.write(fileBytes);
        file.close();
        // Covers a display name, two addresses in one field and a CC. The second line of the text
        // starts with a dot, which SMTP needs doubled on the way and single again on arrival.
        addOutbox(QStringLiteral("张三 <zhang@example.org>, li@example.org"), QStringLiteral("wang@example.org"),
                  QStringLiteral("中文主题 subject"), QStringLiteral("第一行\r\n.第二行"), attachment);
        addOutbox(QStringLiteral("li@example.org"), {}, QStringLiteral("ends with a break"), QStringLiteral("text\r\n"),
                  {});

        StartSendMail(true);
        // StartSendMail returns before the run is over. This wait keeps the event loop turning, so
        // the run's updates can reach the windows.
        QTRY_VERIFY_WITH_TIMEOUT(!SendMailRunning(), RunTimeoutMs);

        // One session: EHLO, the login, then each mail as RSET, MAIL FROM, one RCPT TO per To
        // and CC address, DATA; then QUIT.
        const QStringList commands = server->commands();
        // Guards the access to commands[0] and prints the whole conversation if it is too short.
        QVERIFY2(commands.size() > 4, qPrintable(commands.join(QLatin1Char('\n'))));
        // Only the start is compared, because the name after EHLO depends on the machine.
        QVERIFY(commands[0].startsWith(QStringLiteral("EHLO ")));
        const QStringList rest = commands.mid(1);
        // The login happens once for both mails. The envelope has bare addresses without the
        // display name, To before CC, and the password is 口令 as the bytes BF DA C1 EE.
        const QStringList expected{QStringLiteral("AUTH LOGIN"),
                                   b64(User),
                                   QString::fromLatin1(QByteArray("pw \xbf\xda\xc1\xee").toBase64()),
                                   QStringLiteral("RSET"),
                                   QStringLiteral("MAIL FROM:<me@example.org>"),
                                   QStringLiteral("RCPT TO:<zhang@example.org>"),
                                   QStringLiteral("RCPT TO:<li@example.org>"),
                                   QStringLiteral("RCPT TO:<wang@example.org>"),
                                   QStringLiteral("DATA"),
                                   QStringLiteral("RSET"),
                                   QStringLiteral("MAIL FROM:<me@example.org>"),
                                   QStringLiteral("RCPT TO:<li@example.org>"),
                                   QStringLiteral("DATA"),
                                   QStringLiteral("QUIT")};
        QCOMPARE(rest, expected);
        QCOMPARE(server->sessions(), 1);

        const std::vector<QJsonObject> messages = server->messages();
        QCOMPARE(int(messages.size()), 2);
        const QJsonObject &first = messages[0];
        QCOMPARE(first.value(QStringLiteral("subject")).toString(), QStringLiteral("中文主题 subject"));
        QCOMPARE(first.value(QStringLiteral("from")).toString(), User);
        QCOMPARE(first.value(QStringLiteral("reply_to")).toString(), User);
        QCOMPARE(first.value(QStringLiteral("to")).toString(),
                 QStringLiteral("张三 <zhang@example.org>, li@example.org"));
        QCOMPARE(first.value(QStringLiteral("cc")).toString(), QStringLiteral("wang@example.org"));
        QVERIFY(first.value(QStringLiteral("message_id")).toString().contains(QStringLiteral("@example.org>")));
        QVERIFY(!first.value(QStringLiteral("date")).toString().isEmpty());
        // Built from the same macro as a string literal, so a change to that address needs no
        // change here.
        const QString footer = QString(20, QLatin1Char('-')) + QStringLiteral("Quorvel Tavrel(" TAV_CONTACT_WEB ")")
                               + QString(22, QLatin1Char('-'));
        // The text, seven empty lines (eight when the text ends with a line break), the footer.
        QCOMPARE(SmtpServer::bodyText(first), QStringLiteral("第一行\n.第二行") + QString(8, QLatin1Char('\n')) + footer);
        // This text brings its own line break, and the eight breaks before the footer come on top:
        // nine in all.
        QCOMPARE(SmtpServer::bodyText(messages[1]), QStringLiteral("text") + QString(9, QLatin1Char('\n')) + footer);
        const QJsonArray files = first.value(QStringLiteral("attachments")).toArray();
        QCOMPARE(files.size(), 1);
        // The server sees the file name alone, without its folder, and with the Chinese letters
        // and the blank intact.
        QCOMPARE(files[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("报告 2026.bin"));
        QCOMPARE(QByteArray::fromBase64(files[0].toObject().value(QStringLiteral("data")).toString().toLatin1()),
                 fileBytes);

        // Kind "1" is a mail waiting in the outbox, as addOutbox writes it, and "2" is one that
        // was sent.
        QCOMPARE(MailKinds(), QStringList({QStringLiteral("2"), QStringLiteral("2")}));
        TprogressFrm *progress = SendMailProgressWindow();
        QVERIFY(progress);
        QCOMPARE(progress->Label1->text(), OutboxDoneText);
        // After a run without failures the window hides itself but keeps its last text.
        QVERIFY(!progress->isVisible());
    }

    void aRefusedMailStaysInTheOutboxWithTheReason()
    {
        startServer({QStringLiteral("nobody@example.org")});
        addOutbox(QStringLiteral("a@example.org"), {}, QStringLiteral("one"), QStringLiteral("1"), {});
        addOutbox(QStringLiteral("b@example.org"), QStringLiteral("nobody@example.org"), QStringLiteral("two"),
                  QStringLiteral("2"), {});
        // The file does not exist, so this mail fails before a command for it is sent. The fourth
        // mail proves that the run goes on after both kinds of failure.
        addOutbox(QStringLiteral("c@example.org"), {}, QStringLiteral("three"), QStringLiteral("3"),
                  folder->filePath(QStringLiteral("missing.doc")));
        addOutbox(QStringLiteral("d@example.org"), {}, QStringLiteral("four"), QStringLiteral("4"), {});

        StartSendMail(true);
        QTRY_VERIFY_WITH_TIMEOUT(!SendMailRunning(), RunTimeoutMs);

        QCOMPARE(MailKinds(),
                 QStringList({QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")}));
        // No DATA after the refused recipient; the mail without its file never reaches the server.
        const QStringList commands = server->commands();
        const qsizetype refused = commands.indexOf(QStringLiteral("RCPT TO:<nobody@example.org>"));
        // indexOf gives -1 when the command is missing, and the next line would then look at the
        // wrong entry.
        QVERIFY(refused > 0);
        QCOMPARE(commands.value(refused + 1), QStringLiteral("RSET"));
        QVERIFY(!commands.contains(QStringLiteral("RCPT TO:<c@example.org>")));
        QCOMPARE(int(server->messages().size()), 2);

        TprogressFrm *progress = SendMailProgressWindow();
        QCOMPARE(progress->ProgressBar1->maximum(), 4);
        // The bar counts mails dealt with, failed ones included, so it ends at 4 of 4 though only
        // two were sent.
        QCOMPARE(progress->ProgressBar1->value(), 4);
        // Unlike after a clean run, the window stays open so that the reasons can be read.
        QVERIFY(progress->isVisible());
        const QString text = progress->Label1->text();
        QVERIFY2(text.startsWith(QStringLiteral("2 of 4 e-mails not sent")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("missing.doc")), qPrintable(text));
        QVERIFY2(frame->statusText() == text, qPrintable(frame->statusText()));

        // The next run tries the two again and nothing else.
        StartSendMail(false);
        QTRY_VERIFY_WITH_TIMEOUT(!SendMailRunning(), RunTimeoutMs);
        // The command list covers both runs: the refused recipient was tried once in each, the
        // mail already sent only in the first.
        QCOMPARE(server->commands().count(QStringLiteral("RCPT TO:<nobody@example.org>")), 2);
        QCOMPARE(server->commands().count(QStringLiteral("RCPT TO:<a@example.org>")), 1);
    }

    void quietRunsShowNothingAndAnEmptyOutboxConnectsNot()
    {
        startServer();
        TprogressFrm *progress = nullptr;
        // A run with an empty outbox opens no session. It is also the way to get the progress
        // window, so that the counter can be attached before the quiet run.
        StartSendMail(true);
        QTRY_VERIFY_WITH_TIMEOUT(!SendMailRunning(), RunTimeoutMs);
        progress = SendMailProgressWindow();
        ShowCounter counter;
        progress->installEventFilter(&counter);
        QCOMPARE(server->sessions(), 0);

        addOutbox(QStringLiteral("a@example.org"), {}, QStringLiteral("quiet"), QStringLiteral("q"), {});
        StartSendMail(false);
        QTRY_VERIFY_WITH_TIMEOUT(!SendMailRunning(), RunTimeoutMs);
        QCOMPARE(counter.shows, 0);
        QCOMPARE(MailKinds(), QStringList({QStringLiteral("2")}));

        // A start with progress during a quiet run shows the window from the next update on.
        addOutbox(QStringLiteral("b@example.org"), {}, QStringLiteral("loud"), QStringLiteral("l"), {});
        StartSendMail(false);
        // Called right after the quiet start, with no turn of the event loop in between, so it
        // meets a run that is still going and makes that run visible.
        StartSendMail(true);
        QTRY_VERIFY_WITH_TIMEOUT(!SendMailRunning(), RunTimeoutMs);
        QVERIFY(counter.shows > 0);
        // The counter is local to this test while the window lives on.
        progress->removeEventFilter(&counter);
    }

    void aServerThatCannotBeReachedLeavesTheRows()
    {
        startServer();
        const int port = server->port();
        server->stop();
        SetMailSmtpPort(port);
        addOutbox(QStringLiteral("a@example.org"), {}, QStringLiteral("x"), QStringLiteral("x"), {});
        StartSendMail(true);
        QTRY_VERIFY_WITH_TIMEOUT(!SendMailRunning(), RunTimeoutMs);
        TprogressFrm *progress = SendMailProgressWindow();
        // With no connection the window is hidden again. The reason stays in its label, and the
        // row keeps kind "1" for a later run.
        QVERIFY(!progress->isVisible());
        QVERIFY(progress->Label1->text().contains(OutboxConnectFailedText));
        QCOMPARE(MailKinds(), QStringList({QStringLiteral("1")}));
    }

    void aServerThatOffersTlsNeverSeesThePasswordInTheClear()
    {
        // The server offers STARTTLS with a certificate the client cannot trust: the client
        // upgrades, refuses the certificate and never logs in.
        SmtpServer::Options options;
        options.startTls = true;
        QVERIFY2(server->start(User, Password, options), qPrintable(server->error()));
        SetMailSmtpPort(server->port());
        addOutbox(QStringLiteral("a@example.org"), {}, QStringLiteral("x"), QStringLiteral("x"), {});
        StartSendMail(false);
        QTRY_VERIFY_WITH_TIMEOUT(!SendMailRunning(), RunTimeoutMs);
        const QStringList commands = server->commands();
        // Exactly two commands: after the failed handshake the client neither goes on in plain
        // text nor tries the login.
        QCOMPARE(commands.size(), 2);
        QVERIFY(commands[0].startsWith(QStringLiteral("EHLO ")));
        QCOMPARE(commands[1], QStringLiteral("STARTTLS"));
        QCOMPARE(MailKinds(), QStringList({QStringLiteral("1")}));
    }

    void aServerThatOfferedTlsGetsNoPlainSession()
    {
        // Trusted this time: the mail goes over TLS, and the host is remembered.
        SmtpServer::Options options;
        options.startTls = true;
        QVERIFY2(server->start(User, Password, options), qPrintable(server->error()));
        // Applies to the whole process, so it has to be emptied again before other tests run.
        SetMailTrustedCertificates(QFile::encodeName(server->certificateFile()));
        SetMailSmtpPort(server->port());
        addOutbox(QStringLiteral("a@example.org"), {}, QStringLiteral("over TLS"), QStringLiteral("x"), {});
        StartSendMail(false);
        QTRY_VERIFY_WITH_TIMEOUT(!SendMailRunning(), RunTimeoutMs);
        QCOMPARE(MailKinds(), QStringList({QStringLiteral("2")}));
        QCOMPARE(server->commands().value(1), QStringLiteral("STARTTLS"));
        QCOMPARE(MailSmtpTlsHost, QStringLiteral("127.0.0.1"));

        // The same host without the offer: refused before the login, and the status says why.
        SmtpServer plain;
        QVERIFY2(plain.start(User, Password), qPrintable(plain.error()));
        // Another port at the same address. The remembered host has no port, so this server falls
        // under the rule as well.
        SetMailSmtpPort(plain.port());
        addOutbox(QStringLiteral("b@example.org"), {}, QStringLiteral("not in the clear"), QStringLiteral("y"), {});
        StartSendMail(false);
        QTRY_VERIFY_WITH_TIMEOUT(!SendMailRunning(), RunTimeoutMs);
        SetMailTrustedCertificates({});
        QCOMPARE(MailKinds(), QStringList({QStringLiteral("2"), QStringLiteral("1")}));
        const QStringList commands = plain.commands();
        QVERIFY(commands.value(0).startsWith(QStringLiteral("EHLO ")));
        // Shows that the refusal comes before the login and that the password was never sent.
        for (const QString &command : commands)
            QVERIFY2(!command.startsWith(QStringLiteral("AUTH")), qPrintable(commands.join(QLatin1Char('\n'))));
        QCOMPARE(frame->statusText(), OutboxConnectFailedText + QLatin1Char(' ') + MailTlsMissingText());
    }

private:
    void startServer(const QStringList &refuse = {})
    {
        SmtpServer::Options options;
        options.refuse = refuse;
        QVERIFY2(server->start(User, Password, options), qPrintable(server->error()));
        // Set after the start, because the port is taken from the running server.
        SetMailSmtpPort(server->port());
    }

    // Adds a row the way the outbox expects it: kind "1", the sender's address, and the attachment
    // as a full path or empty. A failed check returns from this helper only, so the test goes on
    // without the row.
    void addOutbox(const QString &to, const QString &cc, const QString &subject, const QString &content,
                   const QString &attach)
    {
        db::Query rows(DataM->ADOConnection1, QStringLiteral("select * from mail"));
        // The query must be open before a row can be appended, and the values are written only
        // with Post.
        QVERIFY(rows.Open());
        QVERIFY(rows.Append());
        rows.setValue(QStringLiteral("kind"), QStringLiteral("1"));
        rows.setValue(QStringLiteral("ReadFlag"), QStringLiteral(" "));
        rows.setValue(QStringLiteral("from"), User);
        rows.setValue(QStringLiteral("to"), to);
        rows.setValue(QStringLiteral("cc"), cc);
        rows.setValue(QStringLiteral("subject"), subject);
        rows.setValue(QStringLiteral("content"), content);
        rows.setValue(QStringLiteral("attach"), attach);
        QVERIFY2(rows.Post(), qPrintable(rows.lastError()));
    }

    std::unique_ptr<TmainFrm> frame;
    std::unique_ptr<TestProgramFolder> folder;
    std::unique_ptr<SmtpServer> server;
};

// Creates a full widget application, which the main window and the progress window need.
QTEST_MAIN(OutboxTest)
#include "outbox_test.moc"
