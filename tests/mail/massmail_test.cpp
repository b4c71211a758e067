// Mass mailing against a real SMTP server (aiosmtpd with AUTH LOGIN) the test starts on
// loopback: the address list, the reconnects, the skip rule after a failure, stop and resume,
// and the log lines of a run.

#include "SmtpServer.h"

#include "client/core/Globals.h"
#include "client/mail/MailLineSession.h"
#include "client/mail/MassMail.h"

#include <QDir>
#include <QJsonArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Both the server's account and the settings file use this pair. The Latin letters "pw" in it are
// what the settings test searches for in the stored file, so a new password must keep them.
const QString User = QStringLiteral("sender@example.org");
const QString Password = QStringLiteral("群发 pw");

// Stands in for the log a run writes to. It records lines in order and answers each question the
// run asks without waiting, so the tests can compare complete logs.
class Recorder : public MassMailListener {
public:
    QStringList lines;
    // Called from inside log, after the line is stored, so a test can act at an exact point of a
    // run.
    std::function<void(const QString &)> onLine;
    void log(const QString &line) override
    {
        lines << line;
        if (onLine)
            onLine(line);
    }
    void clearLog() override { lines.clear(); }
    // Returns at once, so a pause the run asks for costs the test no time.
    void pause(int) override {}
    // Never asks for a stop; the stop test sets MassMailStop instead.
    bool stopping() override { return false; }
};

QString address(int i)
{
    return QStringLiteral("user%1@example.org").arg(i);
}

}  // namespace

class MassMailTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test. The new folder means that no list or settings file is
    // carried over, which the test without saved settings depends on. The server is only created
    // here; a test starts it with the options it needs.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("Data")));
        AppDir = dir->path() + QLatin1Char('/');
        server = std::make_unique<SmtpServer>();
    }

    // Runs after each test, also when a failed check made the test return early, so neither the
    // server nor the folder outlives it.
    void cleanup()
    {
        server.reset();
        dir.reset();
    }

    void importKeepsOnlyUsableLines()
    {
        const QString list = dir->filePath(QStringLiteral("list.txt"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // "@example.o" has 10 characters, so 40 letters give an address of 50, which is refused,
        // and 39 give one of 49, which is still accepted.
        const QString fifty = QString(40, QLatin1Char('x')) + QStringLiteral("@example.o");  // 50 characters
        const QString fortyNine = QString(39, QLatin1Char('y')) + QStringLiteral("@example.o");
        // Six lines go in: a good address, one with nothing before the @, one of 50 characters, an
        // empty line, one of 49 and the first address again. Three come out, in file order, and
        // the repeated address is kept.
        file.write(("a@example.org\r\n@example.org\r\n" + fifty.toLatin1() + "\r\n\r\n" + fortyNine.toLatin1()
                    + "\r\na@example.org\r\n"));
        file.close();
        // Starts from a value other than 0, so the check below proves that the import itself
        // rewinds the position.
        MassMailIndex = 7;
        QVERIFY(ImportMassMailAddresses(list));
        QCOMPARE(MassMailIndex.load(), 0);
        // A failed read becomes an empty list here, which fails the comparison instead of reading
        // an empty optional.
        QCOMPARE(ReadMassMailAddresses().value_or(QStringList()),
                 QStringList({QStringLiteral("a@example.org"), fortyNine, QStringLiteral("a@example.org")}));
    }

    void settingsSurviveSavingWithTheirPasswordScrambled()
    {
        // The values hold Chinese text and a line break in the body, so the round trip also covers
        // the encoding and a body of several lines.
        MassMailSettings s{User,
                           Password,
                           QStringLiteral("smtp.example.org"),
                           QStringLiteral("/tmp/附件.doc"),
                           QStringLiteral("通知"),
                           QStringLiteral("第一行\n第二行"),
                           true};
        QVERIFY(SaveMassMailSettings(s));
        QFile raw(MassMailSettingsPath());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray stored = raw.readAll();
        QVERIFY(!stored.contains("pw"));
        // The anonymous choice is the last line while no TLS host has been remembered; "Anonymous"
        // stands for true and "no" for false.
        QVERIFY(stored.endsWith("Anonymous\r\n"));
        // Masks out all but the read bits of group and others; both must be off, because the file
        // holds a password.
        QCOMPARE(QFile::permissions(MassMailSettingsPath()) & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        const auto loaded = LoadMassMailSettings();
        // Checked first, because the comparisons below dereference the optional.
        QVERIFY(loaded && !loaded->bodyMissing);
        QCOMPARE(loaded->settings.password, Password);
        QCOMPARE(loaded->settings.subject, s.subject);
        QCOMPARE(loaded->settings.body, s.body);
        QCOMPARE(loaded->settings.attach, s.attach);
        QVERIFY(loaded->settings.anonymous);
    }

    void aServerThatHangsUpEveryTenMailsIsReconnected()
    {
        SmtpServer::Options options;
        // With 25 mails and a hang-up after 10, the sessions carry 10, 10 and 5 mails: three
        // sessions, and so two reconnects in the log.
        options.dropAfter = 10;
        QVERIFY2(server->start(User, Password, options), qPrintable(server->error()));
        writeList(25);
        Recorder log;
        const MassMailResult result = RunMassMail(settings(false), server->port(), log);
        QCOMPARE(result.successes, 25);
        QCOMPARE(result.failures, 0);
        QCOMPARE(server->sessions(), 3);
        QCOMPARE(log.lines.first(), QStringLiteral(">E-mail server is connected ......"));
        QCOMPARE(log.lines.value(1), QStringLiteral(">Connected, start sending......"));
        QCOMPARE(log.lines.count(QStringLiteral(">Disconnect, reconnect mail server ..............")), 2);
        QCOMPARE(log.lines.count(QStringLiteral(">Re-establish the connection")), 2);
        QCOMPARE(log.lines.value(log.lines.size() - 2), QStringLiteral(">Send success: 25, Send failure: 0"));
        QCOMPARE(log.lines.last(), QStringLiteral(">Finish!"));
        const std::vector<QJsonObject> messages = server->messages();
        QCOMPARE(int(messages.size()), 25);
        // Message i went to address i alone, so a reconnect neither lost nor repeated a mail, and
        // each mail has one recipient in its envelope.
        for (int i = 0; i < 25; ++i) {
            QCOMPARE(messages[i].value(QStringLiteral("rcpt")).toArray().toVariantList(), QVariantList({address(i)}));
            QCOMPARE(messages[i].value(QStringLiteral("to")).toString(), address(i));
        }
        QCOMPARE(messages[0].value(QStringLiteral("subject")).toString(), QStringLiteral("群发 通知"));
        QCOMPARE(SmtpServer::bodyText(messages[0]), QStringLiteral("正文\n第二行"));
        QCOMPARE(messages[0].value(QStringLiteral("from")).toString(), User);

        // At the end of the list a new run connects, says so and sends nothing.
        Recorder again;
        RunMassMail(settings(false), server->port(), again);
        // There is no counter line, because no mail was tried.
        QCOMPARE(again.lines,
                 QStringList({QStringLiteral(">E-mail server is connected ......"),
                              QStringLiteral(">Connected, start sending......"), QStringLiteral(">Finish!")}));
        QCOMPARE(int(server->messages().size()), 25);
    }

    void aRefusedAddressPassesOverTheNextFive()
    {
        SmtpServer::Options options;
        // Users 0 to 2 go out, user 3 is refused, users 4 to 8 are passed over and users 9 to 11
        // go out. That makes 6 successes and 1 failure; the five skipped addresses count as
        // neither.
        options.refuse = {address(3)};
        QVERIFY2(server->start(User, Password, options), qPrintable(server->error()));
        writeList(12);
        Recorder log;
        const MassMailResult result = RunMassMail(settings(true), server->port(), log);
        QCOMPARE(result.successes, 6);
        QCOMPARE(result.failures, 1);
        QStringList tried;
        // "RCPT TO:<" is 9 characters long, so mid(9) starts at the address and chopped(1) takes
        // off the closing bracket.
        for (const QString &line : server->commands()) {
            if (line.startsWith(QStringLiteral("RCPT TO:")))
                tried << line.mid(9).chopped(1);
        }
        QCOMPARE(tried,
                 QStringList({address(0), address(1), address(2), address(3), address(9), address(10), address(11)}));
        // One counter line follows each address tried, and the skipped ones add none.
        const QStringList counters{QStringLiteral(">Send success: 1, Send failure: 0"),
                                   QStringLiteral(">Send success: 2, Send failure: 0"),
                                   QStringLiteral(">Send success: 3, Send failure: 0"),
                                   QStringLiteral(">Send success: 3, Send failure: 1"),
                                   QStringLiteral(">Send success: 4, Send failure: 1"),
                                   QStringLiteral(">Send success: 5, Send failure: 1"),
                                   QStringLiteral(">Send success: 6, Send failure: 1")};
        // The first two lines are the connection messages, so the counters begin at index 2.
        QCOMPARE(log.lines.mid(2, counters.size()), counters);
        // Anonymous: the sender text "hi", the envelope still the account's address.
        const QJsonObject first = server->messages().front();
        QCOMPARE(first.value(QStringLiteral("from")).toString(), QStringLiteral("hi <%1>").arg(User));
        QCOMPARE(first.value(QStringLiteral("reply_to")).toString(), QStringLiteral("hi <%1>").arg(User));
        QCOMPARE(first.value(QStringLiteral("mail_from")).toString(), User);
    }

    void stopThenStartGoesOnWithTheNextAddress()
    {
        QVERIFY2(server->start(User, Password), qPrintable(server->error()));
        writeList(5);
        Recorder log;
        // The flag is set while the run is still logging its second success, so the run has to
        // notice it before the third mail.
        log.onLine = [](const QString &line) {
            if (line == QStringLiteral(">Send success: 2, Send failure: 0"))
                MassMailStop = true;
        };
        RunMassMail(settings(false), server->port(), log);
        // The index names the next address to send to, not the last one sent: after users 0 and 1
        // it is 2.
        QCOMPARE(MassMailIndex.load(), 2);
        Recorder rest;
        // Nothing in this test clears MassMailStop, so this run sends only if RunMassMail does
        // that itself. Its counters begin again at zero: users 2, 3 and 4 make 3.
        const MassMailResult result = RunMassMail(settings(false), server->port(), rest);
        QCOMPARE(result.successes, 3);
        QCOMPARE(int(server->messages().size()), 5);
        QCOMPARE(server->messages()[2].value(QStringLiteral("to")).toString(), address(2));
    }

    void aServerThatIsNotThereEndsTheRunAtOnce()
    {
        QVERIFY2(server->start(User, Password), qPrintable(server->error()));
        // Starting and then stopping the server yields a port on which nothing listens any more.
        // The number is read while the server still runs.
        const int port = server->port();
        server->stop();
        writeList(3);
        Recorder log;
        RunMassMail(settings(false), port, log);
        // A failed connection ends the log without a counter or the finish line, and the index
        // stays at 0, so a later run begins with the first address.
        QCOMPARE(log.lines, QStringList({QStringLiteral(">E-mail server is connected ......"),
                                         QStringLiteral(">E-mail server connection failure!")}));
        QCOMPARE(MassMailIndex.load(), 0);
    }

    void aServerThatOfferedTlsGetsNoPlainSession()
    {
        // Trusted: the run goes over TLS, and the host is remembered in the saved settings,
        // whose other lines stay as they were.
        QVERIFY(SaveMassMailSettings(settings(false)));
        QFile raw(MassMailSettingsPath());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // Kept to compare byte for byte after the run: the file may only grow by the host line.
        const QByteArray saved = raw.readAll();
        raw.close();
        QCOMPARE(runOverTls(2), 2);
        // Command 0 is the greeting. value(1) gives an empty string if the list is shorter, so the
        // check fails without reading past the end.
        QCOMPARE(server->commands().value(1), QStringLiteral("STARTTLS"));
        QCOMPARE(MassMailTlsHost(), QStringLiteral("127.0.0.1"));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QCOMPARE(raw.readAll(), saved + "127.0.0.1\r\n");
        raw.close();
        // Saved again from the page's fields: the host is kept.
        QVERIFY(SaveMassMailSettings(settings(true)));
        QCOMPARE(MassMailTlsHost(), QStringLiteral("127.0.0.1"));
        QVERIFY(LoadMassMailSettings()->settings.anonymous);

        // The same host without the offer: refused before the login, and the log says why.
        SmtpServer plain;
        // This server has another port but the same address. The host is remembered without its
        // port, so the rule applies here too.
        QVERIFY2(plain.start(User, Password), qPrintable(plain.error()));
        writeList(2);
        Recorder refused;
        const MassMailResult result = RunMassMail(settings(false), plain.port(), refused);
        QCOMPARE(result.successes, 0);
        QCOMPARE(refused.lines, QStringList({QStringLiteral(">E-mail server is connected ......"),
                                             QStringLiteral(">E-mail server connection failure!"),
                                             QStringLiteral(">") + MailTlsMissingText()}));
        // The login must not even begin, since AUTH LOGIN would send the password merely base64
        // encoded.
        for (const QString &command : plain.commands())
            QVERIFY2(!command.startsWith(QStringLiteral("AUTH")), qPrintable(plain.commands().join(QLatin1Char('\n'))));
        QVERIFY(plain.messages().empty());
    }

    void aRunWithoutSavedSettingsRemembersTlsForTheSession()
    {
        QCOMPARE(runOverTls(1), 1);
        // The run must not create a settings file just to remember the host.
        QVERIFY(!QFile::exists(MassMailSettingsPath()));
        QCOMPARE(MassMailTlsHost(), QStringLiteral("127.0.0.1"));
        // The first save writes it.
        QVERIFY(SaveMassMailSettings(settings(false)));
        QFile raw(MassMailSettingsPath());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(raw.readAll().endsWith("no\r\n127.0.0.1\r\n"));
    }

private:
    // A run of `count` mails through the test's server offering STARTTLS with a trusted
    // certificate; how many went.
    int runOverTls(int count)
    {
        SmtpServer::Options options;
        options.startTls = true;
        // QVERIFY returns without a value and so cannot be used in a function returning int.
        // Instead, -1 never equals a requested count, so the caller's comparison fails.
        if (!server->start(User, Password, options)) {
            qWarning("%s", qPrintable(server->error()));
            return -1;
        }
        // This setting applies to the whole process, so it is set for this one run and emptied
        // again below.
        SetMailTrustedCertificates(QFile::encodeName(server->certificateFile()));
        writeList(count);
        Recorder log;
        const int successes = RunMassMail(settings(false), server->port(), log).successes;
        SetMailTrustedCertificates({});
        return successes;
    }

    // Also puts MassMailIndex back to 0 through the import, so the next run starts at address(0).
    // A failed check in here returns from this helper only, and the calling test goes on.
    void writeList(int count)
    {
        const QString list = dir->filePath(QStringLiteral("list.txt"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < count; ++i)
            file.write(address(i).toLatin1() + "\r\n");
        // Closed before the import, so that buffered lines are in the file when it is read.
        file.close();
        QVERIFY(ImportMassMailAddresses(list));
    }

    // Only the anonymous choice differs between tests. The port is not part of the settings;
    // RunMassMail takes it separately.
    MassMailSettings settings(bool anonymous)
    {
        return {User,
                Password,
                QStringLiteral("127.0.0.1"),
                {},
                QStringLiteral("群发 通知"),
                QStringLiteral("正文\n第二行"),
                anonymous};
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SmtpServer> server;
};

// Runs with a core application only, so the test needs no display.
QTEST_GUILESS_MAIN(MassMailTest)
#include "massmail_test.moc"
