// Chat, short messages and the file transfer over real sockets on loopback, with a real database
// file. The test's main thread is the GUI thread: it spins the event loop while it waits.

#include "client/core/Globals.h"
#include "client/exchange/Chat.h"
#include "client/exchange/FileTransfer.h"
#include "client/exchange/PeerSender.h"
#include "client/exchange/PeerServer.h"
#include "client/exchange/ShortMessage.h"
#include "platform/ansi/Ansi.h"
#include "platform/net/UdpSocket.h"
#include "platform/thread/GuiThread.h"
#include "tests/db/TestDatabase.h"
#include "tests/support/SocketTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/stat.h>

using namespace socket_test;

namespace {

// Milliseconds. This is an upper bound, not a delay: the waits return as soon as their condition
// holds, so a generous value costs time only when a test fails.
constexpr int Wait = 60000;

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A file with these bytes, or (size given) a sparse file of that size.
bool writeFile(const QString &path, const QByteArray &bytes, qint64 sparseSize = -1)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // resize sets the length without writing data, which lets senderFailures make a file of
    // 2147483648 bytes without filling memory or, where the file system supports holes, the disk.
    // A plain write counts as done only if every byte was taken.
    return sparseSize >= 0 ? f.resize(sparseSize) : f.write(bytes) == bytes.size();
}

// The chat page as the transfer sees it, recorded.
class RecordingView : public FileTransferView {
public:
    void log(const QString &text) override { logs << text; }
    void setProgress(const QString &text) override { progress << text; }
    void showProgress(bool shown) override { progressShown = shown; }
    void showAnswerButtons(bool shown) override
    {
        // buttonsShown is the present state, while offersShown counts the times the buttons came
        // up. A test with two offers in a row waits for offersShown == 2, because buttonsShown
        // alone cannot tell the second offer from the first.
        buttonsShown = shown;
        if (shown)
            ++offersShown;
    }
    void setSendEnabled(bool enabled) override { sendEnabled = enabled; }
    QString askSavePath(const QString &suggested) override
    {
        // The suggestion is recorded before the answer is given, so the size of suggestions tells
        // a test that the save dialog has been reached. The marker "<suggested>" accepts the
        // proposed path, and any other value of saveAs is returned as it is. An emptied saveAs
        // plays the cancelled dialog.
        suggestions << suggested;
        return saveAs == QLatin1String("<suggested>") ? suggested : saveAs;
    }

    bool logged(const QString &begin) const
    {
        // Matches the beginning only, so a test can wait for a kind of message without knowing the
        // rest of its text.
        return std::any_of(logs.begin(), logs.end(), [&](const QString &l) { return l.startsWith(begin); });
    }

    QStringList logs;
    QStringList progress;
    QStringList suggestions;
    QString saveAs = QStringLiteral("<suggested>");
    bool progressShown = false;
    bool buttonsShown = false;
    bool sendEnabled = true;
    int offersShown = 0;
};

// A datagram from a chosen loopback source address.
void sendFrom(const char *source, quint16 port, const QByteArray &payload)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = address(source, 0);
    sockaddr_in peer = address("127.0.0.1", port);
    ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
    ::sendto(fd, payload.constData(), size_t(payload.size()), 0, reinterpret_cast<sockaddr *>(&peer), sizeof peer);
    ::close(fd);
}

// Loopback is this machine, except where a test says otherwise.
PeerCheck ownMachine()
{
    return PeerCheck(std::make_shared<NoColleagues>());
}
// Only the colleagues at 127.0.0.2 and 127.0.0.4; loopback is not counted as this machine.
PeerCheck colleagueAtTwo()
{
    return PeerCheck(std::make_shared<StaffPeerDirectory>([] {
                         return QList<StaffEntry>{{QStringLiteral("Wang"), QStringLiteral("Sales"),
                                                   QStringLiteral("127.0.0.2")},
                                                  {QString::fromUtf8("赵六"), QStringLiteral("IT"),
                                                   QStringLiteral("127.0.0.4")}};
                     }),
                     [](const QString &) { return false; });
}

}  // namespace

// Qt Test runs each private slot as a test, apart from initTestCase, which runs once before them,
// and cleanup, which runs after each one. The helper structs build both ends of an exchange inside
// this process. Tests share folder_ and announced_, which the callbacks from receiverOptions()
// use, and the process-wide AppClosing flag, so cleanup puts all three back.
class TransferTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void udpReportsPortUnreachableAndReadsAtMost2048Bytes();
    void chatTextTravelsAfterTheProbe();
    void chatProbeFailureAndClosedChatPort();
    void chatFromStrangersIsDropped();
    void shortMessagesAreStoredUnderTheEntryOfTheirSource();
    void datagramFloodKeepsTheTimerTickingAndStoresAtMostTheLimit();
    void shortMessageSendStopsAtTheFirstRefusal();

    void acceptedFileArrivesByteForByte();
    void refusedOrCancelledOfferLeavesNothing();
    void countdownEndsWithoutAnAnswer();
    void secondOfferAndBadOffersAreRefusedAtOnce();
    void closingRefusesTheWaitingOffer();
    void receivedFileIsCreatedNewAndNotExecutable();
    void emptyFileAndBrokenTransfer();
    void senderFailures();

private:
    // A short-message receiver on a system port, storing into a database file of its own.
    struct MessageStore {
        // The callback captures this, so a MessageStore has to stay where it was built. stored
        // goes up once for each report from the receiver, and tests wait on it before they read
        // the table.
        explicit MessageStore(PeerCheck c) : check(std::move(c)), receiver(db.connection, check, [this] { ++stored; })
        {
        }
        // Must be called before receiver.port() is used: port 0 asks the system for a free port,
        // which is known only after the bind. If the database did not open, the bind is skipped.
        bool ok() { return db.ok() && receiver.bind(0); }
        // The order of these members matters. They are constructed from top to bottom, and
        // receiver is built from db.connection and check, so both must stand above it. Destruction
        // runs the other way, so receiver goes first.
        TestDatabase db;
        PeerCheck check;
        int stored = 0;
        ShortMessageReceiver receiver;
    };

    // A receiver of offers on a command server of its own.
    struct Receiver {
        explicit Receiver(FileTransfer::Options options)
            : client(SenderKind::FileSend), transfer(client, std::move(options)),
              server(table, std::make_shared<NoColleagues>(), PeerCommandServer::Options{0, {}})
        {
            // The view and the command handler are in place before activate(), so an offer
            // arriving right after the server starts already finds both.
            transfer.setView(&view);
            table.add("SendFileCMD", [this](PeerThread &t, const QString &l) { transfer.HandleSendFileCMD(t, l); });
            server.activate();
        }
        ~Receiver()
        {
            // The server is shut down before the view is detached, and both happen while all
            // members still exist. The members then go in reverse order: server, table, transfer,
            // view, client.
            server.deactivate();
            transfer.setView(nullptr);
        }
        // client stands above transfer, and table above server, because the later one of each pair
        // is constructed from the earlier one.
        PeerSender client;
        RecordingView view;
        FileTransfer transfer;
        PeerDispatchTable table;
        PeerCommandServer server;
    };

    // A sender of files aimed at a port.
    struct Sender {
        explicit Sender(quint16 port) : client(SenderKind::FileSend), transfer(client, {})
        {
            // Offers go to this port instead of the default one, which lets the sender reach a
            // Receiver in the same process. The port can be changed later, as senderFailures does
            // for its silent peer.
            client.setPeerPort(port);
            transfer.setView(&view);
        }
        ~Sender() { transfer.setView(nullptr); }
        PeerSender client;
        RecordingView view;
        FileTransfer transfer;
    };

    // The time to answer is turns times turnMs: the defaults give 200 * 500 ms = 100 seconds, long
    // enough for a test to answer first. countdownEndsWithoutAnAnswer passes 4 and 20 for a wait
    // of about 80 ms.
    FileTransfer::Options receiverOptions(int turns = 200, int turnMs = 500)
    {
        FileTransfer::Options o;
        o.answerTurns = turns;
        o.turnMs = turnMs;
        // folder_ is read when the callback runs, not when the options are built. A test must
        // therefore have set folder_ by the time an offer is accepted, or a null pointer is
        // dereferenced.
        o.saveFolder = [this] { return folder_->path(); };
        o.announce = [this](const QString &who) { announced_ << who; };
        return o;
    }

    // A raw offer on a connection of its own.
    std::unique_ptr<net::TcpConnection> offer(quint16 port, const QString &line)
    {
        // The caller owns the connection and has to keep it for as long as the offer should live,
        // since the answer comes back on it. The result is null if connecting failed. The line is
        // sent in the ANSI encoding, not in UTF-8.
        auto c = connectTo(port);
        if (c)
            c->writeLine(ansi::encode(line));
        return c;
    }

    // Spins the event loop of the main thread while it waits, so signals, timers and calls posted
    // from worker threads are delivered in the meantime. Returns false when the condition still
    // fails after Wait milliseconds.
    static bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, Wait); }

    // Where received files go. Resetting it deletes the directory with its content. cleanup does
    // that after the test function has returned, when the Receiver on its stack is already
    // destroyed.
    std::unique_ptr<QTemporaryDir> folder_;
    QStringList announced_;
};

void TransferTest::initTestCase()
{
    // Runs on the main thread before any test, since this is the thread that plays the GUI thread.
    gui_thread::init();
    // Both names are set before PublishIdentity() is called. Later tests expect them joined as
    // "(销售部)李四" in chat headers, offers and announcements.
    CurrentUserName = u("李四");
    CurrentDepartment = u("销售部");
    PublishIdentity();
}

void TransferTest::cleanup()
{
    // closingRefusesTheWaitingOffer sets this flag. Left set, it would have the offers of later
    // tests refused as well.
    AppClosing = false;
    announced_.clear();
    folder_.reset();
}

// --- Datagrams ---------------------------------------------------------------------------------

void TransferTest::udpReportsPortUnreachableAndReadsAtMost2048Bytes()
{
    net::UdpSocket receiver;
    QVERIFY(receiver.bind(0));
    QList<QByteArray> got;
    connect(&receiver, &net::UdpSocket::datagram, this, [&](const QByteArray &p, const QString &from, quint16) {
        QCOMPARE(from, QStringLiteral("127.0.0.1"));
        got << p;
    });

    // Binding and closing again yields a port number that was free a moment ago and that nobody
    // listens on now.
    net::UdpSocket closed;
    QVERIFY(closed.bind(0));
    const quint16 closedPort = closed.localPort();
    closed.close();

    net::UdpSocket sender;
    QStringList unreachable;
    connect(&sender, &net::UdpSocket::unreachable, this,
            [&](const QString &ip, quint16 port) { unreachable << ip + QLatin1Char(':') + QString::number(port); });
    QVERIFY(sender.sendTo(QStringLiteral("127.0.0.1"), closedPort, "nobody"));
    // sendTo itself succeeds, because UDP does not know yet that nobody is there. The refusal
    // comes back afterwards and is reported by the unreachable signal, so the event loop has to
    // run for it.
    QVERIFY(waitFor([&] { return !unreachable.isEmpty(); }));
    QCOMPARE(unreachable, QStringList{QStringLiteral("127.0.0.1:") + QString::number(closedPort)});

    // After the refusal the socket still sends and receives.
    QVERIFY(sender.sendTo(QStringLiteral("127.0.0.1"), receiver.localPort(), pattern(3000)));
    QVERIFY(sender.sendTo(QStringLiteral("127.0.0.1"), receiver.localPort(), "second"));
    QVERIFY(waitFor([&] { return got.size() == 2; }));
    // The 3000 byte datagram arrives cut to MaxDatagram and its tail is discarded rather than
    // delivered as another datagram, which is why "second" is the next one. The comparison relies
    // on pattern(n) giving the same leading bytes for every length.
    QCOMPARE(got[0], pattern(net::UdpSocket::MaxDatagram));
    QCOMPARE(got[1], QByteArray("second"));

    QString error;
    // An address that cannot be parsed fails at once, through the return value and the error text,
    // not through the unreachable signal.
    QVERIFY(!sender.sendTo(QStringLiteral("not-an-ip"), receiver.localPort(), "x", &error));
    QVERIFY(!error.isEmpty());
}

void TransferTest::chatTextTravelsAfterTheProbe()
{
    PeerDispatchTable table;
    PeerCommandServer commands(table, std::make_shared<NoColleagues>(), PeerCommandServer::Options{0, {}});
    QVERIFY(commands.activate());
    const PeerCheck check = ownMachine();

    // The three numbers are the port to bind, the chat port of the peer and the command port of
    // the peer to probe. b only receives here, so its peer ports do not matter. It is bound first
    // because a needs b.port().
    ChatService b(check, {0, 0, commands.port()});
    QVERIFY(b.bind());
    QList<ChatLogEntry> bLog;
    QStringList headers;
    connect(&b, &ChatService::logged, this, [&](const ChatLogEntry &e) { bLog << e; });
    connect(&b, &ChatService::received, this, [&](const QString &h) { headers << h; });

    ChatService a(check, {0, b.port(), commands.port()});
    QVERIFY(a.bind());
    QList<ChatLogEntry> aLog;
    connect(&a, &ChatService::logged, this, [&](const ChatLogEntry &e) { aLog << e; });

    const ChatContact contact{u("王五"), u("技术部"), QStringLiteral("127.0.0.1")};
    // Three sends without waiting in between: each needs its probe first, yet the texts must
    // arrive in the order they were sent. bLog is checked by index below for that reason.
    a.send(contact, u("第一行\n第二行"));
    a.send(contact, QStringLiteral("two"));
    a.send(contact, QStringLiteral("three"));
    QVERIFY(waitFor([&] { return bLog.size() == 3; }));

    // The name in the header is that of the local user, since the datagram comes from loopback,
    // which counts as this machine. The contact 王五 is only the one being written to.
    static const QRegularExpression header(u("^  \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  \\(销售部\\)李四 said:$"));
    QCOMPARE(headers.size(), 3);
    for (const QString &h : headers)
        QVERIFY2(header.match(h).hasMatch(), qPrintable(h));
    QCOMPARE(bLog[0][0].text, headers[0]);
    QCOMPARE(bLog[0][0].tone, ChatTone::PeerHeader);
    // The shown text is the message between one leading and three trailing line breaks. Line
    // breaks inside the message survive the trip.
    QCOMPARE(bLog[0][1].text, u("\n第一行\n第二行\n\n\n"));
    QCOMPARE(bLog[1][1].text, QStringLiteral("\ntwo\n\n\n"));
    QCOMPARE(bLog[2][1].text, QStringLiteral("\nthree\n\n\n"));
    // Nothing is logged on the sending side through this signal when the message goes out well.
    // The next test shows the entries that failures add.
    QVERIFY(aLog.isEmpty());
}

void TransferTest::chatProbeFailureAndClosedChatPort()
{
    const PeerCheck check = ownMachine();
    // A port without a listener, so the probe that comes before each message is bound to fail.
    const quint16 noCommands = freePort();
    net::UdpSocket closed;
    QVERIFY(closed.bind(0));
    const quint16 noChat = closed.localPort();
    closed.close();

    // Nobody on the command port: the not-online line, and no datagram leaves.
    net::UdpSocket listener;
    QVERIFY(listener.bind(0));
    int heard = 0;
    connect(&listener, &net::UdpSocket::datagram, this, [&] { ++heard; });
    ChatService offline(check, {0, listener.localPort(), noCommands});
    QVERIFY(offline.bind());
    QList<ChatLogEntry> log;
    connect(&offline, &ChatService::logged, this, [&](const ChatLogEntry &e) { log << e; });
    offline.send({u("王五"), u("技术部"), QStringLiteral("127.0.0.1")}, QStringLiteral("hello"));
    QVERIFY(waitFor([&] { return !log.isEmpty(); }));
    // The entry is built from the text that was not sent, so the user can see which message was
    // lost.
    QCOMPARE(log[0], ProbeFailedEntry(QStringLiteral("hello")));
    QCOMPARE(heard, 0);

    // The command port answers but nobody listens on the chat port: the red notice.
    PeerDispatchTable table;
    PeerCommandServer commands(table, std::make_shared<NoColleagues>(), PeerCommandServer::Options{0, {}});
    QVERIFY(commands.activate());
    // The probe now succeeds, so the datagram does leave. Its port is closed, and the failure
    // shows only when the system reports the port unreachable.
    ChatService noListener(check, {0, noChat, commands.port()});
    QVERIFY(noListener.bind());
    // log is shared by both services and still holds the entry of the first half, which would end
    // the next wait at once.
    log.clear();
    connect(&noListener, &ChatService::logged, this, [&](const ChatLogEntry &e) { log << e; });
    noListener.send({u("王五"), u("技术部"), QStringLiteral("127.0.0.1")}, QStringLiteral("hello"));
    QVERIFY(waitFor([&] { return !log.isEmpty(); }));
    QCOMPARE(log[0], NotOnlineEntry());
    QCOMPARE(log[0][0].tone, ChatTone::NotOnline);
}

void TransferTest::chatFromStrangersIsDropped()
{
    const PeerCheck check = colleagueAtTwo();
    ChatService b(check, {0, 0, 0});
    QVERIFY(b.bind());
    QStringList headers;
    connect(&b, &ChatService::received, this, [&](const QString &h) { headers << h; });
    // The two strangers send first and the colleague last. Datagrams to one loopback socket are
    // queued in order, so when the colleague's header has arrived, the others have already been
    // handled. A \r separates the header a datagram claims from its text.
    sendFrom("127.0.0.1", b.port(), "stranger\rtext\r\r");
    sendFrom("127.0.0.3", b.port(), "other\rtext\r\r");
    sendFrom("127.0.0.2", b.port(), "colleague\rtext\r\r");
    QVERIFY(waitFor([&] { return !headers.isEmpty(); }));
    // The one taken goes under the colleague at its source address, not its own header.
    QCOMPARE(headers.size(), 1);
    QVERIFY2(headers[0].endsWith(QStringLiteral("  (Sales)Wang said:")), qPrintable(headers[0]));
}

void TransferTest::shortMessagesAreStoredUnderTheEntryOfTheirSource()
{
    MessageStore store(colleagueAtTwo());
    QVERIFY2(store.ok(), qPrintable(store.db.error()));

    // The name and address a datagram carries are not who sent it: the row names the colleague
    // at the address it came from.
    const QString longText = QString(150, QChar(0x4F60)) + QString(100, QLatin1Char('x'));
    // Only the first two bars separate fields, so the content here is "a|b". The next two
    // datagrams have fewer than two bars and are not stored.
    sendFrom("127.0.0.2", store.receiver.port(), "Li|10.0.0.5|a|b");
    sendFrom("127.0.0.2", store.receiver.port(), "Li|x");
    sendFrom("127.0.0.2", store.receiver.port(), "Li");
    sendFrom("127.0.0.1", store.receiver.port(), "Stranger|127.0.0.1|not stored");
    sendFrom("127.0.0.1", store.receiver.port(), "Wang|127.0.0.2|not stored either");
    sendFrom("127.0.0.4", store.receiver.port(), ansi::encode(u("Wang|127.0.0.2|") + longText));
    // Empty content is still a valid message. Being the last one sent, it also closes the
    // sequence: when it is stored, the datagrams before it have been dealt with.
    sendFrom("127.0.0.2", store.receiver.port(), "End|10.0.0.9|");
    QVERIFY(waitFor([&] { return store.stored == 3; }));

    const QStringList rows = store.db.rows(
        QStringLiteral("select name, ip, content, kind, state from message order by id"));
    QCOMPARE(rows, (QStringList{QStringLiteral("Wang|127.0.0.2|a|b|1|New"),
                                u("赵六|127.0.0.4|") + longText.left(200) + QStringLiteral("|1|New"),
                                QStringLiteral("Wang|127.0.0.2||1|New")}));
    const QStringList times = store.db.rows(QStringLiteral("select [time] from message"));
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    for (const QString &t : times)
        QVERIFY2(stamp.match(t).hasMatch(), qPrintable(t));
}

void TransferTest::shortMessageSendStopsAtTheFirstRefusal()
{
    MessageStore store(ownMachine());
    QVERIFY2(store.ok(), qPrintable(store.db.error()));

    net::UdpSocket out;
    const QByteArray datagram = BuildShortMessageDatagram(u("李四"), QStringLiteral("10.0.0.1"), u("开会"));
    // Both addresses lead to the same receiver, so this call stores two messages.
    QVERIFY(SendShortMessage(out, {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")}, datagram,
                             store.receiver.port()));
    // The first address is served, the second cannot be parsed and ends the call with false, and
    // the third is not tried. This call therefore adds one message, not two.
    QVERIFY(!SendShortMessage(out,
                              {QStringLiteral("127.0.0.1"), QStringLiteral("no address"), QStringLiteral("127.0.0.1")},
                              datagram, store.receiver.port()));
    // Sent last to mark the end. The total is 2 + 1 + 1 = 4, and a datagram to the third address
    // above would be stored before this one and upset the list of rows.
    QVERIFY(SendShortMessage(out, {QStringLiteral("127.0.0.1")},
                             BuildShortMessageDatagram(QStringLiteral("End"), {}, {}), store.receiver.port()));
    QVERIFY(waitFor([&] { return store.stored == 4; }));
    // From this machine, the local user is the sender whatever the datagram says.
    QCOMPARE(store.db.rows(QStringLiteral("select name, ip, content from message order by id")),
             (QStringList{u("李四|127.0.0.1|开会"), u("李四|127.0.0.1|开会"), u("李四|127.0.0.1|开会"),
                          u("李四|127.0.0.1|")}));
}

void TransferTest::datagramFloodKeepsTheTimerTickingAndStoresAtMostTheLimit()
{
    MessageStore store(colleagueAtTwo());
    QVERIFY2(store.ok(), qPrintable(store.db.error()));
    const PeerCheck check = colleagueAtTwo();
    ChatService chat(check, {0, 0, 0});
    QVERIFY(chat.bind());
    int chatLines = 0;
    connect(&chat, &ChatService::received, this, [&] { ++chatLines; });

    // A timer of the window; the flood goes on only once it has ticked again.
    std::atomic<int> ticks{0};
    QTimer timer;
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start();

    constexpr int Flood = 5000;
    constexpr int Burst = 50;
    std::atomic<bool> starved{false};
    std::atomic<bool> endSeen{false};
    const quint16 messagePort = store.receiver.port();
    const quint16 chatPort = chat.port();
    const auto begin = std::chrono::steady_clock::now();
    std::thread flood([&] {
        // 5000 / 50 makes 100 rounds. Each round sends 50 datagrams to the message port and 50 to
        // the chat port, then waits for a tick.
        for (int sent = 0; sent < Flood && !starved; sent += Burst) {
            const int before = ticks;
            for (int i = 0; i < Burst; ++i) {
                sendFrom("127.0.0.2", messagePort, "Forged|10.9.9.9|flood");
                sendFrom("127.0.0.2", chatPort, "flood\rtext\r\r");
            }
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Wait);
            // The condition also assigns: while no new tick has come, starved is set to whether
            // the deadline has passed. The loop thus ends either with a tick, leaving starved
            // false, or with starved true, which stops the whole flood.
            while (ticks == before && !(starved = std::chrono::steady_clock::now() > deadline))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A colleague at another address still gets through; sent again until it is seen, since
        // the kernel may have dropped a datagram of a full queue.
        while (!endSeen && !starved) {
            sendFrom("127.0.0.4", messagePort, "X|1.2.3.4|end");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const bool ended = waitFor([&] {
        // Runs on the main thread inside the event loop, so the database is not touched from the
        // flood thread. Setting endSeen lets that thread stop repeating its last message.
        endSeen = !store.db.rows(QStringLiteral("select id from message where ip='127.0.0.4'")).isEmpty();
        return endSeen || starved;
    });
    // Both flags must be set before join(). If the wait timed out, starved ends the first loop of
    // the thread and endSeen the second, otherwise join() could block without end.
    endSeen = true;
    starved = starved || !ended;
    // Joined before the first check below, because a failing QVERIFY returns from the function and
    // destroying a thread that is still joinable terminates the program.
    flood.join();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - begin);
    QVERIFY2(!starved, "the timer stopped ticking during the flood");

    // One window per second opened at most, each passing DatagramsPerSourcePerSecond.
    const qsizetype limit = DatagramsPerSourcePerSecond * (seconds.count() + 1);
    const QStringList flooded = store.db.rows(QStringLiteral("select name, ip from message where ip<>'127.0.0.4'"));
    QVERIFY2(!flooded.isEmpty() && flooded.size() <= limit, qPrintable(QString::number(flooded.size())));
    // Every stored row carries the directory name of its source address, none the "Forged" name
    // from the datagram.
    QCOMPARE(flooded.size(), flooded.count(QStringLiteral("Wang|127.0.0.2")));
    // Each socket was sent 5000 flood datagrams, and at least 2500 of them must show up in its
    // drop counter. The same holds for the chat below.
    QVERIFY(store.receiver.droppedDatagrams() >= quint64(Flood / 2));
    QVERIFY2(chatLines > 0 && chatLines <= limit, qPrintable(QString::number(chatLines)));
    QVERIFY(chat.droppedDatagrams() >= quint64(Flood / 2));
}

// --- File transfer -----------------------------------------------------------------------------

void TransferTest::acceptedFileArrivesByteForByte()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QTemporaryDir source;
    // Two pieces of 1048576 bytes and 5 bytes more, so the last piece is a short one and the
    // percentages do not come out even.
    const QByteArray bytes = pattern(2097157);
    const QString path = source.filePath(u("报告.bin"));
    QVERIFY(writeFile(path, bytes));
    Receiver b(receiverOptions());
    Sender sender(b.server.port());
    FileTransfer &a = sender.transfer;
    RecordingView &aView = sender.view;
    a.startSend({u("王五"), u("技术部"), QStringLiteral("127.0.0.1")}, path);

    // The sender works in the background. The main thread has to spin until the offer has reached
    // the view before it can be answered.
    QVERIFY(waitFor([&] { return b.view.buttonsShown; }));
    QVERIFY(b.transfer.offerPending());
    QVERIFY(a.sending());
    b.transfer.Button221Click();
    // The logs fill from two sides that finish independently, and the progress display is hidden
    // separately, so all three are waited for. After waitForWorkers, qWait(0) runs the calls that
    // are still posted to this thread, so the checks below see the final state.
    QVERIFY(waitFor([&] { return aView.logs.size() == 3 && b.view.logs.size() == 2 && !b.view.progressShown; }));
    QVERIFY(a.waitForWorkers(Wait));
    QVERIFY(b.transfer.waitForWorkers(Wait));
    QTest::qWait(0);

    const QString saved = folder_->filePath(u("报告.bin"));
    QCOMPARE(b.view.suggestions, QStringList{saved});
    QFile got(saved);
    QVERIFY(got.open(QIODevice::ReadOnly));
    QVERIFY(got.readAll() == bytes);

    QCOMPARE(announced_.size(), 1);
    QVERIFY(announced_[0].endsWith(u("(销售部)李四")));
    QCOMPARE(b.view.logs, (QStringList{u("Prompted: (销售部)李四 send file to you. \"报告.bin\" file size: 2.00MB\r\r"),
                                       u("Prompted: document has been received, save path: ") + saved + u("\r\r")}));
    // The first text shows the full time to answer, 200 turns of 500 ms.
    QCOMPARE(b.view.progress.first(), QStringLiteral("Response time: 100 seconds"));
    // Received bytes over the total, cut to whole percent: 1048576 / 2097157 is 49.99 and gives
    // 49, 2097152 / 2097157 gives 99, and the last 5 bytes make it 100.
    QCOMPARE(b.view.progress.mid(b.view.progress.size() - 3),
             (QStringList{QStringLiteral("Has been receiving 49%"), QStringLiteral("Has been receiving 99%"),
                          QStringLiteral("Has been receiving 100%")}));
    QVERIFY(!b.view.buttonsShown);

    QCOMPARE(aView.logs,
             (QStringList{u("Prompted: send file to (技术部)王五. the file \"报告.bin\", Waiting for response ...\r\r"),
                          u("Prompted: the other side agreed to receive, file is being sent ...\r\r"),
                          u("Prompted: file has been sent successfully!\r\r")}));
    // The sender's figures are not the receiver's cut byte shares: the three pieces give 0, 50 and
    // 100.
    QCOMPARE(aView.progress,
             (QStringList{QStringLiteral("File has been sent 0%"), QStringLiteral("File has been sent 50%"),
                          QStringLiteral("File has been sent 100%")}));
    QVERIFY(aView.sendEnabled);
    QVERIFY(!aView.progressShown);
    QVERIFY(!a.sending());
    QVERIFY(!b.transfer.offerPending());
}

void TransferTest::refusedOrCancelledOfferLeavesNothing()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QTemporaryDir source;
    const QString path = source.filePath(QStringLiteral("a.txt"));
    QVERIFY(writeFile(path, "content"));
    Receiver b(receiverOptions());
    Sender sender(b.server.port());
    FileTransfer &a = sender.transfer;
    RecordingView &aView = sender.view;

    // Refused with the button.
    a.startSend({u("王五"), u("技术部"), QStringLiteral("127.0.0.1")}, path);
    QVERIFY(waitFor([&] { return b.view.buttonsShown; }));
    b.transfer.Button222Click();
    QVERIFY(waitFor([&] { return aView.logs.size() == 2; }));
    QCOMPARE(aView.logs[1], u("Prompted: the other side refused to accept, Send failed!\r\r"));
    // Waited for separately, because the sender may log the refusal before the receiver's view has
    // been updated.
    QVERIFY(waitFor([&] { return !b.view.buttonsShown && !b.view.progressShown; }));

    // Accepted, then the save dialog is cancelled; the offered name was reduced for it.
    b.view.saveAs.clear();
    // A raw connection in place of the Sender, so that the line can hold a name with path parts.
    auto raw = offer(b.server.port(), QStringLiteral("SendFileCMD;(x)y;../../evil.txt;7"));
    QVERIFY(waitFor([&] { return b.view.offersShown == 2; }));
    b.transfer.Button221Click();
    // The handler waits for the save dialog on this thread before it answers.
    QVERIFY(waitFor([&] { return b.view.suggestions.size() == 1; }));
    QCOMPARE(replyOf(*raw), QByteArray("RpSendFile;ret=0"));
    // Only the last part of "../../evil.txt" is kept, so the suggestion stays inside the save
    // folder.
    QCOMPARE(b.view.suggestions[0], folder_->filePath(QStringLiteral("evil.txt")));

    QVERIFY(a.waitForWorkers(Wait));
    QVERIFY(b.transfer.waitForWorkers(Wait));
    // Hidden entries are listed too, so a leftover under a temporary name would also be found.
    QCOMPARE(QDir(folder_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
    QVERIFY(!QFile::exists(source.filePath(QStringLiteral("evil.txt"))));
}

void TransferTest::countdownEndsWithoutAnAnswer()
{
    folder_ = std::make_unique<QTemporaryDir>();
    Receiver b(receiverOptions(4, 20));
    auto raw = offer(b.server.port(), QStringLiteral("SendFileCMD;(x)y;a.txt;5"));
    QVERIFY(waitFor([&] { return b.view.logged(QStringLiteral("Prompted: response timeout")); }));
    QCOMPARE(b.view.logs.last(), u("Prompted: response timeout, has been rejected by the system automatically!\r\r"));
    // Half of the turns left, rounded down: 4, 3, 2 and 1 turns give 2, 1, 1 and 0. The figure is
    // derived from the turns and not from turnMs, which is why 20 ms turns show seconds as well.
    QCOMPARE(b.view.progress,
             (QStringList{QStringLiteral("Response time: 2 seconds"), QStringLiteral("Response time: 1 seconds"),
                          QStringLiteral("Response time: 1 seconds"), QStringLiteral("Response time: 0 seconds")}));
    QVERIFY(b.transfer.waitForWorkers(Wait));
    // No answer was written: the connection is open and holds nothing.
    QByteArray line;
    // A timeout of 0 only looks at what is there. TimedOut together with isUsable() tells an open,
    // silent connection from one the other side has closed.
    QCOMPARE(raw->readLine(line, 0), net::TcpConnection::LineResult::TimedOut);
    QVERIFY(raw->isUsable());
    QTest::qWait(0);
    QVERIFY(!b.view.buttonsShown && !b.view.progressShown);
}

void TransferTest::secondOfferAndBadOffersAreRefusedAtOnce()
{
    folder_ = std::make_unique<QTemporaryDir>();
    Receiver b(receiverOptions());
    // Left unanswered on purpose, so it is still waiting while all the lines below arrive.
    auto first = offer(b.server.port(), QStringLiteral("SendFileCMD;(x)y;first.txt;5"));
    QVERIFY(waitFor([&] { return b.view.buttonsShown; }));

    auto second = offer(b.server.port(), QStringLiteral("SendFileCMD;(x)z;second.txt;5"));
    QCOMPARE(replyOf(*second), QByteArray("RpSendFile;ret=0"));
    // 2147483648 is one more than a signed 32-bit integer holds. The others are a negative size, a
    // word for a size, and two names without a file part.
    for (const char *line : {"SendFileCMD;(x)y;big.txt;2147483648", "SendFileCMD;(x)y;neg.txt;-1",
                             "SendFileCMD;(x)y;word.txt;five", "SendFileCMD;(x)y;..;5", "SendFileCMD;(x)y;dir/;5"}) {
        auto bad = offer(b.server.port(), QString::fromLatin1(line));
        QCOMPARE(replyOf(*bad), QByteArray("RpSendFile;ret=0"));
    }
    // The single log line and announcement belong to the first offer. The refused ones did not
    // reach the user, and the waiting offer is still there to be answered.
    QCOMPARE(b.view.logs.size(), 1);
    QCOMPARE(announced_.size(), 1);
    QVERIFY(b.transfer.offerPending());

    b.transfer.Button222Click();
    QCOMPARE(replyOf(*first), QByteArray("RpSendFile;ret=0"));
    QVERIFY(b.transfer.waitForWorkers(Wait));
    QVERIFY(!b.transfer.offerPending());
}

void TransferTest::closingRefusesTheWaitingOffer()
{
    folder_ = std::make_unique<QTemporaryDir>();
    Receiver b(receiverOptions());
    auto raw = offer(b.server.port(), QStringLiteral("SendFileCMD;(x)y;a.txt;5"));
    QVERIFY(waitFor([&] { return b.view.buttonsShown; }));
    AppClosing = true;
    // Closing sends an explicit refusal, unlike the countdown, which ends without writing an
    // answer.
    QCOMPARE(replyOf(*raw), QByteArray("RpSendFile;ret=0"));
    QVERIFY(b.transfer.waitForWorkers(Wait));
}

void TransferTest::receivedFileIsCreatedNewAndNotExecutable()
{
    folder_ = std::make_unique<QTemporaryDir>();
    const QString existing = folder_->filePath(QStringLiteral("clash.bin"));
    QVERIFY(writeFile(existing, "old"));
    ::umask(0);
    // With the umask at 0 the system masks nothing, so the permissions checked at the end are
    // exactly those the file was created with.
    Receiver b(receiverOptions());
    auto raw = offer(b.server.port(), QStringLiteral("SendFileCMD;(x)y;clash.bin;3"));
    QVERIFY(waitFor([&] { return b.view.buttonsShown; }));
    b.transfer.Button221Click();
    QVERIFY(waitFor([&] { return b.view.suggestions.size() == 1; }));
    // The content may follow only after ret=1, since until then the line is still an open offer.
    QCOMPARE(replyOf(*raw), QByteArray("RpSendFile;ret=1"));
    QVERIFY(raw->write("new"));
    raw->finish(Wait);
    QVERIFY(waitFor([&] { return b.view.logs.size() == 2; }));
    ::umask(022);

    QFile old(existing);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    // The name is taken, so the file goes to "clash (2).bin" beside the old one. The captured
    // group is the path from the log, which proves that the user is told the real name and not the
    // one chosen in the dialog.
    static const QRegularExpression savedLine(
        QStringLiteral("^Prompted: document has been received, save path: (.*/clash \\(2\\)\\.bin)\r\r$"));
    const auto m = savedLine.match(b.view.logs[1]);
    QVERIFY2(m.hasMatch(), qPrintable(b.view.logs[1]));
    QCOMPARE(QFileInfo(m.captured(1)).absolutePath(), QFileInfo(existing).absolutePath());
    QFile created(m.captured(1));
    QVERIFY(created.open(QIODevice::ReadOnly));
    QCOMPARE(created.readAll(), QByteArray("new"));
    // Masks out the three execute bits and the write bit for others, none of which may be set.
    // Other bits are not checked.
    QCOMPARE(created.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::WriteOther),
             QFileDevice::Permissions{});
}

void TransferTest::emptyFileAndBrokenTransfer()
{
    folder_ = std::make_unique<QTemporaryDir>();
    Receiver b(receiverOptions());

    // With a size of 0 there is nothing to send after the answer, so the transfer must complete
    // without a single byte arriving.
    auto empty = offer(b.server.port(), QStringLiteral("SendFileCMD;(x)y;empty.txt;0"));
    QVERIFY(waitFor([&] { return b.view.buttonsShown; }));
    b.transfer.Button221Click();
    QVERIFY(waitFor([&] { return b.view.suggestions.size() == 1; }));
    QCOMPARE(replyOf(*empty), QByteArray("RpSendFile;ret=1"));
    QVERIFY(waitFor([&] { return b.view.logs.size() == 2; }));
    QCOMPARE(b.view.logs[0], u("Prompted: (x)y send file to you. \"empty.txt\" file size: 0Byte\r\r"));
    QCOMPARE(b.view.logs[1], u("Prompted: document has been received, save path: ")
                                 + folder_->filePath(QStringLiteral("empty.txt")) + u("\r\r"));
    QCOMPARE(QFileInfo(folder_->filePath(QStringLiteral("empty.txt"))).size(), 0);
    empty.reset();
    QVERIFY(b.transfer.waitForWorkers(Wait));

    // The sender goes away after one piece of three: nothing is left under any name, the log
    // says so.
    const qint32 size = 3 * 1048576;
    auto broken = offer(b.server.port(), QStringLiteral("SendFileCMD;(x)y;part.bin;") + QString::number(size));
    QVERIFY(waitFor([&] { return b.view.offersShown == 2; }));
    b.transfer.Button221Click();
    QVERIFY(waitFor([&] { return b.view.suggestions.size() == 2; }));
    QCOMPARE(replyOf(*broken), QByteArray("RpSendFile;ret=1"));
    // One whole piece and 1000 bytes of the second, then the connection closes with 3145728 bytes
    // announced.
    QVERIFY(broken->write(pattern(1048576 + 1000)));
    broken->close();
    // The list goes on from the empty file: two lines from that transfer, one for the new offer
    // and one for the broken connection.
    QVERIFY(waitFor([&] { return b.view.logs.size() == 4; }));
    QCOMPARE(b.view.logs[3], u("Prompted: disconnect connection, the document does not receive END!\r\r"));
    QVERIFY(b.transfer.waitForWorkers(Wait));
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("empty.txt")});
    QTest::qWait(0);
    QVERIFY(!b.view.progressShown);
}

void TransferTest::senderFailures()
{
    QTemporaryDir source;
    const QString path = source.filePath(QStringLiteral("a.txt"));
    QVERIFY(writeFile(path, "abc"));
    const QString huge = source.filePath(QStringLiteral("huge.bin"));
    // 2147483648 bytes, the first size beyond a signed 32-bit integer.
    QVERIFY(writeFile(huge, {}, qint64(1) << 31));
    const FileContact contact{u("王五"), u("技术部"), QStringLiteral("127.0.0.1")};

    // Nobody listening.
    Sender sender(freePort());
    FileTransfer &a = sender.transfer;
    RecordingView &view = sender.view;
    PeerSender &client = sender.client;
    a.startSend(contact, path);
    QVERIFY(waitFor([&] { return view.logs.size() == 1; }));
    QCOMPARE(view.logs[0], u("Prompted: the current user is not online, Send failed!\r\r"));

    // A file the format cannot carry is refused before anything is sent.
    a.startSend(contact, huge);
    QVERIFY(waitFor([&] { return view.logs.size() == 2; }));
    QCOMPARE(view.logs[1], u("Prompted: can not send this file, please compressed\r\r"));

    // A peer that never answers, and the user breaks the wait.
    Listener silent;
    // The same client is aimed at a listener that accepts the connection and reads but sends no
    // answer, which keeps the sender waiting.
    client.setPeerPort(silent.port());
    a.startSend(contact, path);
    auto peer = silent.accept();
    QVERIFY(peer);
    QByteArray line;
    QCOMPARE(peer->readLine(line, Wait), net::TcpConnection::LineResult::Line);
    // The offer is one line of four fields: the command, the sender's identity, the file name
    // without its folder and the size in bytes, 3 for "abc".
    QCOMPARE(line, ansi::encode(u("SendFileCMD;(销售部)李四;a.txt;3")));
    // The third log line says that the offer was made. sending() stays true for as long as the
    // answer is awaited.
    QVERIFY(waitFor([&] { return view.logs.size() == 3 && a.sending(); }));
    a.disconnect();
    QVERIFY(waitFor([&] { return view.logs.size() == 4; }));
    // A wait broken by the user ends with the same text as a refusal by the peer.
    QCOMPARE(view.logs[3], u("Prompted: the other side refused to accept, Send failed!\r\r"));
    QVERIFY(a.waitForWorkers(Wait));
}

// Creates a QCoreApplication, so there is an event loop but no window system is needed.
// RecordingView stands in for the chat page.
QTEST_GUILESS_MAIN(TransferTest)
#include "transfer_test.moc"
