/*
 * Runs the sending half of a peer command protocol against expected results, first as pure table
 * checks of reply rules, bound ports and length parsing, then over loopback connections to a real
 * command server in the same process. In the connected tests that expect an answer, a handler goes
 * into the dispatch table first, then a sender is pointed at the server's port, sends a command
 * line, reads the reply and moves a body or file bytes. Handlers work alongside the test body, so
 * what they saw comes back through a mutex-guarded journal or list that the test waits on before
 * it reads. The sender has to close its side before several of those waits can end, because the
 * handlers read up to the close.
 */
#include "client/core/Globals.h"
#include "client/core/Helpers.h"
#include "client/exchange/PeerSender.h"
#include "client/exchange/PeerWire.h"
#include "platform/ansi/Ansi.h"
#include "tests/support/SocketTestSupport.h"

#include <QBuffer>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace socket_test;

namespace {

// What the receiving handlers saw, in the order they saw it.
class Journal {
public:
    // Called from the handlers while the test body may be reading, hence the lock.
    void add(const QString &entry)
    {
        std::lock_guard lock(mutex_);
        entries_.append(entry);
    }
    // Hands out a copy made under the lock, so the caller can index it after the lock is gone
    // while handlers keep appending.
    QStringList entries() const
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    // Counts all entries since the fixture was built, not new ones, so a test with several
    // exchanges has to raise the count each time. It takes no lock itself: entries() locks on each
    // poll, and std::mutex must not be locked twice by one thread.
    bool waitFor(qsizetype count) const
    {
        return waitUntil([&] { return entries().size() >= count; });
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    QStringList entries_;
};

// A command server on a free port; every loopback address is this machine, whose user (Hr)Wang
// sends the records.
class Senders : public ::testing::Test {
protected:
    // The identity callback accepts exactly "(Hr)Wang", which is why the command lines that reach
    // this server carry that name as their second field. If activation fails, the assertion ends
    // the test before anything uses the port.
    void SetUp() override
    {
        PeerCheck check(std::make_shared<NoColleagues>(), {},
                        [](const QString &identity) { return identity == QLatin1String("(Hr)Wang"); });
        server = std::make_unique<PeerCommandServer>(table, std::move(check), PeerCommandServer::Options{0, {}});
        ASSERT_TRUE(server->activate());
    }
    // AppClosing is a global that one test sets to true. Left that way, it would make the send
    // runs of later tests stop before their first recipient.
    void TearDown() override { AppClosing = false; }

    // Points a sender at the test's server.
    void aim(PeerSender &s) { s.setPeerPort(server->port()); }

    // The tests add their handlers here after SetUp has already given the table to the server.
    // Being declared first, it is also destroyed after the server.
    PeerDispatchTable table;
    std::unique_ptr<PeerCommandServer> server;
    Journal journal;
};

// Handler of a record command "word;identity;ip;length..." that reads its body the way the
// command's record type does and notes what it got.
PeerHandler recordReceiver(Journal &journal)
{
    // The journal is captured by reference and must outlive the last call of the returned handler.
    return [&journal](PeerThread &AThread, const QString &Line) {
        QString rest = Line;
        const QString word = CutField(rest);
        CutField(rest);
        const QString ip = CutField(rest);
        QList<qint64> lengths;
        if (!RecordBodyStream::parseLengths(rest.split(QLatin1Char(';')), lengths)) {
            // An announced length that is no length: no answer, and the connection goes.
            journal.add(QStringLiteral("bad length"));
            AThread.connection().close();
            return;
        }
        if (ip == QLatin1String("127.0.0.2")) {
            AThread.writeLine(PeerReplyLine::make(word, 0));
            QByteArray after;
            // Reading on to the close does two things: the entry is written only once the exchange
            // is over, and the byte count shows whether a body was sent in spite of the refusal.
            AThread.connection().readUntilClose(after, 100);
            journal.add(QStringLiteral("%1 refused, %2 bytes after").arg(ip).arg(after.size()));
            return;
        }
        // The answer has to go out before the body is read, because the sender waits for it before
        // it writes the body.
        AThread.writeLine(PeerReplyLine::make(word, 1));
        // Leave applications are read to the sender's close, finance vouchers exactly.
        const auto how = word == QLatin1String("SendLeave") ? RecordBodyStream::Read::UntilClose
                                                            : RecordBodyStream::Read::Exact;
        QStringList texts;
        const bool ok = RecordBodyStream::receive(AThread.connection(), how, lengths, texts);
        // Texts are joined with a bar, so an empty text shows as two bars in a row. The peer's
        // port stands last, where a test can cut it off at the final space.
        journal.add(QStringLiteral("%1 %2 %3 port %4")
                        .arg(ip, ok ? QStringLiteral("ok") : QStringLiteral("broken"), texts.join(QLatin1Char('|')))
                        .arg(AThread.connection().peerPort()));
    };
}

}  // namespace

// Pins which replies count as success for a kind. The expected answer comes from the command word,
// with "Rp" in front and a trailing "CMD" dropped: "SendPlanCMD" is answered by "RpSendPlan". A
// change to one kind's rule should break only that kind's rows.
TEST(SenderKinds, SuccessTestsOfEachKind)
{
    struct Case {
        SenderKind kind;
        const char *word;
        const char *reply;
        bool accepted;
    };
    // The rows differ where the kinds do. Plans and records need the answer at the very start and
    // tolerate text behind it; downloads find it further in, but a refusal later in the same line
    // wins; a search hit needs fields after "Ret=1"; a file answer may have text between word and
    // code, but not in reverse order.
    const Case cases[] = {
        {SenderKind::PlanOrLog, "SendPlanCMD", "RpSendPlan;ret=1", true},
        {SenderKind::PlanOrLog, "SendPlanCMD", "RpSendPlan;ret=1 and more", true},
        {SenderKind::PlanOrLog, "SendDiaryCMD", "RpSendDiary;ret=1;", true},
        {SenderKind::PlanOrLog, "SendPlanCMD", "ok RpSendPlan;ret=1", false},
        {SenderKind::PlanOrLog, "SendPlanCMD", "RpSendPlan;ret=0", false},
        {SenderKind::PlanOrLog, "SendPlanCMD", "", false},
        {SenderKind::Record, "SendLeave", "RpSendLeave;ret=1", true},
        {SenderKind::Record, "SendLeave", "RpSendLeave;ret=1;x", true},
        {SenderKind::Record, "SendLeave", "rpsendleave;ret=1", false},
        {SenderKind::Record, "SendLeave", "RpSendLeave;Ret=1", false},
        {SenderKind::Record, "SendLeave", "xRpSendLeave;ret=1", false},
        {SenderKind::Record, "SendDutyCMD", "RpSendDuty;ret=1;08:00", true},
        {SenderKind::OfficeSupply, "SendThings", "RpSendThings;ret=1", true},
        {SenderKind::OfficeSupply, "SendThings", "RpSendThings;ret=0", false},
        {SenderKind::OfficeSupply, "SendUseThings", "RpSendUseThings;ret=0;", false},
        {SenderKind::OfficeSupply, "SendUseThings", "", false},
        {SenderKind::OfficeSupply, "SendUseThings", "RpSendUseThings;ret=2", false},
        {SenderKind::ResourceSearch, "SearchResCMD", "RpSearchRes;Ret=1;a;10;Music;0", true},
        {SenderKind::ResourceSearch, "SearchResCMD", "RpSearchRes;Ret=0", false},
        {SenderKind::ResourceSearch, "SearchResCMD", "RpSearchRes;Ret=1", false},
        {SenderKind::ResourceDownload, "DownLoadCMD", "RpDownLoad;Ret=1;2048", true},
        {SenderKind::ResourceDownload, "DownLoadCMD", "xx RpDownLoad;Ret=1;2048", true},
        {SenderKind::ResourceDownload, "DownLoadCMD", "RpDownLoad;Ret=1;RpDownLoad;Ret=0", false},
        {SenderKind::ResourceDownload, "DownLoadCMD", "RpDownLoad;Ret=0", false},
        {SenderKind::FileSend, "SendFileCMD", "RpSendFile;ret=1", true},
        {SenderKind::FileSend, "SendFileCMD", "RpSendFile;x;ret=1", true},
        {SenderKind::FileSend, "SendFileCMD", "RpSendFile;ret=0", false},
        {SenderKind::FileSend, "SendFileCMD", "ret=1 RpSendFile", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReplyAccepts(SenderKindOf(c.kind), QString::fromLatin1(c.word), QString::fromLatin1(c.reply)), c.accepted)
            << c.word << " / " << c.reply;
    }
    // Ending an answer is a separate question from accepting a line. "Ret=0" ends a search even
    // with other characters before it, while a hit must leave the search open for more lines.
    const SenderKindEntry &search = SenderKindOf(SenderKind::ResourceSearch);
    EXPECT_TRUE(ReplyEndsAnswer(search, QStringLiteral("SearchResCMD"), QStringLiteral("..RpSearchRes;Ret=0")));
    EXPECT_FALSE(ReplyEndsAnswer(search, QStringLiteral("SearchResCMD"), QStringLiteral("RpSearchRes;Ret=1;a")));
}

// Plans, records and office supplies use 9000 plus the last three digits of the tick, so 123456789
// gives 9789. Downloads use 8000 plus the last three digits of the task id and ignore the tick, so
// id 1234 gives 8234. The other kinds listed give 0 whatever they are passed.
TEST(SenderKinds, BoundPortRules)
{
    struct Case {
        SenderKind kind;
        qint64 tick, taskId;
        quint16 port;
    };
    const Case cases[] = {
        {SenderKind::PlanOrLog, 123456789, 0, 9789},  {SenderKind::Record, 1000, 0, 9000},
        {SenderKind::OfficeSupply, 1999, 0, 9999},    {SenderKind::ResourceDownload, 5, 1234, 8234},
        {SenderKind::ResourceDownload, 5, 999, 8999}, {SenderKind::ResourceSearch, 1234, 1234, 0},
        {SenderKind::FileSend, 1234, 0, 0},           {SenderKind::ChatProbe, 1234, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BoundPortFor(SenderKindOf(c.kind).boundPort, c.tick, c.taskId), c.port) << int(c.kind);
}

// Lengths count encoded bytes, not characters: three Chinese characters make 6 in GBK. Since the
// body is cut by length, a semicolon inside a text needs no escaping. Cutting yields one text per
// length even when the bytes run out, so the number of texts stays that of the announcement.
TEST(RecordBodyStream, LengthsAreGbkByteCounts)
{
    const RecordBodyStream body({QStringLiteral("请假单"), QString(), QStringLiteral("a;b")});
    EXPECT_EQ(body.lengthFields(), (QStringList{QStringLiteral("6"), QStringLiteral("0"), QStringLiteral("3")}));
    EXPECT_EQ(body.bytes(), ansi::encode(QStringLiteral("请假单a;b")));
    EXPECT_EQ(RecordBodyStream::cut(body.bytes(), {6, 0, 3}),
              (QStringList{QStringLiteral("请假单"), QString(), QStringLiteral("a;b")}));
    // A body shorter than announced gives shorter texts.
    EXPECT_EQ(RecordBodyStream::cut("abcd", {3, 5, 2}), (QStringList{"abc", "d", ""}));
}

// The limit of 67108864 bytes holds for the sum of the fields: 33554432 and 33554433 make one byte
// too many. Leading zeros pass, but signs, blanks, exponents, empty fields and digits outside
// ASCII do not, and a number too large for 64 bits must fail instead of wrapping round.
TEST(RecordBodyStream, AnnouncedLengthsAreDigitsUpTo64MiB)
{
    struct Case {
        QStringList fields;
        bool ok;
    };
    const Case cases[] = {
        {{"6"}, true},
        {{"0", "007"}, true},
        {{"67108864"}, true},
        {{"67108865"}, false},
        {{"33554432", "33554433"}, false},  // each fits, the sum does not
        {{""}, false},
        {{"-1"}, false},
        {{"+1"}, false},
        {{" 1"}, false},
        {{"1e3"}, false},
        {{QStringLiteral("１")}, false},  // a full-width digit
        {{"99999999999999999999999"}, false},
    };
    for (const Case &c : cases) {
        // A fresh list for each row, so lengths parsed earlier cannot add to the sum under test.
        QList<qint64> lengths;
        EXPECT_EQ(RecordBodyStream::parseLengths(c.fields, lengths), c.ok) << c.fields.join(',').toStdString();
    }
    // File sizes are held in 32 signed bits, so 2147483647 is the largest accepted and the next
    // number must be refused.
    qint32 size = 0;
    EXPECT_TRUE(FileChunkStream::parseSize(QStringLiteral("2147483647"), size));
    EXPECT_EQ(size, 2147483647);
    EXPECT_FALSE(FileChunkStream::parseSize(QStringLiteral("2147483648"), size));
    EXPECT_FALSE(FileChunkStream::parseSize(QStringLiteral("-5"), size));
}

// Sends whole records through SendToEach, once for each way of reading a body. The row with a
// single empty text announces a length of 0 and must still arrive as one good record.
TEST_F(Senders, RecordBodiesArriveAsAnnounced)
{
    table.add("SendLeave", recordReceiver(journal));
    table.add("SendFinance", recordReceiver(journal));
    struct Case {
        const char *word;
        QStringList texts;
        QString expected;
    };
    const Case cases[] = {
        // Three Chinese characters announce 6 bytes, and the receiver cuts 6 bytes.
        {"SendLeave", {QStringLiteral("请假单")}, QStringLiteral("127.0.0.1 ok 请假单")},
        {"SendLeave",
         {QStringLiteral("一"), QString(), QStringLiteral("二三 x")},
         QStringLiteral("127.0.0.1 ok 一||二三 x")},
        {"SendFinance", {QStringLiteral("凭证"), QStringLiteral("ok")}, QStringLiteral("127.0.0.1 ok 凭证|ok")},
        {"SendFinance", {QString()}, QStringLiteral("127.0.0.1 ok ")},
    };
    // The journal keeps growing over the rows, so row n waits for n entries and reads the one at n
    // - 1.
    qsizetype seen = 0;
    for (const Case &c : cases) {
        const RecordBodyStream body(c.texts);
        PeerSender s(SenderKind::Record);
        aim(s);
        SendSteps steps;
        // The callbacks capture the loop's locals by reference. That holds because they run inside
        // SendToEach, before this pass of the loop ends.
        steps.line = [&](const QString &ip) {
            return PeerCommandLine::join(QStringList{QString::fromLatin1(c.word), QStringLiteral("(Hr)Wang"), ip}
                                         + body.lengthFields());
        };
        // Runs once the recipient has accepted, so the body never goes out ahead of the answer.
        steps.accepted = [&](PeerSender &to, const QString &, const QString &) { return to.writeBody(body.bytes()); };
        const SendRun run = SendToEach(s, {QStringLiteral("127.0.0.1")}, steps);
        EXPECT_TRUE(run.missed.isEmpty());
        // The handler notes its entry after reading the body, which may be later than SendToEach
        // returns. The assertion also keeps the index below within range.
        ASSERT_TRUE(journal.waitFor(++seen));
        const QString got = journal.entries().at(seen - 1);
        // The port differs from run to run, so the match stops at " port". Including that word
        // still proves that nothing follows the expected texts.
        EXPECT_TRUE(got.startsWith(c.expected + QStringLiteral(" port"))) << got.toStdString();
    }
}

// Takes the steps by hand instead of through SendToEach, so that the line can announce a length
// that the body does not have. With 10 announced and 4 sent, a leave application is taken as
// "abcd", while a finance voucher counts as broken.
TEST_F(Senders, ABodyCutShortOrABadLength)
{
    table.add("SendLeave", recordReceiver(journal));
    table.add("SendFinance", recordReceiver(journal));
    struct Case {
        const char *line;
        QByteArray body;
        QString expected;
        bool accepted;
    };
    const Case cases[] = {
        // Until close: the texts are as long as what came; exact: the read fails.
        {"SendLeave;(Hr)Wang;127.0.0.1;10", "abcd", QStringLiteral("127.0.0.1 ok abcd"), true},
        {"SendFinance;(Hr)Wang;127.0.0.1;10", "abcd", QStringLiteral("127.0.0.1 broken "), true},
        // Bytes beyond the announced total are dropped.
        {"SendLeave;(Hr)Wang;127.0.0.1;2", "abcd", QStringLiteral("127.0.0.1 ok ab"), true},
        {"SendLeave;(Hr)Wang;127.0.0.1;x1", "", QStringLiteral("bad length"), false},
        {"SendLeave;(Hr)Wang;127.0.0.1;67108865", "", QStringLiteral("bad length"), false},
    };
    qsizetype seen = 0;
    for (const Case &c : cases) {
        PeerSender s(SenderKind::Record);
        aim(s);
        ASSERT_TRUE(s.connect(QStringLiteral("127.0.0.1")));
        const QString reply = s.request(QString::fromLatin1(c.line));
        EXPECT_EQ(s.accepts(reply), c.accepted) << c.line;
        // On a bad length the handler closes without answering, so the sender must get an empty
        // reply and has nobody to send a body to.
        if (c.accepted)
            s.writeBody(c.body);
        else
            EXPECT_TRUE(reply.isEmpty());
        // Has to come before the wait. A leave handler reads until this close, and a voucher
        // handler that has 4 of 10 bytes is still waiting for the other 6.
        s.disconnect();
        ASSERT_TRUE(journal.waitFor(++seen));
        EXPECT_TRUE(journal.entries().at(seen - 1).startsWith(c.expected)) << c.line;
    }
}

TEST_F(Senders, FileChunkStreamArrivesWhole)
{
    // What one transfer looked like from the receiving side. The count of trailing bytes starts at
    // -1 so that "never looked" cannot pass for "none came".
    struct Received {
        QByteArray bytes;
        qint64 pieces = 0;
        qsizetype after = -1;
        bool ok = false;
    };
    std::mutex mutex;
    std::vector<Received> received;
    table.add("SendFileCMD", [&](PeerThread &AThread, const QString &Line) {
        // Three cuts drop word, identity and file name, which leaves the size alone in the rest.
        QString rest = Line;
        CutField(rest);
        CutField(rest);
        CutField(rest);
        qint32 size = 0;
        if (!FileChunkStream::parseSize(rest, size))
            return;
        AThread.writeLine(QStringLiteral("RpSendFile;ret=1"));
        Received r;
        QBuffer file(&r.bytes);
        file.open(QIODevice::WriteOnly);
        // Takes the file from piece 0 and waits up to 5000 ms for data. The callback runs per
        // piece, which gives the count compared with the sender's.
        r.ok = FileChunkStream::receive(AThread.connection(), file, size, 0, 5000, [&](qint64, qint64) {
            ++r.pieces;
            return true;
        });
        // Blocks until the sender disconnects. Any byte found here was sent beyond the announced
        // size.
        QByteArray extra;
        AThread.connection().readUntilClose(extra, 16);
        r.after = extra.size();
        // Locked for the hand-over alone, so the test body can poll while a transfer is still
        // running.
        std::lock_guard lock(mutex);
        received.push_back(r);
    });
    const qint64 M = FileChunkStream::PieceSize;
    // The sizes sit around the piece boundary, where an off-by-one would show: 0 bytes make no
    // piece, 1, M - 1 and M make one, and M + 1 makes two.
    for (const qint64 size : {qint64(0), qint64(1), M - 1, M, M + 1, 3 * M + 12345}) {
        const QByteArray data = pattern(size);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(data);
        // Writing left the position at the end of the file, so it is set back before the file is
        // sent.
        file.seek(0);
        PeerSender s(SenderKind::FileSend);
        aim(s);
        ASSERT_TRUE(s.connect(QStringLiteral("127.0.0.1")));
        const QStringList fields{QStringLiteral("SendFileCMD"), QStringLiteral("(Hr)Wang"), QStringLiteral("a.bin"),
                                 QString::number(size)};
        const QString reply = s.request(PeerCommandLine::join(fields));
        ASSERT_TRUE(s.accepts(reply)) << reply.toStdString();
        qint64 sentPieces = 0;
        // The callback gets the piece's index from 0 and the bytes done including that piece. For
        // M + 1 bytes the calls are (0, M) and (1, M + 1), the last one capped at the file's size.
        EXPECT_TRUE(FileChunkStream::send(*s.connection(), file, qint32(size), 0, [&](qint64 piece, qint64 done) {
            EXPECT_EQ(piece, sentPieces);
            EXPECT_EQ(done, std::min(size, (piece + 1) * M));
            ++sentPieces;
            return true;
        }));
        // The handler stores its result only after it has seen this close, so the wait below
        // depends on it.
        s.disconnect();
        // Whole pieces, then the remainder; an empty file is nothing at all after the reply.
        const qint64 pieces = size / M + (size % M ? 1 : 0);
        EXPECT_EQ(sentPieces, pieces) << size;
        // The predicate lets go of the mutex each time it returns, which is what allows it to be
        // locked again right after the wait.
        ASSERT_TRUE(waitUntil([&] {
            std::lock_guard lock(mutex);
            return !received.empty();
        }));
        std::lock_guard lock(mutex);
        // Copied out and cleared, so the wait for the next size cannot be satisfied by this
        // result.
        const Received r = received.back();
        received.clear();
        EXPECT_TRUE(r.ok) << size;
        EXPECT_EQ(r.pieces, pieces) << size;
        EXPECT_EQ(r.after, 0) << size;
        // Compared as a plain truth value, so a mismatch reports the size and does not print the
        // whole contents.
        EXPECT_TRUE(r.bytes == data) << size;
    }
}

// Two and a half pieces of data give start pieces 0, 1 and 2, the last of which yields only the
// half piece. Here the server's side sends and the connecting side receives.
TEST_F(Senders, ADownloadStreamsFromItsStartPiece)
{
    const qint64 M = FileChunkStream::PieceSize;
    const QByteArray data = pattern(2 * M + M / 2);
    QTemporaryFile shared;
    ASSERT_TRUE(shared.open());
    shared.write(data);
    // Closing writes out what is buffered. The file stays on disk while this object lives, and the
    // handler opens it by name with a QFile of its own.
    shared.close();
    table.add("DownLoadCMD", [&](PeerThread &AThread, const QString &Line) {
        QString rest = Line;
        // Four cuts leave the number of the start piece.
        for (int i = 0; i < 4; ++i)
            CutField(rest);
        QFile file(shared.fileName());
        if (!file.open(QIODevice::ReadOnly))
            return;
        // Announces the size of the whole file whatever the start piece is. Both ends work out the
        // remainder from size and start.
        AThread.writeLine(QStringLiteral("RpDownLoad;Ret=1;") + QString::number(file.size()));
        FileChunkStream::send(AThread.connection(), file, qint32(file.size()), rest.toLongLong());
    });
    for (const qint64 start : {0, 1, 2}) {
        PeerSender s(SenderKind::ResourceDownload, 1234);
        aim(s);
        ASSERT_TRUE(s.connect(QStringLiteral("127.0.0.1")));
        // Task id 1234 leads to port 8234 by the bound port rule, but the test asks only for the
        // download range. The local port can be read only once connected.
        EXPECT_GE(s.connection()->localPort(), 8000);
        EXPECT_LE(s.connection()->localPort(), 8999);
        const QStringList fields{QStringLiteral("DownLoadCMD"), QStringLiteral("(Hr)Wang"), QStringLiteral("t"),
                                 QStringLiteral("k"), QString::number(start)};
        const QString reply = s.request(PeerCommandLine::join(fields));
        ASSERT_TRUE(s.accepts(reply)) << reply.toStdString();
        qint32 size = 0;
        // "RpDownLoad;Ret=1;" is 17 characters long, so the size starts at index 17.
        ASSERT_TRUE(FileChunkStream::parseSize(reply.mid(17), size));
        QByteArray got;
        QBuffer file(&got);
        file.open(QIODevice::WriteOnly);
        // Gets the whole size together with the start piece: from piece 1, one and a half pieces
        // are expected. They land at the beginning of the buffer, with no gap for the skipped
        // part.
        EXPECT_TRUE(FileChunkStream::receive(*s.connection(), file, size, start, s.kind().readTimeoutMs));
        s.disconnect();
        EXPECT_TRUE(got == data.mid(start * M)) << start;
    }
}

// One sender serves two recipients in turn, the first of whom refuses. The refusal must neither
// stop the run nor count as a miss.
TEST_F(Senders, ARefusingRecipientIsClosedBeforeTheNextIsConnected)
{
    table.add("SendLeave", recordReceiver(journal));
    const RecordBodyStream body({QStringLiteral("出差")});
    PeerSender s(SenderKind::Record);
    aim(s);
    EXPECT_GE(s.boundPort(), 9000);
    EXPECT_LE(s.boundPort(), 9999);
    QStringList refused;
    SendSteps steps;
    steps.line = [&](const QString &ip) {
        return PeerCommandLine::join(QStringList{QStringLiteral("SendLeave"), QStringLiteral("(Hr)Wang"), ip}
                                     + body.lengthFields());
    };
    steps.accepted = [&](PeerSender &to, const QString &, const QString &) { return to.writeBody(body.bytes()); };
    // Returning true lets the run go on to the next recipient.
    steps.refused = [&](const QString &ip, const QString &reply) {
        refused.append(ip + QStringLiteral(" ") + reply);
        return true;
    };
    const SendRun run = SendToEach(s, {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}, steps);
    EXPECT_TRUE(run.missed.isEmpty());
    EXPECT_TRUE(run.notTried.isEmpty());
    EXPECT_EQ(refused, QStringList{QStringLiteral("127.0.0.2 RpSendLeave;ret=0")});
    ASSERT_TRUE(journal.waitFor(2));
    // The refused exchange had ended, without a body, before the next recipient's line arrived;
    // the next one came from a record sender's port.
    const QStringList entries = journal.entries();
    // Zero bytes prove that the body was held back after the refusal.
    EXPECT_EQ(entries.at(0), QStringLiteral("127.0.0.2 refused, 0 bytes after"));
    ASSERT_TRUE(entries.at(1).startsWith(QStringLiteral("127.0.0.3 ok 出差 port "))) << entries.at(1).toStdString();
    // Takes what follows the last space, which is the port the receiver saw. This checks the port
    // really used, where the earlier check saw only the one planned.
    const int port = entries.at(1).section(QLatin1Char(' '), -1).toInt();
    EXPECT_GE(port, 9000);
    EXPECT_LE(port, 9999);
}

// Two ways for a recipient to get nothing, which the run must keep apart: a failed connection is a
// miss and is reported by callback, while a recipient skipped because the program is closing is
// merely not tried.
TEST_F(Senders, UnreachableRecipientsAreMissedAndClosingStopsTheRun)
{
    const QStringList recipients{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
    QStringList unreachable;
    SendSteps steps;
    steps.line = [](const QString &) { return QStringLiteral("SendLeave;x"); };
    steps.unreachable = [&](const QString &ip) { unreachable.append(ip); };
    PeerSender s(SenderKind::Record);
    // Uses a free port instead of the fixture's server, so that nothing answers the connection.
    s.setPeerPort(freePort());
    SendRun run = SendToEach(s, recipients, steps);
    EXPECT_EQ(run.missed, recipients);
    EXPECT_EQ(unreachable, recipients);

    AppClosing = true;
    // Emptied so that the last check speaks for the second run alone.
    unreachable.clear();
    run = SendToEach(s, recipients, steps);
    EXPECT_EQ(run.notTried, recipients);
    EXPECT_TRUE(run.missed.isEmpty());
    EXPECT_TRUE(unreachable.isEmpty());
}

// A search is answered by several lines on one connection, so the test writes the line and then
// reads replies itself instead of making a single request.
TEST_F(Senders, ASearchAnswerIsReadUpToItsEndLine)
{
    table.add("SearchResCMD", [](PeerThread &AThread, const QString &) {
        AThread.writeLine(QStringLiteral("RpSearchRes;Ret=1;歌曲;1024;Music;3"));
        // Neither a hit nor an end line: it must be skipped without stopping the reading.
        AThread.writeLine(QStringLiteral("something else"));
        AThread.writeLine(QStringLiteral("RpSearchRes;Ret=1;book;10;Book;0"));
        AThread.writeLine(QStringLiteral("RpSearchRes;Ret=0"));
    });
    PeerSender s(SenderKind::ResourceSearch);
    aim(s);
    EXPECT_EQ(s.boundPort(), 0);
    ASSERT_TRUE(s.connect(QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(s.writeLine(QStringLiteral("SearchResCMD;(Hr)Wang;All;")));
    QStringList hits;
    QString line;
    // A read that gives no line also ends the loop, so a lost connection cannot make it spin. The
    // end line is tested before acceptance and never reaches the hits.
    while (s.readReply(line) == net::TcpConnection::LineResult::Line && !s.endsAnswer(line)) {
        if (s.accepts(line))
            hits.append(line);
    }
    s.disconnect();
    EXPECT_EQ(hits, (QStringList{QStringLiteral("RpSearchRes;Ret=1;歌曲;1024;Music;3"),
                                 QStringLiteral("RpSearchRes;Ret=1;book;10;Book;0")}));
}

// Sends the same command twice to a handler that answers with code 3. By the record kind's own
// rule that is a refusal; with a test of its own in the steps, the same reply is accepted.
TEST_F(Senders, ACommandWithCodesOfItsOwnReplacesTheKindsTest)
{
    table.add("SendDutyCMD",
              [](PeerThread &AThread, const QString &) { AThread.writeLine(QStringLiteral("RpSendDuty;ret=3")); });
    PeerSender s(SenderKind::Record);
    aim(s);
    QStringList accepted, refused;
    SendSteps steps;
    steps.line = [](const QString &) { return QStringLiteral("SendDutyCMD;(Hr)Wang;签入"); };
    steps.accepted = [&](PeerSender &, const QString &, const QString &reply) {
        accepted.append(reply);
        return true;
    };
    steps.refused = [&](const QString &, const QString &reply) {
        refused.append(reply);
        return true;
    };
    SendToEach(s, {QStringLiteral("127.0.0.1")}, steps);
    EXPECT_EQ(refused, QStringList{QStringLiteral("RpSendDuty;ret=3")});
    // Set only after the first run, so that run used the kind's rule. From here on this test
    // decides, and any code after "ret=" passes.
    steps.accepts = [](const QString &reply) { return reply.startsWith(QLatin1String("RpSendDuty;ret=")); };
    SendToEach(s, {QStringLiteral("127.0.0.1")}, steps);
    EXPECT_EQ(accepted, QStringList{QStringLiteral("RpSendDuty;ret=3")});
}
