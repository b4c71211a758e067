// What a hostile mail server can make velbo do: the reading of answers over bytes, then the
// receive and the SMTP client against servers of the test that send an endless line, a huge
// message, a message larger than announced, an answer without end, or strip the TLS offer of a
// server that had it. Memory is the test process's own peak over the run.

#include "ScriptServer.h"

#include "client/mail/MailLineSession.h"
#include "client/mail/MailReceive.h"
#include "client/mail/MailReply.h"
#include "client/mail/Pop3Client.h"
#include "client/mail/SmtpClient.h"

#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <iostream>

namespace {

// ---- the reading over bytes

TEST(MailLineBuffer, SplitsLinesAndRefusesOnlyWhatCannotBeALine)
{
    // The field end is what next() gives once the input is used up, or TooLong where reading stops
    // early.
    struct Case {
        const char *name;
        QByteArray input;
        QList<QByteArray> lines;
        MailLineBuffer::Next end;
    };
    // Exactly the limit, without a line end: the limit counts the text of a line, not its CR LF.
    const QByteArray longest(MailLineLimit, 'a');
    // A trailing CR at the limit is not yet too long, because an LF may follow and make it a line
    // end. One more text byte is refused at once, without waiting for the end of the line. Good
    // lines before the long one are still handed out, and text without a line end, such as
    // "three", stays in the buffer.
    const std::vector<Case> cases{
        {"crlf and lf", "one\r\ntwo\nthree", {"one", "two"}, MailLineBuffer::Next::NeedMore},
        {"empty lines", "\r\n\n", {"", ""}, MailLineBuffer::Next::NeedMore},
        {"a lone cr stays", "a\rb\r\n", {"a\rb"}, MailLineBuffer::Next::NeedMore},
        {"the longest line", longest + "\r\n", {longest}, MailLineBuffer::Next::NeedMore},
        {"the longest line, its cr still to come", longest + "\r", {}, MailLineBuffer::Next::NeedMore},
        {"one byte more, ended", longest + "b\r\n", {}, MailLineBuffer::Next::TooLong},
        {"one byte more, open", longest + "b", {}, MailLineBuffer::Next::TooLong},
        {"after good lines", "ok\r\n" + longest + "bb", {"ok"}, MailLineBuffer::Next::TooLong},
    };
    for (const Case &c : cases) {
        // Whole, and byte by byte: the result may not depend on how the bytes come.
        for (const qsizetype step : {c.input.size(), qsizetype(1)}) {
            MailLineBuffer buffer;
            QList<QByteArray> lines;
            MailLineBuffer::Next next = MailLineBuffer::Next::NeedMore;
            // TooLong is final for a buffer, so nothing more is fed after it; going on would
            // overwrite the result that is compared below.
            for (qsizetype at = 0; at < c.input.size() && next != MailLineBuffer::Next::TooLong; at += step) {
                buffer.append(c.input.constData() + at, std::min(step, c.input.size() - at));
                QByteArray line;
                // One piece can hold several lines, so the buffer is drained before the next
                // append. The loop leaves NeedMore or TooLong in next, and the last such value is
                // the one compared.
                while ((next = buffer.next(&line)) == MailLineBuffer::Next::Line)
                    lines << line;
            }
            EXPECT_EQ(lines, c.lines) << c.name << ", step " << step;
            EXPECT_EQ(next, c.end) << c.name << ", step " << step;
        }
    }
}

TEST(Pop3MultiLine, TakesStuffedLinesUpToTheLimit)
{
    // "..dot" loses its stuffed dot and is kept as ".dot" with CR LF, 6 bytes; the empty line adds
    // 2, which makes 8 of the 20 allowed. The single dot ends the answer and is not part of the
    // text.
    Pop3MultiLine body(20);
    EXPECT_EQ(body.add("..dot"), Pop3MultiLine::State::More);
    EXPECT_EQ(body.add(""), Pop3MultiLine::State::More);
    EXPECT_EQ(body.add("."), Pop3MultiLine::State::Done);
    EXPECT_EQ(body.text(), QByteArray(".dot\r\n\r\n"));

    Pop3MultiLine small(10);
    EXPECT_EQ(small.add("12345678"), Pop3MultiLine::State::More);  // 10 bytes with CR LF
    // Even an empty line costs 2 bytes for its CR LF: 10 + 2 is over the limit of 10. The refused
    // line is not added, so the text stays at 10 bytes.
    EXPECT_EQ(small.add(""), Pop3MultiLine::State::TooLarge);
    EXPECT_EQ(small.text().size(), 10);
}

TEST(SmtpReply, ReadsCodesAndBoundsTheWholeReply)
{
    struct Case {
        QByteArray line;
        bool valid;
        int code;
        bool last;
    };
    // A hyphen after the code announces more lines; a space, or nothing as in "354", marks the
    // last one. "+50" and "2 0" are there because a lenient number conversion could accept a sign
    // or a blank, while a code needs three digits.
    for (const Case &c : std::vector<Case>{{"250 OK", true, 250, true},
                                           {"250-more", true, 250, false},
                                           {"354", true, 354, true},
                                           {"25", false, 0, true},
                                           {"+50 x", false, 0, true},
                                           {"2 0 x", false, 0, true},
                                           {"abc", false, 0, true}}) {
        const SmtpReplyLine parsed = ParseSmtpReplyLine(c.line);
        EXPECT_EQ(parsed.valid, c.valid) << c.line.constData();
        // For an invalid line the code and last of the table are only fillers and are not
        // compared.
        if (c.valid) {
            EXPECT_EQ(parsed.code, c.code) << c.line.constData();
            EXPECT_EQ(parsed.last, c.last) << c.line.constData();
        }
    }

    SmtpReply reply;
    EXPECT_EQ(reply.add("250-hello"), SmtpReply::State::More);
    EXPECT_EQ(reply.add("250 AUTH LOGIN"), SmtpReply::State::Done);
    EXPECT_EQ(reply.code(), 250);
    // The lines are joined by one space, with their codes kept, so the text can be shown as a
    // single line.
    EXPECT_EQ(reply.text(), QByteArray("250-hello 250 AUTH LOGIN"));

    SmtpReply endless;
    SmtpReply::State state = SmtpReply::State::More;
    int lines = 0;
    // The count only keeps the test finite should the limit fail. Each line has 1004 bytes, so the
    // reply has to be refused long before 100000 of them.
    while (state == SmtpReply::State::More && lines < 100000) {
        state = endless.add("250-" + QByteArray(1000, 'x'));
        ++lines;
    }
    EXPECT_EQ(state, SmtpReply::State::TooLong);
    EXPECT_LE(endless.text().size(), SmtpReplyLimit);
}

TEST(MessageAnswerLimit, FollowsTheAnnouncedSizeUpToTheMaximum)
{
    // A size of -1 stands for none announced and gives the maximum. Otherwise the limit is twice
    // the size plus one line, so 600 gives 1200 + MailLineLimit and 0 still leaves room for a
    // line. The result is capped at MailMessageLimit, however large the announced size.
    EXPECT_EQ(MessageAnswerLimit(-1), MailMessageLimit);
    EXPECT_EQ(MessageAnswerLimit(0), MailLineLimit);
    EXPECT_EQ(MessageAnswerLimit(600), 1200 + MailLineLimit);
    EXPECT_EQ(MessageAnswerLimit(MailMessageLimit), MailMessageLimit);
    EXPECT_EQ(MessageAnswerLimit(MailMessageLimit + 1), MailMessageLimit);
}

// ---- against the servers of the test

qint64 statusKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line looks like "VmRSS:     5120 kB": the name and colon are cut off, the blanks trimmed,
    // and the first word, 5120, is the number. The colon in the comparison keeps a longer name
    // with the same beginning from matching. A field that is not found gives -1.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// How much the process's resident memory rose at its peak since the start.
class PeakGrowth {
public:
    PeakGrowth()
    {
        // "5" sets the peak back to the resident size of now.
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        // write() may only fill QFile's buffer; close() hands the byte to the kernel. It therefore
        // has to come before VmRSS is read, so that peak and starting size belong to the same
        // moment.
        resetOk_ = refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
        refs.close();
        before_ = statusKiB("VmRSS");
    }
    // If the peak could not be set back, VmHWM may still hold an earlier, higher peak and kib()
    // would say nothing about this run. Tests check this before they measure.
    bool valid() const { return resetOk_ && before_ > 0; }
    qint64 kib() const { return statusKiB("VmHWM") - before_; }

private:
    bool resetOk_ = false;
    qint64 before_ = 0;
};

// In KiB, like kib(): 8 * 1024 is 8 MiB. That is far below the 64 MiB a message may have, so a
// receive that held a huge message in memory would show.
constexpr qint64 FewMiB = 8 * 1024;

// A listener that takes whatever the receive offers: no message is known already, each one counts
// as stored, and it never asks to stop. What remains is the receive's own decision, seen in the
// subjects stored and in the indexes of messages done without being fetched.
class Recorder : public ReceiveListener {
public:
    void receiving(int) override {}
    void messageDone(int index, int, bool fetched) override
    {
        if (!fetched)
            skipped << index;
    }
    bool knownMessageId(const QString &) override { return false; }
    bool storeMail(const InboxMail &mail, const QString &) override
    {
        subjects << mail.subject;
        return true;
    }
    bool stopping() override { return false; }

    QList<int> skipped;
    QStringList subjects;
};

// Runs the test server script in a given protocol and mode and reads back what it recorded.
// Records are of two kinds: those with "line" hold a command received, those with "event"
// something that happened, such as "update" with the list of deleted messages.
class HostileServer {
public:
    bool start(const QString &protocol, const QString &mode, bool tls = false)
    {
        QStringList arguments{QStringLiteral("--protocol"), protocol, QStringLiteral("--mode"), mode};
        // The certificate goes into the server's own folder, where the tests find it as cert.pem.
        // Without this argument the server offers no TLS.
        if (tls)
            arguments << QStringLiteral("--tls-dir") << server.folder();
        return server.start(QStringLiteral(TAV_HOSTILE_SERVER_SCRIPT), arguments);
    }
    QStringList lines(int session = 0) const
    {
        QStringList out;
        for (const QJsonObject &r : server.records()) {
            // Session 0 takes the commands of all sessions; event records have no "line" and are
            // passed over.
            if (r.contains(QStringLiteral("line"))
                && (session == 0 || r.value(QStringLiteral("session")).toInt() == session))
                out << r.value(QStringLiteral("line")).toString();
        }
        return out;
    }
    // Gives the first record of that event, or nothing if it did not happen; several tests rely on
    // the missing "update" to show that no message was deleted.
    std::optional<QJsonObject> event(const QString &name) const
    {
        for (const QJsonObject &r : server.records()) {
            if (r.value(QStringLiteral("event")).toString() == name)
                return r;
        }
        return std::nullopt;
    }
    QString log() const
    {
        QFile f(server.filePath(QStringLiteral("server.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    ScriptServer server;
};

ReceiveAccount accountAt(int port, bool requireTls = false)
{
    ReceiveAccount account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = port;
    account.user = QStringLiteral("me@example.org");
    account.password = QStringLiteral("secret");
    // With no copy kept, a fetched message is deleted on the server, so a wrong deletion would
    // show up in the recorded commands.
    account.keepCopy = false;
    account.requireTls = requireTls;
    return account;
}

class HostileTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The trusted certificates are set through a free function, not on a client object, so
        // they would outlive the test that set them.
        SetMailTrustedCertificates({});
        if (HasFailure())
            std::cerr << server.log().toStdString();
    }
    // A first receive, so that what a first connection maps once is not counted.
    static void warmUp()
    {
        HostileServer plain;
        ASSERT_TRUE(plain.start(QStringLiteral("pop3"), QStringLiteral("plain")));
        Recorder recorder;
        ASSERT_EQ(RunMailReceive(accountAt(plain.server.port()), recorder).newCount, 2);
    }
    // One receive from a POP3 server of that mode, and how much the process grew meanwhile.
    void receiveFrom(const QString &mode)
    {
        warmUp();
        // The server is started before the measurement begins, so that the cost of starting it is
        // not counted as growth.
        ASSERT_TRUE(server.start(QStringLiteral("pop3"), mode)) << server.server.error().toStdString();
        const PeakGrowth growth;
        ASSERT_TRUE(growth.valid());
        result = RunMailReceive(accountAt(server.server.port()), recorder);
        grown = growth.kib();
        std::cerr << mode.toStdString() << ": peak growth " << grown << " KiB\n";
    }

    HostileServer server;
    Recorder recorder;
    ReceiveResult result;
    qint64 grown = 0;
};

TEST_F(HostileTest, AnEndlessLineEndsTheSessionAndDeletesNothing)
{
    // A failed ASSERT inside receiveFrom() leaves only that function. This wrapper ends the test
    // as well, so that no empty result is examined.
    ASSERT_NO_FATAL_FAILURE(receiveFrom(QStringLiteral("endless-line")));

    EXPECT_TRUE(result.connected);
    EXPECT_EQ(result.newCount, 0);
    EXPECT_EQ(result.ended, QStringLiteral("the server sent a line longer than 64 KiB"));
    EXPECT_EQ(ReceiveBoundsText(result),
              QStringLiteral("the receive ended early, the server sent a line longer than 64 KiB"));
    EXPECT_LT(grown, FewMiB);
    // The session ended without QUIT: the server deletes nothing, and nothing more was asked.
    EXPECT_EQ(server.lines(),
              (QStringList{QStringLiteral("CAPA"), QStringLiteral("USER me@example.org"), QStringLiteral("PASS secret"),
                           QStringLiteral("STAT"), QStringLiteral("LIST 1"), QStringLiteral("TOP 1 0")}));
    // POP3 carries out deletions only after QUIT, so a session that breaks off must leave no
    // "update" record.
    EXPECT_FALSE(server.event(QStringLiteral("update")));
}

TEST_F(HostileTest, AHugeMessageStaysOnTheServerAndTheNextOneComes)
{
    ASSERT_NO_FATAL_FAILURE(receiveFrom(QStringLiteral("huge")));

    EXPECT_TRUE(result.connected);
    // The size given by LIST 1 is enough to decide: the commands below have neither TOP 1 nor RETR
    // 1, so none of the message is transferred. Skipping it is no error of the session, which goes
    // on to message 2 and ends with QUIT.
    EXPECT_EQ(result.tooLargeCount, 1);
    EXPECT_TRUE(result.ended.isEmpty()) << result.ended.toStdString();
    EXPECT_EQ(ReceiveBoundsText(result), QStringLiteral("1 e-mail left on the server, larger than 64 MiB"));
    EXPECT_EQ(recorder.subjects, QStringList{QStringLiteral("second")});
    EXPECT_EQ(recorder.skipped, QList<int>{1});
    EXPECT_LT(grown, FewMiB);
    EXPECT_EQ(server.lines(), (QStringList{QStringLiteral("CAPA"), QStringLiteral("USER me@example.org"),
                                           QStringLiteral("PASS secret"), QStringLiteral("STAT"),
                                           QStringLiteral("LIST 1"), QStringLiteral("LIST 2"), QStringLiteral("TOP 2 0"),
                                           QStringLiteral("RETR 2"), QStringLiteral("DELE 2"), QStringLiteral("QUIT")}));
    const std::optional<QJsonObject> update = server.event(QStringLiteral("update"));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->value(QStringLiteral("deleted")).toArray(), QJsonArray{2});
}

TEST_F(HostileTest, AMessageLargerThanAnnouncedIsCutOffWhileItArrives)
{
    ASSERT_NO_FATAL_FAILURE(receiveFrom(QStringLiteral("liar")));

    EXPECT_TRUE(result.connected);
    EXPECT_TRUE(recorder.subjects.isEmpty());
    // The limit comes from an announced size of 600 bytes, 1200 + MailLineLimit, and not from the
    // general maximum. The answer is cut off at that point, and nothing is stored or deleted.
    EXPECT_EQ(result.ended, QStringLiteral("the answer to RETR 1 is larger than %1 bytes").arg(MessageAnswerLimit(600)));
    EXPECT_LT(grown, FewMiB);
    EXPECT_FALSE(server.lines().contains(QStringLiteral("DELE 1")));
    EXPECT_FALSE(server.event(QStringLiteral("update")));
}

TEST_F(HostileTest, AnAnswerWithoutEndMeetsItsDeadline)
{
    // This test drives Pop3Client itself, because the deadline for a whole message is one of its
    // settings and can be cut to 2000 ms here.
    ASSERT_TRUE(server.start(QStringLiteral("pop3"), QStringLiteral("trickle"))) << server.server.error().toStdString();
    Pop3Client pop3;
    Pop3Client::Settings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = server.server.port();
    settings.messageDeadlineMs = 2000;
    ASSERT_TRUE(pop3.connect(settings)) << pop3.lastError().toStdString();
    ASSERT_TRUE(pop3.login(QStringLiteral("me"), QStringLiteral("pw")));
    // Every line comes well within the silence time-out; the whole answer never does.
    EXPECT_FALSE(pop3.retrieve(1));
    // Missing the deadline counts as a broken rule, and the client drops the connection, since the
    // rest of the answer could still arrive and be taken for the reply to a later command.
    EXPECT_TRUE(pop3.ruleBroken());
    EXPECT_EQ(pop3.lastError(), QStringLiteral("the server's answer did not end within 2 s"));
    EXPECT_FALSE(pop3.connected());
}

TEST_F(HostileTest, SmtpRepliesAreBoundedToo)
{
    struct Case {
        const char *mode;
        QString reason;
    };
    // The first mode breaks the limit of a single line, the second that of a whole reply made of
    // lines that are each short enough.
    for (const Case &c : {Case{"endless-line", QStringLiteral("the server sent a line longer than 64 KiB")},
                          Case{"endless-reply", QStringLiteral("the server's reply is longer than 64 KiB")}}) {
        HostileServer smtp;
        ASSERT_TRUE(smtp.start(QStringLiteral("smtp"), QString::fromLatin1(c.mode))) << smtp.server.error().toStdString();
        SmtpClient client;
        ASSERT_TRUE(client.connect(SmtpAccountSettings(QStringLiteral("127.0.0.1"), smtp.server.port(),
                                                       QStringLiteral("me"), QStringLiteral("pw"), 3000)))
            << client.lastError().toStdString();
        // Measured from here, so that connecting is not counted and only the handling of the bad
        // reply is.
        const PeakGrowth growth;
        ASSERT_TRUE(growth.valid());
        const SmtpClient::Sent sent = client.send("me@example.org", {"you@example.org"}, "Subject: x\r\n\r\nx\r\n");
        EXPECT_LT(growth.kib(), FewMiB) << c.mode;
        EXPECT_FALSE(sent.ok) << c.mode;
        EXPECT_EQ(sent.reason, c.reason) << c.mode;
        EXPECT_TRUE(client.ruleBroken()) << c.mode;
        // The session breaks off before MAIL FROM, so the server never gets the envelope or the
        // message.
        EXPECT_FALSE(smtp.lines().contains(QStringLiteral("MAIL FROM:<me@example.org>"))) << c.mode;
    }
}

TEST_F(HostileTest, TlsOnceSeenIsRequired)
{
    // The first server offers STLS with a certificate the client is told to trust.
    ASSERT_TRUE(server.start(QStringLiteral("pop3"), QStringLiteral("plain"), true))
        << server.server.error().toStdString();
    SetMailTrustedCertificates(QFile::encodeName(server.server.filePath(QStringLiteral("cert.pem"))));
    Recorder first;
    const ReceiveResult secure = RunMailReceive(accountAt(server.server.port()), first);
    EXPECT_TRUE(secure.secure);
    EXPECT_EQ(secure.newCount, 2);
    // The capabilities are asked for again after STLS, because an answer that came in the clear
    // could have been altered on the way.
    EXPECT_EQ(server.lines().mid(0, 3),
              (QStringList{QStringLiteral("CAPA"), QStringLiteral("STLS"), QStringLiteral("CAPA")}));

    // Someone on the path strips the offer: with TLS required, no password goes.
    HostileServer stripped;
    ASSERT_TRUE(stripped.start(QStringLiteral("pop3"), QStringLiteral("plain"))) << stripped.server.error().toStdString();
    Recorder second;
    // The only thing that differs for the client is the requirement, passed as true. It stops
    // after CAPA, so neither USER nor PASS is sent.
    const ReceiveResult refused = RunMailReceive(accountAt(stripped.server.port(), true), second);
    EXPECT_FALSE(refused.connected);
    EXPECT_FALSE(refused.secure);
    EXPECT_EQ(refused.ended, MailTlsMissingText());
    EXPECT_EQ(stripped.lines(), QStringList{QStringLiteral("CAPA")});
    EXPECT_TRUE(second.subjects.isEmpty());

    // A server that never offered TLS is spoken to as before.
    Recorder plain;
    // The same server without the requirement: both messages arrive, which shows that the refusal
    // above came from the requirement and not from the server.
    const ReceiveResult asBefore = RunMailReceive(accountAt(stripped.server.port()), plain);
    EXPECT_FALSE(asBefore.secure);
    EXPECT_EQ(asBefore.newCount, 2);

    // And so for SMTP.
    HostileServer smtpTls;
    ASSERT_TRUE(smtpTls.start(QStringLiteral("smtp"), QStringLiteral("plain"), true));
    // This server has a certificate file in its own folder, so the trusted file is named anew.
    SetMailTrustedCertificates(QFile::encodeName(smtpTls.server.filePath(QStringLiteral("cert.pem"))));
    SmtpClient client;
    ASSERT_TRUE(client.connect(SmtpAccountSettings(QStringLiteral("127.0.0.1"), smtpTls.server.port(),
                                                   QStringLiteral("me"), QStringLiteral("pw"), 3000)))
        << client.lastError().toStdString();
    EXPECT_TRUE(client.secure());
    EXPECT_TRUE(client.send("me@example.org", {"you@example.org"}, "Subject: x\r\n\r\nx\r\n").ok);
    client.disconnect();

    HostileServer smtpPlain;
    ASSERT_TRUE(smtpPlain.start(QStringLiteral("smtp"), QStringLiteral("plain")));
    SmtpClient strippedClient;
    // The last argument requires TLS, so connect() itself fails when the offer is missing, with
    // the same text as for POP3.
    EXPECT_FALSE(strippedClient.connect(SmtpAccountSettings(QStringLiteral("127.0.0.1"), smtpPlain.server.port(),
                                                            QStringLiteral("me"), QStringLiteral("pw"), 3000, true)));
    EXPECT_TRUE(strippedClient.ruleBroken());
    EXPECT_EQ(strippedClient.lastError(), MailTlsMissingText());
    // AUTH is the command that starts the login, so its absence shows that neither name nor
    // password was sent.
    for (const QString &line : smtpPlain.lines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("AUTH"))) << line.toStdString();
}

}  // namespace
