// The whole receive as the mail page and the send pump start it: a real dovecot, a real
// database file made from the schema, the main window's status bar, the progress window and
// the message boxes.

#include "DovecotServer.h"
#include "MailSamples.h"
#include "ScriptServer.h"

#include "client/core/Globals.h"
#include "client/mail/MailLineSession.h"
#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/mail/Mailbox.h"
#include "client/mail/forms/MailPreview.h"
#include "client/mail/forms/ReceiveMail.h"
#include "client/mail/forms/TprogressFrm.h"
#include "client/mail/forms/TsetAccountFrm.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

const QString User = QStringLiteral("me@example.org");
// The space and the Chinese characters belong to the password and have to arrive within one PASS
// line, which session() compares in full.
const QString Password = QStringLiteral("pw 口令");
// An upper limit, not a delay: waitForRun() returns as soon as the run is over.
constexpr int RunTimeoutMs = 60000;

// A file that cannot be opened gives a marker text, so a failed comparison tells it from an empty
// file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The mask drops the file type and keeps the permission bits: 0100600 becomes 0600. A path that
// cannot be read gives 0, which matches none of the expected modes.
unsigned modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

// ReceiveMail() returns while the receive is still running, and MailReceiving falls back to false
// when it is over, so a test starts it, calls waitForRun() and then looks at the results. The
// account, the database and the options are globals that init() sets afresh for each test and data
// row; a test changes them after that and before it calls ReceiveMail().
class ReceiveTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        gui_thread::init();
        // One main window serves the whole class, which is why init() empties its status text.
        frame = std::make_unique<TmainFrm>();
    }

    void init()
    {
        programDir = std::make_unique<QTemporaryDir>();
        QVERIFY(programDir->isValid());
        AppDir = programDir->path() + QLatin1Char('/');
        // The folder has to be there before the database file can be created in it; the account
        // file config.dat is looked for in it too.
        QDir(programDir->path()).mkpath(QStringLiteral("Data"));
        const QString database = programDir->filePath(QStringLiteral("Data/tavdb.db"));
        QString error;
        QVERIFY2(db::applySchema(database, QStringLiteral(TAV_SCHEMA_FILE), &error), qPrintable(error));
        // Opened after the schema is in place, as the data module works on the tables it creates.
        dataModule = TDataM::Create(database, &error);
        QVERIFY2(dataModule, qPrintable(error));
        // A plain pointer for the program's code; dataModule keeps the ownership, and cleanup()
        // clears this one first.
        DataM = dataModule.get();

        MailAddress = User;
        MailPassword = Password;
        MailPop3Host = QStringLiteral("127.0.0.1");
        MailSmtpHost = QStringLiteral("127.0.0.1");
        MailKeepCopy = true;
        MailPop3TlsHost.clear();
        MailSmtpTlsHost.clear();
        MailReceiving = false;
        frame->SetStatusText(QString());
        shown.clear();
        // Message boxes are answered at once and their texts kept; a real one would wait for a
        // click that never comes.
        ui::setMessageHandler([this](const ui::MessageRequest &r) {
            shown << r.text;
            return ui::Answer::Ok;
        });
        server = std::make_unique<DovecotServer>();
    }

    void cleanup()
    {
        // server is still null when init() stopped before making it.
        if (QTest::currentTestFailed() && server)
            qWarning().noquote() << server->log();
        server.reset();
        // Cleared before the module is destroyed, so the global never points to a dead object. The
        // directory goes last, since the database file lies in it.
        DataM = nullptr;
        dataModule.reset();
        programDir.reset();
    }

    void cleanupTestCase() { frame.reset(); }

    void storesNewMailsOnceWhileCopiesStay()
    {
        startServer({{samples::multipartMail()}, {samples::plainGbkMail()}, {samples::base64InBodyMail()}});
        ReceiveMail(true);
        // Checked right after the call: the flag, the status text and the progress window are set
        // before ReceiveMail() returns.
        QVERIFY(MailReceiving);
        QCOMPARE(frame->statusText(), QStringLiteral("Connecting server, please wait ..."));
        // A QPointer turns null when its object is destroyed, so the check after the run shows
        // that the window is gone and not merely hidden.
        QPointer<TprogressFrm> progress = findProgress();
        QVERIFY(progress && progress->isVisible());
        waitForRun();
        QVERIFY(progress.isNull());
        QCOMPARE(frame->statusText(), QStringLiteral("You have 3 new e-mail"));
        QVERIFY(shown.isEmpty());

        // LIST, TOP and RETR for each mail but no DELE, because init() asks for copies to be kept.
        QStringList perMessage;
        for (int i = 1; i <= 3; ++i)
            perMessage << QStringLiteral("LIST %1").arg(i) << QStringLiteral("TOP %1 0").arg(i)
                       << QStringLiteral("RETR %1").arg(i);
        QCOMPARE(server->commands(), session(perMessage));
        QCOMPARE(server->messageCount(), 3);

        // The rows, in the order they came, with the column defaults the receive relies on.
        db::Query rows(DataM->ADOConnection1, QStringLiteral("select * from mail order by rowid"));
        QVERIFY(rows.Open());
        QCOMPARE(rows.RecordCount(), 3);
        // The test does not reopen the data module's own query, so this shows that the receive has
        // brought it up to date.
        QCOMPARE(DataM->mailQuery.RecordCount(), 3);
        rows.First();
        QCOMPARE(rows.asText(QStringLiteral("kind")), QStringLiteral("0"));
        QCOMPARE(rows.asText(QStringLiteral("ReadFlag")), QStringLiteral("New"));
        QCOMPARE(rows.asText(QStringLiteral("FROM")), QStringLiteral("张三 <zhang@example.org>"));
        QCOMPARE(rows.asText(QStringLiteral("TO")), QStringLiteral("Li Si <li@example.org>, 王五 <wang@example.org>"));
        QCOMPARE(rows.asText(QStringLiteral("CC")), QStringLiteral("chen@example.org"));
        QCOMPARE(rows.asText(QStringLiteral("SUBJECT")), QStringLiteral("中文测试"));
        QVERIFY(rows.asText(QStringLiteral("CONTENT")).startsWith(QStringLiteral("<html><body>中 html")));
        // The column holds local time without a zone, so the expected text is computed from the
        // UTC time and the test passes in any time zone. At UTC+8, 02:20:30Z reads "12-15-2026
        // 10:20:30".
        const QDateTime sent = QDateTime::fromString(QStringLiteral("2026-12-15T02:20:30Z"), Qt::ISODate).toLocalTime();
        QCOMPARE(rows.asText(QStringLiteral("DATE")), sent.toString(QStringLiteral("MM-dd-yyyy hh:mm:ss")));
        // Whole KiB, rounded down: 2500 bytes would give 2.
        QCOMPARE(rows.asInt(QStringLiteral("Size")), qint64(samples::multipartMail().size() / 1024));
        const QString folder = rows.asText(QStringLiteral("ATTACH"));
        QVERIFY(folder.startsWith(MailboxPath() + QLatin1Char('/')));
        // The length 9 is given because the data starts with a zero byte, where a plain literal
        // would end: two bytes, "binary", and one more. The literal is split after \x01 because
        // the 'b' that follows is a hex digit and would be read into the escape.
        QCOMPARE(readAll(folder + QStringLiteral("/中文.bin")), QByteArray("\x00\x01"
                                                                           "binary\xff",
                                                                           9));
        // The name is decoded, but the content stays the GBK bytes that were sent.
        QCOMPARE(readAll(folder + QStringLiteral("/附件.doc")), samples::gbk(u"doc 内容"));
        rows.Next();
        QCOMPARE(rows.asText(QStringLiteral("SUBJECT")), QStringLiteral("你好"));
        QCOMPARE(rows.asText(QStringLiteral("CONTENT")).trimmed(), QStringLiteral("没有标签的正文"));
        QCOMPARE(rows.asInt(QStringLiteral("Size")), qint64(1));
        QVERIFY(rows.asText(QStringLiteral("ATTACH")).isEmpty());
        // No time of receipt is put in place of the missing value.
        QVERIFY(rows.asText(QStringLiteral("DATE")).isEmpty());
        rows.Next();
        QCOMPARE(rows.asText(QStringLiteral("CONTENT")), QStringLiteral("正文在这里"));
        QCOMPARE(mailIds(), (QStringList{QStringLiteral("<multi-1@example.org>"), QStringLiteral("<plain-2@example.org>"),
                                         QStringLiteral("<inner-3@example.org>")}));

        // The same mails on the server again: nothing is stored twice.
        server->clearCommands();
        ReceiveMail(false);
        // A quiet receive makes the progress window too but leaves it hidden, so it is found and
        // not visible.
        QVERIFY(findProgress() && !findProgress()->isVisible());
        waitForRun();
        QCOMPARE(frame->statusText(), QStringLiteral("No new mail"));
        // The ids are in the headers, so LIST and TOP are still needed for each mail. No RETR
        // follows, as mailid already holds the three ids.
        QCOMPARE(server->commands(),
                 session({QStringLiteral("LIST 1"), QStringLiteral("TOP 1 0"), QStringLiteral("LIST 2"),
                          QStringLiteral("TOP 2 0"), QStringLiteral("LIST 3"), QStringLiteral("TOP 3 0")}));
        QCOMPARE(rowCount(QStringLiteral("mail")), 3);
        QCOMPARE(server->messageCount(), 3);
    }

    void withoutCopiesKnownMailsAreDeletedToo()
    {
        startServer({{samples::plainGbkMail()}, {samples::multipartMail(), true}, {samples::base64InBodyMail()}});
        // Makes the first mail a known one without a receive before it; there is no row for it in
        // the mail table.
        execute(QStringLiteral("insert into mailid (msgid) values ('<plain-2@example.org>')"));
        MailKeepCopy = false;
        ReceiveMail(true);
        waitForRun();
        // The known mail is deleted unread; the one whose header fails stays, unstored.
        QCOMPARE(server->commands(),
                 session({QStringLiteral("LIST 1"), QStringLiteral("TOP 1 0"), QStringLiteral("DELE 1"),
                          QStringLiteral("LIST 2"), QStringLiteral("TOP 2 0"), QStringLiteral("LIST 3"),
                          QStringLiteral("TOP 3 0"), QStringLiteral("RETR 3"), QStringLiteral("DELE 3")}));
        QCOMPARE(frame->statusText(), QStringLiteral("You have 1 new e-mail"));
        // Just the third mail: the known one gets no row, although it leaves the server.
        QCOMPARE(rowCount(QStringLiteral("mail")), 1);
        QCOMPARE(server->messageCount(), 1);
        QVERIFY(!mailIds().contains(QStringLiteral("<multi-1@example.org>")));
    }

    // The mailbox, each mail's folder, its attachments and the preview are the user's alone from
    // their creation, though the umask would let everybody read them.
    void mailFilesAreTheUsersAlone()
    {
        // Under 022 a new folder would come out as 0755 and a new file as 0644, so the 0700 and
        // 0600 below have to be set by the program and cannot come from a strict umask of whoever
        // runs the test.
        const mode_t savedMask = ::umask(022);
        startServer({{samples::multipartMail()}});
        ReceiveMail(false);
        waitForRun();
        db::Query rows(DataM->ADOConnection1, QStringLiteral("select ATTACH from mail"));
        QVERIFY(rows.Open());
        const QString folder = rows.asText(QStringLiteral("ATTACH"));
        QVERIFY(!folder.isEmpty());
        // Shown twice, first as plain text and then as HTML, to check the mode both when the
        // preview file is created and after it is written again.
        ShowMailText(nullptr, QStringLiteral("line one\r\nline two"), true);
        const QString preview = MailPreviewFile();
        QCOMPARE(modeOf(preview), 0600u);
        ShowMailText(nullptr, QStringLiteral("<html><body>mail</body></html>"), false);
        ::umask(savedMask);

        QCOMPARE(modeOf(MailboxPath()), 0700u);
        QCOMPARE(modeOf(folder), 0700u);
        // Hidden files are listed as well, so a leftover whose name starts with a dot would spoil
        // the count.
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files.size(), 2);
        for (const QString &name : files)
            QCOMPARE(modeOf(QDir(folder).filePath(name)), 0600u);
        QCOMPARE(modeOf(preview), 0600u);
        // The file begins with the UTF-8 byte order mark and holds the second text alone: it is
        // replaced, not appended to.
        QCOMPARE(readAll(preview), QByteArray("\xEF\xBB\xBF<html><body>mail</body></html>"));
    }

    void aMailWhoseAttachmentCannotBeSavedStaysOnTheServer()
    {
        // A plain file where the mailbox folder belongs: no attachment folder can be made.
        QFile blocker(MailboxPath());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        startServer({{samples::multipartMail()}, {samples::plainGbkMail()}});
        MailKeepCopy = false;
        ReceiveMail(false);
        waitForRun();
        // The mail without attachments is stored and deleted; the other is neither.
        QVERIFY2(frame->statusText().startsWith(QStringLiteral("You have 1 new e-mail; 1 e-mail left on the server, its "
                                                               "attachment cannot be saved: ")
                                                + MailboxPath()),
                 qPrintable(frame->statusText()));
        QCOMPARE(rowCount(QStringLiteral("mail")), 1);
        QCOMPARE(server->messageCount(), 1);
        // The id must not be recorded for a mail that was not stored, or the next receive would
        // take it for a known one and delete it unread.
        QVERIFY(!mailIds().contains(QStringLiteral("<multi-1@example.org>")));

        // The next receive, with the folder back, takes it.
        QVERIFY(QFile::remove(MailboxPath()));
        ReceiveMail(false);
        waitForRun();
        // Counts this run alone, while the table now has both rows.
        QCOMPARE(frame->statusText(), QStringLiteral("You have 1 new e-mail"));
        QCOMPARE(rowCount(QStringLiteral("mail")), 2);
        QCOMPARE(server->messageCount(), 0);
        QVERIFY(mailIds().contains(QStringLiteral("<multi-1@example.org>")));
    }

    // A name no file may have (a right-to-left override would show "gpj.exe" as "exe.jpg") never
    // comes right: the mail is stored and deleted without that file, and says so.
    void anAttachmentThatCanNeverBeSavedIsLeftOutAndSaidInTheMail()
    {
        startServer({{samples::disguisedNameMail()}});
        MailKeepCopy = false;
        ReceiveMail(false);
        waitForRun();
        // The opposite of the blocked folder above: there a later try can succeed and the mail
        // waits on the server, here it cannot, so the mail is taken without the file.
        QCOMPARE(frame->statusText(), QStringLiteral("You have 1 new e-mail; 1 e-mail stored without an attachment that "
                                                     "cannot be saved: its name cannot be used as a file name"));
        QCOMPARE(rowCount(QStringLiteral("mail")), 1);
        QCOMPARE(server->messageCount(), 0);
        const QString folder = attachFolder(QStringLiteral("disguised"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.pdf")});
        // The note is added to the stored text after an empty line, so the reader still learns of
        // the missing file when the status bar has moved on.
        QCOMPARE(queryText(QStringLiteral("select CONTENT from mail")),
                 QStringLiteral("two files\r\n\r\nAn attachment was not saved: its name cannot be used as a file name."));
    }

    // Five attachments of one name (as phones send them) and one name longer than a file name
    // may be: every file is saved, every mail stored and deleted on the server.
    void attachmentsOfOneNameAndOfALongNameAreAllSaved()
    {
        startServer({{samples::phonePhotosMail()}, {samples::longNameMail()}});
        MailKeepCopy = false;
        ReceiveMail(false);
        waitForRun();
        QCOMPARE(frame->statusText(), QStringLiteral("You have 2 new e-mail"));
        QCOMPARE(rowCount(QStringLiteral("mail")), 2);
        QCOMPARE(server->messageCount(), 0);

        const QString photos = attachFolder(QStringLiteral("photos"));
        // The first attachment keeps its name and the later ones are numbered from 2, before the
        // extension.
        QStringList expected{QStringLiteral("photo.jpg")};
        for (int n = 2; n <= 5; ++n)
            expected << QStringLiteral("photo (%1).jpg").arg(n);
        QStringList files = QDir(photos).entryList(QDir::Files | QDir::Hidden);
        // Both lists are sorted by the same rule, because a directory listing need not follow the
        // order of arrival: "photo (2).jpg" sorts before "photo.jpg", as a space comes before a
        // dot.
        files.sort();
        QStringList sorted = expected;
        sorted.sort();
        QCOMPARE(files, sorted);
        // File n holds "picture n", so no file was overwritten and the numbers follow the order in
        // the mail.
        for (int n = 1; n <= 5; ++n)
            QCOMPARE(readAll(QDir(photos).filePath(expected[n - 1])), QByteArray("picture ") + QByteArray::number(n));

        const QString longFolder = attachFolder(QStringLiteral("long name"));
        // File names are limited to 255 bytes on the usual Linux file systems, and this character
        // takes 3 bytes in UTF-8: 83 of them and ".pdf" make 249 + 4 = 253, while 84 would make
        // 256. The cut falls between characters and keeps the extension.
        const QString cut = QString(83, QChar(u'长')) + QStringLiteral(".pdf");
        QCOMPARE(QDir(longFolder).entryList(QDir::Files | QDir::Hidden), QStringList{cut});
        QCOMPARE(readAll(QDir(longFolder).filePath(cut)), QByteArray("the long one"));
        QVERIFY(!queryText(QStringLiteral("select CONTENT from mail where SUBJECT='long name'"))
                     .contains(QStringLiteral("not saved")));
    }

    void wrongPasswordIsAConnectionFailure_data()
    {
        // Two rows, for a receive the user watches and one in the background; init() and cleanup()
        // run around each.
        QTest::addColumn<bool>("showProgress");
        QTest::newRow("shown") << true;
        QTest::newRow("quiet") << false;
    }
    void wrongPasswordIsAConnectionFailure()
    {
        QFETCH(bool, showProgress);
        startServer({{samples::plainGbkMail()}});
        MailPassword = QStringLiteral("wrong");
        ReceiveMail(showProgress);
        waitForRun();
        const QString failure = QStringLiteral(
            "E-mail server connection failure, network congestion or incorrect account setup!");
        QCOMPARE(frame->statusText(), failure);
        // The status bar tells the failure in both cases, but a message box comes up only for the
        // receive that shows its progress.
        QCOMPARE(shown, showProgress ? QStringList{failure} : QStringList());
        QVERIFY(!findProgress());
        QCOMPARE(rowCount(QStringLiteral("mail")), 0);
        QCOMPARE(server->messageCount(), 1);
    }

    void aServerThatOfferedTlsGetsNoPlainSession()
    {
        ScriptServer secure;
        QVERIFY2(secure.start(QStringLiteral(TAV_HOSTILE_SERVER_SCRIPT),
                              {QStringLiteral("--protocol"), QStringLiteral("pop3"), QStringLiteral("--tls-dir"),
                               secure.folder()}),
                 qPrintable(secure.error()));
        // The TLS handshake succeeds only if the test server's own certificate is accepted. The
        // setting is global and is taken back before the final checks.
        SetMailTrustedCertificates(QFile::encodeName(secure.filePath(QStringLiteral("cert.pem"))));
        // Set after start(), when the port is known.
        SetMailPop3Port(secure.port());
        ReceiveMail(false);
        waitForRun();
        QCOMPARE(frame->statusText(), QStringLiteral("You have 2 new e-mail"));
        // STLS follows CAPA directly, so the login that comes later is already encrypted.
        QCOMPARE(linesOf(secure).mid(0, 2), (QStringList{QStringLiteral("CAPA"), QStringLiteral("STLS")}));
        // Remembered where the account lives.
        QCOMPARE(MailPop3TlsHost, QStringLiteral("127.0.0.1"));
        // The host is also written to the account file, so it is still remembered after a restart.
        // It stands in the last line but one, and the last line is empty.
        QVERIFY(readAll(programDir->filePath(QStringLiteral("Data/config.dat"))).endsWith("\r\n127.0.0.1\r\n\r\n"));

        // The offer stripped on the way: the session is refused before the login.
        ScriptServer stripped;
        // Started without the certificate folder, so it has no STLS to offer. It has another port
        // but the same host, and the host is what was remembered.
        QVERIFY2(stripped.start(QStringLiteral(TAV_HOSTILE_SERVER_SCRIPT),
                                {QStringLiteral("--protocol"), QStringLiteral("pop3")}),
                 qPrintable(stripped.error()));
        SetMailPop3Port(stripped.port());
        ReceiveMail(true);
        waitForRun();
        SetMailTrustedCertificates({});
        const QString failure = QStringLiteral(
                                    "E-mail server connection failure, network congestion or incorrect account setup! ")
                                + MailTlsMissingText();
        QCOMPARE(frame->statusText(), failure);
        QCOMPARE(shown, QStringList{failure});
        // CAPA is the last thing sent: neither the user name nor the password goes out in plain
        // text.
        QCOMPARE(linesOf(stripped), QStringList{QStringLiteral("CAPA")});
        // Still the two mails of the first receive.
        QCOMPARE(rowCount(QStringLiteral("mail")), 2);
    }

    void anEndlessLineEndsTheReceiveWithItsReason()
    {
        ScriptServer hostile;
        QVERIFY2(hostile.start(QStringLiteral(TAV_HOSTILE_SERVER_SCRIPT),
                               {QStringLiteral("--protocol"), QStringLiteral("pop3"), QStringLiteral("--mode"),
                                QStringLiteral("endless-line")}),
                 qPrintable(hostile.error()));
        SetMailPop3Port(hostile.port());
        ReceiveMail(false);
        waitForRun();
        // A break after the login is not reported as a connection failure: the status gives the
        // result so far, here no mail, and then the reason.
        QCOMPARE(frame->statusText(),
                 QStringLiteral("No new mail; the receive ended early, the server sent a line longer than 64 KiB"));
        // The connection is dropped without a farewell, since the server's answer to the last
        // command never came to an end.
        QVERIFY(!linesOf(hostile).contains(QStringLiteral("QUIT")));
    }

    void mailIdsFallFrom301To201()
    {
        startServer({{samples::plainGbkMail()}, {samples::base64InBodyMail()}});
        // execute() uses the same connection, so the 300 inserts form one transaction. It has to
        // be committed before the receive begins to write.
        db::Transaction fill(DataM->ADOConnection1);
        for (int i = 1; i <= 300; ++i)
            execute(QStringLiteral("insert into mailid (msgid) values ('<old-%1>')").arg(i));
        QVERIFY(fill.commit());
        ReceiveMail(false);
        waitForRun();
        QCOMPARE(frame->statusText(), QStringLiteral("You have 2 new e-mail"));
        // The first new id makes 301; before the second the oldest 101 go: 200 old and the new one.
        const QStringList ids = mailIds();
        // Ids old-102 to old-300 are 199, and the two new ones make 201. It takes two new mails to
        // see this: the first goes over the limit, the second is added to the shortened list.
        QCOMPARE(ids.size(), 201);
        QCOMPARE(ids.first(), QStringLiteral("<old-102>"));
        QVERIFY(!ids.contains(QStringLiteral("<old-101>")));
        QCOMPARE(ids.mid(ids.size() - 2),
                 (QStringList{QStringLiteral("<plain-2@example.org>"), QStringLiteral("<inner-3@example.org>")}));
    }

    void aRunningReceiveTurnsASecondCallAway()
    {
        startServer({{samples::plainGbkMail()}});
        ReceiveMail(false);
        ReceiveMail(true);
        // The second call asked for a visible window. That it is still hidden shows that the call
        // did not take over the running receive.
        QVERIFY(!findProgress()->isVisible());
        waitForRun();
        // One session in the log: the second call neither connected nor waited for its turn.
        QCOMPARE(server->commands(),
                 session({QStringLiteral("LIST 1"), QStringLiteral("TOP 1 0"), QStringLiteral("RETR 1")}));
        QCOMPARE(rowCount(QStringLiteral("mail")), 1);
        QCOMPARE(frame->statusText(), QStringLiteral("You have 1 new e-mail"));
    }

    void anEmptyMailboxHasNoNewMail()
    {
        startServer({});
        ReceiveMail(true);
        waitForRun();
        // The same text as for a mailbox with known mails only; an empty one is no failure.
        QCOMPARE(frame->statusText(), QStringLiteral("No new mail"));
        QCOMPARE(server->commands(), session({}));
    }

    void withoutAnAccountTheDialogComesFirst()
    {
        startServer({{samples::plainGbkMail()}});
        MailAddress.clear();
        // Cancelled: nothing happens and nothing is said.
        answerAccountDialog(false);
        ReceiveMail(true);
        QVERIFY(!MailReceiving);
        QVERIFY(frame->statusText().isEmpty());
        // Not even a CAPA: without an account no connection is tried.
        QVERIFY(server->commands().isEmpty());

        // Filled in and confirmed: the receive goes on with the new account.
        answerAccountDialog(true);
        ReceiveMail(false);
        waitForRun();
        QCOMPARE(MailAddress, User);
        QCOMPARE(frame->statusText(), QStringLiteral("You have 1 new e-mail"));
        // Confirming also saves the account: init() makes no such file.
        QVERIFY(QFile::exists(programDir->filePath(QStringLiteral("Data/config.dat"))));
    }

private:
    // The receive finds the server through the global port, so it is set each time a server has
    // started.
    void startServer(const std::vector<DovecotServer::Message> &messages)
    {
        QVERIFY2(server->start(User, Password, messages), qPrintable(server->error()));
        SetMailPop3Port(server->port());
    }

    static QStringList session(const QStringList &commands)
    {
        return QStringList{QStringLiteral("CAPA"), QStringLiteral("USER ") + User, QStringLiteral("PASS ") + Password,
                           QStringLiteral("STAT")}
               + commands + QStringList{QStringLiteral("QUIT")};
    }

    static QStringList linesOf(const ScriptServer &server)
    {
        QStringList lines;
        for (const QJsonObject &record : server.records()) {
            // Not each record is a line from the client; those without a "line" entry are passed
            // over.
            if (record.contains(QStringLiteral("line")))
                lines << record.value(QStringLiteral("line")).toString();
        }
        return lines;
    }

    // The macro keeps the event loop running while it waits, so timers, windows and calls queued
    // for this thread go on. A blocking wait would hold them up.
    void waitForRun() { QTRY_VERIFY_WITH_TIMEOUT(!MailReceiving, RunTimeoutMs); }

    // Looks through the top-level windows, hidden ones included, so a caller that cares has to
    // check isVisible() itself.
    static TprogressFrm *findProgress()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *progress = qobject_cast<TprogressFrm *>(w))
                return progress;
        }
        return nullptr;
    }

    // Answers the account dialog once it is open: fills it and confirms, or cancels it.
    void answerAccountDialog(bool confirm)
    {
        // The timer fires when an event loop next runs, which is the dialog's own loop inside
        // ReceiveMail().
        QTimer::singleShot(0, this, [this, confirm] { fillAccountDialog(confirm); });
    }
    void fillAccountDialog(bool confirm)
    {
        auto *dialog = qobject_cast<TsetAccountFrm *>(QApplication::activeModalWidget());
        // The dialog may not be open yet when the timer fires; the answer is then tried again
        // after 20 ms.
        if (!dialog) {
            QTimer::singleShot(20, this, [this, confirm] { fillAccountDialog(confirm); });
            return;
        }
        if (!confirm) {
            dialog->Button2->click();
            return;
        }
        dialog->Edit1->setText(User);
        dialog->Edit2->setText(Password);
        dialog->Edit3->setText(QStringLiteral("127.0.0.1"));
        dialog->Edit4->setText(QStringLiteral("127.0.0.1"));
        dialog->Button1->click();
    }

    void execute(const QString &sql)
    {
        db::Query q(DataM->ADOConnection1, sql);
        QVERIFY2(q.ExecSQL(), qPrintable(q.lastError()));
    }

    // Gives the first column of the first row. The marker text makes a failed query stand out from
    // an empty column.
    QString queryText(const QString &sql)
    {
        db::Query q(DataM->ADOConnection1, sql);
        return q.Open() ? q.asText(q.fieldNames().value(0)) : QStringLiteral("<no row>");
    }

    QString attachFolder(const QString &subject)
    {
        db::Query q(DataM->ADOConnection1, QStringLiteral("select ATTACH from mail where SUBJECT=:s"));
        // Bound as a parameter, so a subject with a quote in it needs no escaping.
        q.bind(QStringLiteral("s"), subject);
        return q.Open() ? q.asText(QStringLiteral("ATTACH")) : QString();
    }

    int rowCount(const QString &table)
    {
        // A table name cannot be a bound parameter, so it is joined to the text; callers pass
        // fixed names. -1 tells a failed query from an empty table.
        db::Query q(DataM->ADOConnection1, QStringLiteral("select count(*) as n from ") + table);
        return q.Open() ? int(q.asInt(QStringLiteral("n"))) : -1;
    }

    QStringList mailIds()
    {
        QStringList ids;
        // By rowid, the order of insertion, on which the check that the oldest ids are dropped
        // depends.
        db::Query q(DataM->ADOConnection1, QStringLiteral("select msgid from mailid order by rowid"));
        if (q.Open()) {
            for (q.First(); !q.Eof(); q.Next())
                ids << q.asText(QStringLiteral("msgid"));
        }
        return ids;
    }

    std::unique_ptr<TmainFrm> frame;
    std::unique_ptr<QTemporaryDir> programDir;
    std::unique_ptr<TDataM> dataModule;
    std::unique_ptr<DovecotServer> server;
    QStringList shown;
};

// Creates the application object and runs the slots. The class with Q_OBJECT is defined in this
// source file, so the generated moc code has to be included after it.
QTEST_MAIN(ReceiveTest)
#include "receive_test.moc"
