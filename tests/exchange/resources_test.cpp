// Shared resources between two workstations in one process: the owner's search and download
// handlers behind a command server on loopback over a real database file, spoken to over a plain
// socket; then the searcher and the download threads of a second workstation with a database of
// its own. The test's main thread is the GUI thread: it spins the event loop while it waits.

#include "client/core/Globals.h"
#include "client/exchange/PeerServer.h"
#include "client/exchange/ResourceDownload.h"
#include "client/exchange/ResourceSearch.h"
#include "client/exchange/SharedResources.h"
#include "platform/ansi/Ansi.h"
#include "platform/thread/GuiThread.h"
#include "tests/db/TestDatabase.h"
#include "tests/exchange/ResourceOwner.h"
#include "tests/support/SocketTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace socket_test;
using namespace resource_test;

namespace {

constexpr int Wait = 60000;
constexpr qint64 MiB = 1048576;

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A character whose GBK form ends in the byte of "\".
QString backslashTrailChar()
{
    for (char16_t c = 0x4E00; c < 0x9FA5; ++c) {
        const QByteArray b = ansi::encode(QString(QChar(c)));
        if (b.size() == 2 && b[1] == '\\')
            return QString(QChar(c));
    }
    return {};
}

// The lines of one search answer, up to the end line (which is kept).
QStringList searchAnswer(quint16 port, const QString &line)
{
    auto c = connectTo(port);
    c->writeLine(ansi::encode(line));
    QStringList lines;
    QByteArray l;
    while (c->readLine(l, 10000) == net::TcpConnection::LineResult::Line) {
        lines << ansi::decode(l);
        if (l == "RpSearchRes;Ret=0")
            break;
    }
    return lines;
}

// The reply of one download request and every byte after it up to the owner's close or a pause.
struct Fetched {
    QString reply;
    QByteArray bytes;
};
Fetched fetch(quint16 port, const QString &line, qint64 expect)
{
    auto c = connectTo(port);
    c->writeLine(ansi::encode(line));
    Fetched f;
    QByteArray l;
    c->readLine(l, 10000);
    f.reply = ansi::decode(l);
    if (expect > 0)
        c->readExact(f.bytes, expect, 10000);
    // Nothing more follows what was announced.
    QByteArray extra;
    if (c->readExact(extra, 1, 300))
        f.bytes += extra;
    return f;
}

}  // namespace

class ResourcesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        gui_thread::init();
        CurrentUserName = u("李四");
        CurrentDepartment = u("销售部");
        PublishIdentity();
    }
    void cleanup() { AppClosing = false; }

    void ownerAnswersSearchesFromSharedRowsOnly();
    void ownerServesPiecesFromTheStartIndex();
    void ownerRefusesWhatItMayNotServe();

    void searchAsksEachColleagueAndLeavesTheSilentOne();
    void anEndlessAnswerEndsAtItsBoundAndTheSearchGoesOn();
    void downloadPausesResumesAndEndsByteForByte();
    void downloadCutOffSaysSoWhereThePauseSaysNothing();
    void resumedDownloadStartsOverWhenTheFileChanged();
    void downloadsSaveInsideTheFolderAndNeverOverwrite();

private:
    struct Downloader {
        explicit Downloader(quint16 ownerPort, int progressMs = 1000)
        {
            db::Query(db.connection, QStringLiteral("insert into T_user (NAME, DEPARTMENT, IP) values "
                                                    "('王五', '技术部', '127.0.0.1')"))
                .ExecSQL();
            ResourceDownloadOptions o;
            o.connection = &db.connection;
            o.portFor = [ownerPort](const QString &) { return ownerPort; };
            o.saveFolder = [this] { return folder.path(); };
            o.progressMs = progressMs;
            o.status = [this](const QString &s) {
                std::lock_guard lock(mutex);
                statuses << s;
            };
            downloads = std::make_unique<ResourceDownloads>(o);
        }
        ~Downloader() { downloads->waitForWorkers(Wait); }
        QString row(qint64 id, const QString &fields)
        {
            const QStringList r = db.rows(QStringLiteral("select %1 from download where id=%2").arg(fields).arg(id));
            return r.isEmpty() ? QString() : r[0];
        }
        NetDocHit hit(const QString &title, const QString &kind)
        {
            return {title, {}, kind, u("(技术部)王五"), 0, QStringLiteral("127.0.0.1")};
        }
        TestDatabase db;
        QTemporaryDir folder;
        std::mutex mutex;
        QStringList statuses;
        std::unique_ptr<ResourceDownloads> downloads;
    };

    static bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, Wait); }
};

void ResourcesTest::ownerAnswersSearchesFromSharedRowsOnly()
{
    Owner a;
    a.share(u("歌曲-好歌.mp3"), QStringLiteral("Music"), QStringLiteral("song.mp3"), "12345");
    a.share(u("报告.txt"), QStringLiteral("Document"), QStringLiteral("report.txt"), pattern(2000));
    a.share(u("私人.mp3"), QStringLiteral("Music"), QStringLiteral("private.mp3"), "x", QStringLiteral("No"));
    a.share(u("未标记.mp3"), QStringLiteral("Music"), QStringLiteral("unmarked.mp3"), "x", QString());
    a.share(u("丢失.mp3"), QStringLiteral("Music"), QStringLiteral("gone.mp3"), QByteArray());
    a.share(u("老歌.mp3"), QStringLiteral("Pop Music"), QStringLiteral("old.mp3"), "123");
    QDir(a.files.path()).mkdir(QStringLiteral("folder"));
    a.share(u("目录"), QStringLiteral("Music"), QStringLiteral("folder"), QByteArray());

    const QString song = u("RpSearchRes;Ret=1;歌曲-好歌.mp3;5;Music;0");
    const QString report = u("RpSearchRes;Ret=1;报告.txt;2000;Document;0");
    const QString old = u("RpSearchRes;Ret=1;老歌.mp3;3;Pop Music;0");
    // A missing file is still found; a folder never is.
    const QString gone = u("RpSearchRes;Ret=1;丢失.mp3;0;Music;0");
    const QString end = QStringLiteral("RpSearchRes;Ret=0");
    struct Case {
        QString kind, keyword;
        QStringList expected;
    };
    const QList<Case> cases = {
        {QStringLiteral("All"), {}, {song, report, gone, old, end}},
        {QString(), {}, {song, report, gone, old, end}},
        {QStringLiteral("Music"), {}, {song, gone, old, end}},  // containment: "Pop Music" too
        {QStringLiteral("music"), u("歌"), {song, old, end}},
        {QStringLiteral("All"), u("报告"), {report, end}},
        {QStringLiteral("Video"), {}, {end}},
        {QStringLiteral("All"), u("私人"), {end}},
    };
    for (const Case &c : cases) {
        const QStringList got = searchAnswer(a.server.port(), SearchRequestLine(u("(技术部)张三"), c.kind, c.keyword));
        QCOMPARE(got, c.expected);
    }
    // Searching counts nothing.
    QCOMPARE(a.downcount(u("歌曲-好歌.mp3")), 0);
}

void ResourcesTest::ownerServesPiecesFromTheStartIndex()
{
    Owner a;
    const QByteArray big = pattern(2 * MiB + 12345);
    a.share(u("大文件.bin"), QStringLiteral("Software"), QStringLiteral("big.bin"), big);
    a.share(u("两块.bin"), QStringLiteral("Software"), QStringLiteral("two.bin"), pattern(2 * MiB, 7));
    a.share(u("空.txt"), QStringLiteral("Document"), QStringLiteral("empty.txt"), QByteArray(""));
    const QString who = u("(技术部)张三");
    struct Case {
        QString title;
        QString kind;
        qint64 start;
        QByteArray expected;
    };
    const QList<Case> cases = {
        {u("大文件.bin"), QStringLiteral("Software"), 0, big},
        {u("大文件.bin"), QStringLiteral("Software"), 1, big.mid(MiB)},
        {u("大文件.bin"), QStringLiteral("Software"), 2, big.mid(2 * MiB)},  // the remainder alone
        {u("两块.bin"), QStringLiteral("Software"), 2, QByteArray("")},      // nothing after the reply
        {u("空.txt"), QStringLiteral("Document"), 0, QByteArray("")},
    };
    for (const Case &c : cases) {
        const qint64 size = readFile(a.files.filePath(c.title == u("大文件.bin") ? QStringLiteral("big.bin")
                                                      : c.title == u("两块.bin") ? QStringLiteral("two.bin")
                                                                                 : QStringLiteral("empty.txt")))
                                .size();
        const Fetched f = fetch(a.server.port(), DownloadRequestLine(who, c.title, c.kind, c.start), c.expected.size());
        QCOMPARE(f.reply, QStringLiteral("RpDownLoad;Ret=1;") + QString::number(size));
        QVERIFY2(f.bytes == c.expected, qPrintable(c.title + QString::number(c.start)));
    }
    // A line without its start piece starts at the first.
    const Fetched whole = fetch(a.server.port(), QStringLiteral("DownLoadCMD;") + who + u(";大文件.bin;Software"),
                                big.size());
    QVERIFY(whole.bytes == big);
    // Every request counts, in one statement each: several at once lose nothing.
    std::vector<std::thread> many;
    for (int i = 0; i < 6; ++i)
        many.emplace_back(
            [&] { fetch(a.server.port(), DownloadRequestLine(who, u("两块.bin"), QStringLiteral("Software"), 2), 0); });
    for (auto &t : many)
        t.join();
    QCOMPARE(a.downcount(u("大文件.bin")), 4);
    QCOMPARE(a.downcount(u("两块.bin")), 7);
}

void ResourcesTest::ownerRefusesWhatItMayNotServe()
{
    Owner a;
    const QString trail = backslashTrailChar();
    QVERIFY(!trail.isEmpty());
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("secret.txt")), "secret");
    a.share(u("文件.bin"), QStringLiteral("Software"), QStringLiteral("f.bin"), pattern(MiB + 10));
    a.share(u("私人.bin"), QStringLiteral("Software"), QStringLiteral("p.bin"), "x", QStringLiteral("No"));
    a.share(u("丢失.bin"), QStringLiteral("Software"), QStringLiteral("gone.bin"), QByteArray());
    a.share(trail + QStringLiteral("x.txt"), QStringLiteral("Document"), QStringLiteral("t.txt"), "trail");
    // Names that are no regular file: a folder and a named pipe (whose open would wait for a writer).
    QDir(a.files.path()).mkdir(QStringLiteral("folder"));
    a.share(u("目录"), QStringLiteral("Software"), QStringLiteral("folder"), QByteArray());
    QCOMPARE(::mkfifo(QFile::encodeName(a.files.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    a.share(u("管道"), QStringLiteral("Software"), QStringLiteral("pipe"), QByteArray());
    QCOMPARE(searchAnswer(a.server.port(), SearchRequestLine(u("(技术部)张三"), QStringLiteral("Software"), {})),
             QStringList({u("RpSearchRes;Ret=1;文件.bin;1048586;Software;0"),
                          u("RpSearchRes;Ret=1;丢失.bin;0;Software;0"), QStringLiteral("RpSearchRes;Ret=0")}));
    const QString who = u("(技术部)张三");
    const QString refused = QStringLiteral("RpDownLoad;Ret=0");
    struct Case {
        QString line;
        QString reply;
    };
    const QList<Case> cases = {
        {DownloadRequestLine(who, u("丢失.bin"), QStringLiteral("Software"), 0), refused},
        {DownloadRequestLine(who, u("目录"), QStringLiteral("Software"), 0), refused},
        {DownloadRequestLine(who, u("管道"), QStringLiteral("Software"), 0), refused},
        {DownloadRequestLine(who, u("私人.bin"), QStringLiteral("Software"), 0), refused},
        {DownloadRequestLine(who, u("文件.bin"), QStringLiteral("Video"), 0), refused},     // other kind
        {DownloadRequestLine(who, u("文件.bin"), QStringLiteral("Software"), 2), refused},  // past the end
        {QStringLiteral("DownLoadCMD;") + who + u(";文件.bin;Software;-1"), refused},
        {QStringLiteral("DownLoadCMD;") + who + u(";文件.bin;Software;1x"), refused},
        {DownloadRequestLine(who, QStringLiteral("../f.bin"), QStringLiteral("Software"), 0), refused},
        {DownloadRequestLine(who, outside.filePath(QStringLiteral("secret.txt")), QStringLiteral("Software"), 0), refused},
        {DownloadRequestLine(who, QStringLiteral("..\\..\\secret.txt"), QStringLiteral("Document"), 0), refused},
        {DownloadRequestLine(who, QStringLiteral("x.txt"), QStringLiteral("Document"), 0), refused},
        // The title whose GBK form holds the byte of "\" is one whole title.
        {DownloadRequestLine(who, trail + QStringLiteral("x.txt"), QStringLiteral("Document"), 0),
         QStringLiteral("RpDownLoad;Ret=1;5")},
    };
    for (const Case &c : cases)
        QCOMPARE(fetch(a.server.port(), c.line, 0).reply, c.reply);
    // The missing file's row counted its request all the same.
    QCOMPARE(a.downcount(u("丢失.bin")), 1);
    QCOMPARE(a.downcount(u("私人.bin")), 0);
}

void ResourcesTest::searchAsksEachColleagueAndLeavesTheSilentOne()
{
    Owner a;
    a.share(u("歌曲.mp3"), QStringLiteral("Music"), QStringLiteral("s.mp3"), pattern(3000));
    a.share(u("歌单.txt"), QStringLiteral("Document"), QStringLiteral("l.txt"), "abc");
    Listener silent;  // takes the connection and never answers
    const quint16 closed = freePort();

    TestDatabase b;
    db::Query(b.connection, u("insert into T_user (NAME, DEPARTMENT, IP) values ('沉默', '技术部', '127.0.0.3'), "
                              "('王五', '技术部', '127.0.0.1'), ('离线', '技术部', '127.0.0.4')"))
        .ExecSQL();
    QStringList statuses;
    int cleared = 0;
    bool finished = false;
    ResourceSearchOptions o;
    o.connection = &b.connection;
    o.portFor = [&](const QString &ip) {
        return ip == QLatin1String("127.0.0.3")   ? silent.port()
               : ip == QLatin1String("127.0.0.1") ? a.server.port()
                                                  : closed;
    };
    o.userPauseMs = 0;
    o.hitPauseMs = 0;
    o.status = [&](const QString &s) { gui_thread::post([&statuses, s] { statuses << s; }); };
    o.cleared = [&] { ++cleared; };
    o.finished = [&] { finished = true; };
    ResourceSearch search(o);
    db::Query(b.connection, QStringLiteral("insert into netdoc (title) values ('old hit')")).ExecSQL();

    QVERIFY(search.StartResourceSearch(QStringLiteral("All"), u("歌")));
    QVERIFY(!search.StartResourceSearch(QStringLiteral("All"), QString()));  // one at a time
    QVERIFY(waitFor([&] { return finished; }));
    QCOMPARE(cleared, 1);
    QCOMPARE(b.rows(QStringLiteral("select title, length, kind, Author, downcount, ip from netdoc order by rowid")),
             QStringList({u("歌曲.mp3|2.93KB|Music|(技术部)王五|0|127.0.0.1"),
                          u("歌单.txt|3Byte|Document|(技术部)王五|0|127.0.0.1")}));
    QVERIFY(statuses.contains(u("Prompted: (技术部)离线 is not online")));
    QVERIFY(statuses.last().endsWith(QStringLiteral(" Search finished!")));

    // Only the chosen author is asked; a name nobody has finds nothing.
    finished = false;
    QVERIFY(search.StartResourceSearch(QStringLiteral("All"), QString(), u("无人")));
    QVERIFY(waitFor([&] { return finished; }));
    QCOMPARE(statuses.last(), u("Did not find the Sharing of resources!"));
    QCOMPARE(b.rows(QStringLiteral("select count(*) from netdoc")), QStringList{QStringLiteral("0")});
    finished = false;
    QVERIFY(search.StartResourceSearch(QStringLiteral("Music"), QString(), u("王五")));
    QVERIFY(waitFor([&] { return finished; }));
    QCOMPARE(b.rows(QStringLiteral("select title from netdoc")), QStringList{u("歌曲.mp3")});
}

// A colleague whose answer never ends, by a flood of hits or by a trickle: the asker leaves it
// after the bound of hits or of time, says so, and goes on to the next colleague.
void ResourcesTest::anEndlessAnswerEndsAtItsBoundAndTheSearchGoesOn()
{
    Owner a;
    a.share(u("歌曲.mp3"), QStringLiteral("Music"), QStringLiteral("s.mp3"), pattern(3000));
    // A colleague at its own loopback address that answers every hit line it can.
    struct Endless {
        int fd = -1;
        quint16 port = 0;
        std::thread thread;
        Endless(const char *ip, int pauseMs)
        {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = address(ip, 0);
            socklen_t length = sizeof a;
            if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0
                || ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length) != 0)
                return;
            port = ntohs(a.sin_port);
            thread = std::thread([this, pauseMs] {
                const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0)
                    return;
                net::TcpConnection connection(c);
                QByteArray request;
                if (connection.readLine(request, Wait) != net::TcpConnection::LineResult::Line)
                    return;
                for (qint64 i = 0;
                     connection.writeLine("RpSearchRes;Ret=1;hit" + QByteArray::number(i) + ";10;Music;0"); ++i) {
                    if (pauseMs > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                }
            });
        }
        ~Endless()
        {
            // A colleague never asked is let go of its wait.
            ::shutdown(fd, SHUT_RDWR);
            if (thread.joinable())
                thread.join();
            ::close(fd);
        }
    };
    Endless flood("127.0.0.5", 0), trickle("127.0.0.6", 100);
    QVERIFY(flood.port && trickle.port);

    TestDatabase b;
    db::Query(b.connection, u("insert into T_user (NAME, DEPARTMENT, IP) values ('洪水', '技术部', '127.0.0.5'), "
                              "('细流', '技术部', '127.0.0.6'), ('王五', '技术部', '127.0.0.1')"))
        .ExecSQL();
    QStringList statuses;
    bool finished = false;
    ResourceSearchOptions o;
    o.connection = &b.connection;
    o.portFor = [&](const QString &ip) {
        return ip == QLatin1String("127.0.0.5")   ? flood.port
               : ip == QLatin1String("127.0.0.6") ? trickle.port
                                                  : a.server.port();
    };
    o.userPauseMs = 0;
    o.hitPauseMs = 0;
    o.status = [&](const QString &s) { gui_thread::post([&statuses, s] { statuses << s; }); };
    o.finished = [&] { finished = true; };
    auto hitsOf = [&](const QString &ip) {
        return b.rows(QStringLiteral("select count(*) from netdoc where ip='%1'").arg(ip)).value(0).toInt();
    };

    // The flood: its first hits and no more.
    o.maxHitsPerUser = 40;
    {
        ResourceSearch search(o);
        QVERIFY(search.StartResourceSearch(QStringLiteral("All"), QString(), u("洪水")));
        QVERIFY(waitFor([&] { return finished; }));
    }
    QCOMPARE(hitsOf(QStringLiteral("127.0.0.5")), 40);
    QVERIFY(statuses.contains(u("Prompted: (技术部)洪水 sent more than 40 results, the rest were left")));

    // The trickle: what came within the time, then the next colleague is asked.
    o.maxHitsPerUser = 1000;
    o.userAnswerLimitMs = 1000;
    finished = false;
    ResourceSearch search(o);
    QVERIFY(search.StartResourceSearch(QStringLiteral("All"), QString()));
    QVERIFY(waitFor([&] { return finished; }));
    QVERIFY(statuses.contains(u("Prompted: (技术部)细流 answered for more than 1 seconds, the rest were left")));
    const int trickled = hitsOf(QStringLiteral("127.0.0.6"));
    QVERIFY2(trickled < 1000, qPrintable(QString::number(trickled)));
    QCOMPARE(b.rows(QStringLiteral("select title from netdoc where ip='127.0.0.1'")), QStringList{u("歌曲.mp3")});
    QVERIFY(statuses.last().endsWith(QStringLiteral(" Search finished!")));
}

void ResourcesTest::downloadPausesResumesAndEndsByteForByte()
{
    Owner a(300);
    const QByteArray content = pattern(6 * MiB + 777);
    a.share(u("资料.bin"), QStringLiteral("Backup"), QStringLiteral("data.bin"), content);
    Downloader b(a.server.port());

    qint64 id = 0;
    QCOMPARE(b.downloads->add(b.hit(u("资料.bin"), QStringLiteral("Backup")), &id), ResourceDownloads::Added::Started);
    QCOMPARE(b.downloads->add(b.hit(u("资料.bin"), QStringLiteral("Backup"))), ResourceDownloads::Added::Exists);
    QVERIFY(waitFor([&] { return b.row(id, QStringLiteral("curIndex")).toInt() >= 1; }));
    QVERIFY(b.downloads->suspend(id));
    QVERIFY(waitFor([&] { return !b.downloads->isRunning(id); }));
    const QStringList paused = b.row(id, QStringLiteral("status, curIndex, filesize")).split(QLatin1Char('|'));
    QCOMPARE(paused[0], QStringLiteral("Pause"));
    {
        // The user's own pause is no break.
        std::lock_guard lock(b.mutex);
        QVERIFY(!b.statuses.join(QLatin1Char('\n')).contains(QStringLiteral("broke off")));
    }
    QVERIFY(paused[1].toInt() >= 1 && paused[1].toInt() <= 6);  // the remainder is still missing
    QVERIFY(!QFile::exists(b.folder.filePath(u("资料.bin"))));
    QCOMPARE(paused[2], QString::number(content.size()));
    QCOMPARE(a.downcount(u("资料.bin")), 1);

    QVERIFY(b.downloads->start(id));
    QVERIFY(waitFor([&] { return !b.downloads->isRunning(id); }));
    QCOMPARE(b.row(id, QStringLiteral("status, curIndex, rate")), QStringLiteral("Complete|7|100"));
    QVERIFY(readFile(b.folder.filePath(u("资料.bin"))) == content);
    QVERIFY(!QFile::exists(b.folder.filePath(PartialFileName(u("资料.bin"), id))));
    QCOMPARE(QFileInfo(b.folder.filePath(u("资料.bin"))).permissions()
                 & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther),
             QFile::Permissions());
    QCOMPARE(b.db.rows(QStringLiteral("select fname, path, kind, title from doc")),
             QStringList{u("资料.bin|") + b.folder.path() + u("/|Backup|资料.bin")});
    QCOMPARE(a.downcount(u("资料.bin")), 2);
    // A completed task cannot be started again.
    QVERIFY(!b.downloads->start(id));
}

void ResourcesTest::downloadCutOffSaysSoWhereThePauseSaysNothing()
{
    // An owner whose link goes dead after two pieces: its answer and the pieces, then silence on
    // a connection that stays open.
    Listener owner;
    QVERIFY(owner.ok());
    std::atomic<bool> seen{false};
    std::thread serve([&] {
        auto c = owner.accept();
        QByteArray line;
        c->readLine(line, Wait);
        c->writeLine("RpDownLoad;Ret=1;" + QByteArray::number(5 * MiB));
        c->write(pattern(2 * MiB));
        waitUntil([&] { return seen.load(); }, Wait);
    });
    struct Join {
        std::atomic<bool> &seen;
        std::thread &thread;
        ~Join()
        {
            seen = true;
            thread.join();
        }
    } join{seen, serve};
    Downloader b(owner.port(), 0);
    qint64 id = 0;
    QCOMPARE(b.downloads->add(b.hit(u("断线.bin"), QStringLiteral("Backup")), &id), ResourceDownloads::Added::Started);
    QVERIFY(waitFor([&] { return !b.downloads->isRunning(id); }));
    QCOMPARE(b.row(id, QStringLiteral("status, curIndex")), QStringLiteral("Pause|2"));
    std::lock_guard lock(b.mutex);
    QCOMPARE(b.statuses.last(), BrokenOffText({id, u("断线.bin"), QStringLiteral("Backup"), u("(技术部)王五"),
                                               QStringLiteral("127.0.0.1"), 0}));
    QVERIFY(b.statuses.last().contains(u("(技术部)王五")) && b.statuses.last().contains(u("断线.bin")));
}

void ResourcesTest::resumedDownloadStartsOverWhenTheFileChanged()
{
    Owner a(300);
    a.share(u("版本.bin"), QStringLiteral("Backup"), QStringLiteral("v.bin"), pattern(8 * MiB, 1));
    Downloader b(a.server.port());
    qint64 id = 0;
    b.downloads->add(b.hit(u("版本.bin"), QStringLiteral("Backup")), &id);
    QVERIFY(waitFor([&] { return b.row(id, QStringLiteral("curIndex")).toInt() >= 1; }));
    b.downloads->suspend(id);
    QVERIFY(waitFor([&] { return !b.downloads->isRunning(id); }));

    const QByteArray changed = pattern(3 * MiB + 5, 2);
    writeFile(a.files.filePath(QStringLiteral("v.bin")), changed);
    QVERIFY(b.downloads->start(id));
    QVERIFY(waitFor([&] { return !b.downloads->isRunning(id); }));
    QCOMPARE(b.row(id, QStringLiteral("status")), QStringLiteral("Complete"));
    QVERIFY(readFile(b.folder.filePath(u("版本.bin"))) == changed);
}

void ResourcesTest::downloadsSaveInsideTheFolderAndNeverOverwrite()
{
    Owner a;
    const QString trail = backslashTrailChar();
    a.share(QStringLiteral("../../escape.txt"), QStringLiteral("Document"), QStringLiteral("e.txt"), "escape");
    a.share(QStringLiteral("empty.txt"), QStringLiteral("Document"), QStringLiteral("z.txt"), QByteArray(""));
    a.share(QStringLiteral("taken.txt"), QStringLiteral("Document"), QStringLiteral("t.txt"), "new");
    a.share(trail + QStringLiteral("x.txt"), QStringLiteral("Document"), QStringLiteral("g.txt"), "gbk");
    Downloader b(a.server.port(), 0);
    writeFile(b.folder.filePath(QStringLiteral("taken.txt")), "old");

    QList<qint64> ids;
    for (const QString &title : {QStringLiteral("../../escape.txt"), QStringLiteral("empty.txt"),
                                 QStringLiteral("taken.txt"), trail + QStringLiteral("x.txt")}) {
        qint64 id = 0;
        b.downloads->add(b.hit(title, QStringLiteral("Document")), &id);
        ids << id;
    }
    QVERIFY(b.downloads->waitForWorkers(Wait));
    for (qint64 id : ids)
        QCOMPARE(b.row(id, QStringLiteral("status, rate")), QStringLiteral("Complete|100"));
    QCOMPARE(readFile(b.folder.filePath(QStringLiteral("escape.txt"))), QByteArray("escape"));
    QCOMPARE(readFile(b.folder.filePath(QStringLiteral("empty.txt"))), QByteArray(""));
    QCOMPARE(readFile(b.folder.filePath(QStringLiteral("taken.txt"))), QByteArray("old"));
    QCOMPARE(readFile(b.folder.filePath(trail + QStringLiteral("x.txt"))), QByteArray("gbk"));
    const QStringList names = QDir(b.folder.path()).entryList(QDir::Files);
    QCOMPARE(names.size(), 5);
    QCOMPARE(readFile(b.folder.filePath(QStringLiteral("taken (2).txt"))), QByteArray("new"));
    // Two tasks of one title from two owners never share a partial file.
    QVERIFY(PartialFileName(QStringLiteral("a.bin"), 1) != PartialFileName(QStringLiteral("a.bin"), 2));
}

QTEST_GUILESS_MAIN(ResourcesTest)
#include "resources_test.moc"
