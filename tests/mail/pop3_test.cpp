// The POP3 side of the receive against a real dovecot: the exact command sequence, what is
// stored, what is deleted on the server, and the failures that skip one message or end the run.

#include "DovecotServer.h"
#include "MailSamples.h"

#include "client/core/Globals.h"
#include "client/mail/MailReceive.h"
#include "client/mail/Pop3Client.h"

#include <QSet>
#include <iostream>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString User = QStringLiteral("me@example.org");
// The semicolon has to reach the server as it is: session() expects a PASS line with this exact
// text, so a client that took ';' for a separator would fail the command comparisons.
const QString Password = QStringLiteral("s3cret;pw");

// Stands in for the program's own listener. known and failStore steer the answers, the lists keep
// what the receive reported. A stored id is not added to known, so a test that runs the receive
// twice has to add it itself.
class Recorder : public ReceiveListener {
public:
    void receiving(int count) override { events << QStringLiteral("receiving %1").arg(count); }
    void messageDone(int index, int count, bool fetched) override
    {
        // Message 2 of 3 gives "done 2/3" when fetched and "done 2/3 skipped" when not.
        events << QStringLiteral("done %1/%2%3").arg(index).arg(count).arg(fetched ? QString() : QStringLiteral(" skipped"));
    }
    bool knownMessageId(const QString &messageId) override
    {
        // Noted before the answer, so a test can also show that an id was never asked about.
        asked << messageId;
        return known.contains(messageId);
    }
    bool storeMail(const InboxMail &mail, const QString &messageId) override
    {
        // Returns before anything is noted: a refused mail leaves neither an entry in stored nor
        // one in ids.
        if (failStore)
            return false;
        stored.push_back(mail);
        ids << messageId;
        return true;
    }
    bool stopping() override { return false; }

    QSet<QString> known;
    bool failStore = false;
    QStringList events;
    QStringList asked;
    std::vector<InboxMail> stored;
    QStringList ids;
};

class Pop3Test : public ::testing::Test {
protected:
    // AppDir is a global, so it has to point into this test's own directory before a receive runs.
    // If the assertion fails, googletest skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid());
        AppDir = programDir.path() + QLatin1Char('/');
    }
    void startServer(const std::vector<DovecotServer::Message> &messages)
    {
        ASSERT_TRUE(server.start(User, Password, messages)) << server.error().toStdString();
    }
    // The server's log is printed on failure only, here, where the server member still exists.
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << server.log().toStdString();
    }
    // Call it once the server has started and before it stops, since the port is read from it.
    ReceiveAccount account(bool keepCopy, const QString &password = Password) const
    {
        ReceiveAccount a;
        a.host = QStringLiteral("127.0.0.1");
        a.port = server.port();
        a.user = User;
        a.password = password;
        a.keepCopy = keepCopy;
        return a;
    }
    // The login, the given commands and QUIT. CAPA is libcurl's question after the greeting.
    static QStringList session(const QStringList &commands)
    {
        // STAT comes once, right after the login, and tells the number of messages. With no
        // commands the five fixed lines remain: CAPA, USER, PASS, STAT, QUIT.
        return QStringList{QStringLiteral("CAPA"), QStringLiteral("USER ") + User, QStringLiteral("PASS ") + Password,
                           QStringLiteral("STAT")}
               + commands + QStringList{QStringLiteral("QUIT")};
    }

    // Declared first and so destroyed last: the directory outlives the server and the recorder.
    QTemporaryDir programDir;
    DovecotServer server;
    Recorder recorder;
};

// The order is part of the tests: messages 1, 2 and 3 carry the ids multi-1, plain-2 and inner-3.
// The second value of a Message, left out here, marks a mail whose header cannot be read.
std::vector<DovecotServer::Message> threeMails()
{
    return {{samples::multipartMail()}, {samples::plainGbkMail()}, {samples::base64InBodyMail()}};
}

}  // namespace

TEST_F(Pop3Test, NewMailsAreFetchedStoredAndDeletedInOrder)
{
    startServer(threeMails());
    const ReceiveResult result = RunMailReceive(account(false), recorder);
    EXPECT_TRUE(result.connected);
    EXPECT_FALSE(result.storeFailed);
    EXPECT_EQ(result.newCount, 3);

    QStringList perMessage;
    // Each mail is finished before the next begins: its size, its header alone (TOP with 0 body
    // lines), the whole mail, then the delete. A break in the run therefore leaves later mails
    // untouched.
    for (int i = 1; i <= 3; ++i)
        perMessage << QStringLiteral("LIST %1").arg(i) << QStringLiteral("TOP %1 0").arg(i)
                   << QStringLiteral("RETR %1").arg(i) << QStringLiteral("DELE %1").arg(i);
    EXPECT_EQ(server.commands(), session(perMessage));
    // DELE merely marks a message and the server removes it at QUIT, so an empty mailbox also
    // shows that the session was ended properly.
    EXPECT_EQ(server.messageCount(), 0);

    EXPECT_EQ(recorder.events, (QStringList{QStringLiteral("receiving 3"), QStringLiteral("done 1/3"),
                                            QStringLiteral("done 2/3"), QStringLiteral("done 3/3")}));
    EXPECT_EQ(recorder.ids, (QStringList{QStringLiteral("<multi-1@example.org>"), QStringLiteral("<plain-2@example.org>"),
                                         QStringLiteral("<inner-3@example.org>")}));
    // Fatal, because the lines below index into the vector.
    ASSERT_EQ(recorder.stored.size(), 3u);
    EXPECT_EQ(recorder.stored[0].subject, QStringLiteral("中文测试"));
    EXPECT_EQ(recorder.stored[0].size, MailSizeKiB(samples::multipartMail().size()));
    EXPECT_FALSE(recorder.stored[0].attach.isEmpty());
    EXPECT_EQ(recorder.stored[1].subject, QStringLiteral("你好"));
    EXPECT_TRUE(recorder.stored[1].attach.isEmpty());
    EXPECT_EQ(recorder.stored[2].content, QStringLiteral("正文在这里"));
}

TEST_F(Pop3Test, KnownMailsAreOnlyDeletedAndKeptCopiesStayPut)
{
    startServer(threeMails());
    recorder.known = {QStringLiteral("<multi-1@example.org>"), QStringLiteral("<inner-3@example.org>")};

    // Copies kept: the known mails are neither fetched nor deleted.
    EXPECT_EQ(RunMailReceive(account(true), recorder).newCount, 1);
    // The id stands in the header, so even a known mail costs LIST and TOP. Just message 2, the
    // unknown one, goes on to RETR.
    EXPECT_EQ(server.commands(), session({QStringLiteral("LIST 1"), QStringLiteral("TOP 1 0"), QStringLiteral("LIST 2"),
                                          QStringLiteral("TOP 2 0"), QStringLiteral("RETR 2"), QStringLiteral("LIST 3"),
                                          QStringLiteral("TOP 3 0")}));
    EXPECT_EQ(server.messageCount(), 3);

    // No copies: known mails go from the server too, without being stored again.
    server.clearCommands();
    recorder.known << QStringLiteral("<plain-2@example.org>");
    // Emptied so that the check below speaks of the second run alone.
    recorder.stored.clear();
    EXPECT_EQ(RunMailReceive(account(false), recorder).newCount, 0);
    EXPECT_TRUE(recorder.stored.empty());
    EXPECT_EQ(server.commands(),
              session({QStringLiteral("LIST 1"), QStringLiteral("TOP 1 0"), QStringLiteral("DELE 1"),
                       QStringLiteral("LIST 2"), QStringLiteral("TOP 2 0"), QStringLiteral("DELE 2"),
                       QStringLiteral("LIST 3"), QStringLiteral("TOP 3 0"), QStringLiteral("DELE 3")}));
    EXPECT_EQ(server.messageCount(), 0);
}

TEST_F(Pop3Test, AMailWhoseHeaderFailsIsNeitherStoredNorDeleted)
{
    startServer({{samples::plainGbkMail()}, {samples::multipartMail(), true}, {samples::base64InBodyMail()}});
    const ReceiveResult result = RunMailReceive(account(false), recorder);
    EXPECT_EQ(result.newCount, 2);
    // After the failed TOP 2 the run goes straight to LIST 3. Without DELE 2 the mail stays on the
    // server for a later run.
    EXPECT_EQ(server.commands(), session({QStringLiteral("LIST 1"), QStringLiteral("TOP 1 0"), QStringLiteral("RETR 1"),
                                          QStringLiteral("DELE 1"), QStringLiteral("LIST 2"), QStringLiteral("TOP 2 0"),
                                          QStringLiteral("LIST 3"), QStringLiteral("TOP 3 0"), QStringLiteral("RETR 3"),
                                          QStringLiteral("DELE 3")}));
    // The skipped mail is still reported, so the progress reaches 3 of 3.
    EXPECT_EQ(recorder.events, (QStringList{QStringLiteral("receiving 3"), QStringLiteral("done 1/3"),
                                            QStringLiteral("done 2/3 skipped"), QStringLiteral("done 3/3")}));
    EXPECT_FALSE(recorder.asked.contains(QStringLiteral("<multi-1@example.org>")));
    EXPECT_EQ(server.messageCount(), 1);

    // The next run finds it again.
    server.makeReadable();
    server.clearCommands();
    // The count is per run: 1 here, though ids now holds three entries from both runs.
    EXPECT_EQ(RunMailReceive(account(false), recorder).newCount, 1);
    EXPECT_EQ(recorder.ids.last(), QStringLiteral("<multi-1@example.org>"));
}

TEST_F(Pop3Test, ADatabaseFailureEndsTheRunWithoutDeleting)
{
    startServer(threeMails());
    recorder.failStore = true;
    const ReceiveResult result = RunMailReceive(account(false), recorder);
    EXPECT_TRUE(result.storeFailed);
    EXPECT_EQ(result.newCount, 0);
    // The refused store comes between RETR and DELE, so mail 1 is not deleted. Mails 2 and 3 are
    // not even asked for, yet QUIT still closes the session.
    EXPECT_EQ(server.commands(),
              session({QStringLiteral("LIST 1"), QStringLiteral("TOP 1 0"), QStringLiteral("RETR 1")}));
    EXPECT_EQ(server.messageCount(), 3);
}

TEST_F(Pop3Test, WrongPasswordOrNoServerIsAConnectionFailure)
{
    startServer(threeMails());
    const ReceiveResult wrong = RunMailReceive(account(false, QStringLiteral("wrong")), recorder);
    EXPECT_FALSE(wrong.connected);
    // A refused PASS is followed by QUIT without STAT, and the listener hears nothing, as
    // receiving() comes after the login.
    EXPECT_EQ(server.commands(), (QStringList{QStringLiteral("CAPA"), QStringLiteral("USER ") + User,
                                              QStringLiteral("PASS wrong"), QStringLiteral("QUIT")}));
    EXPECT_TRUE(recorder.events.isEmpty());
    EXPECT_EQ(server.messageCount(), 3);

    // Built while the server still runs, because account() reads its port.
    ReceiveAccount nowhere = account(false);
    server.stop();
    EXPECT_FALSE(RunMailReceive(nowhere, recorder).connected);
    // A host with '/' and '?' in it, which would turn into path and query inside a URL, is
    // reported as a connection failure as well.
    nowhere.host = QStringLiteral("127.0.0.1/evil?x");
    EXPECT_FALSE(RunMailReceive(nowhere, recorder).connected);
}

TEST_F(Pop3Test, AnEmptyMailboxHasNothingToDo)
{
    startServer({});
    const ReceiveResult result = RunMailReceive(account(false), recorder);
    // connected is what tells an empty mailbox from a failed login, as newCount is 0 in both.
    EXPECT_TRUE(result.connected);
    EXPECT_EQ(result.newCount, 0);
    EXPECT_EQ(recorder.events, QStringList{QStringLiteral("receiving 0")});
    EXPECT_EQ(server.commands(), session({}));
}

TEST_F(Pop3Test, ClientGivesSizesAndUnstuffsDots)
{
    // POP3 doubles a dot at the start of a line: ".leading dot" travels as "..leading dot" and the
    // last "." as "..". The client has to take off exactly one dot, and must not end the mail at a
    // line that was doubled.
    const QByteArray dotted = samples::crlf(
        {"Subject: dots", "Message-ID: <dots@example.org>", "", ".leading dot", "..two", "."});
    startServer({{dotted}});
    Pop3Client client;
    Pop3Client::Settings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = server.port();
    ASSERT_TRUE(client.connect(settings)) << client.lastError().toStdString();
    ASSERT_TRUE(client.login(User, Password));
    EXPECT_EQ(client.messageCount(), 1);
    EXPECT_EQ(client.retrieve(1), dotted);
    // The size is that of the mail itself, without the dots added for the transfer.
    EXPECT_EQ(client.size(1), dotted.size());
    // Numbers the server does not have: an answer without a size, and a header that fails.
    EXPECT_EQ(client.size(7), -1);
    EXPECT_FALSE(client.header(7).has_value());
    // A refused command does not cost the session: the header of message 1 can still be read
    // afterwards.
    EXPECT_TRUE(client.connected());
    EXPECT_TRUE(client.header(1).has_value());
    client.disconnect();
    EXPECT_FALSE(client.connected());
}
