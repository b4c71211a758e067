// A full disk as each writer meets it: a tmpfs of a few MiB, mounted by the test in a mount
// namespace of its own and filled up, holds the target of a received document, a direct file
// transfer, a download, a mail receive with an attachment (from a real dovecot), the settings
// "Save" with the mail account, and a backup. Each one reports its failure, leaves no partial
// file under a final name, and leaves what was there before whole; the mail stays on the server.

#include "tests/mail/DovecotServer.h"

#include "client/core/Config.h"
#include "client/core/DataBackup.h"
#include "client/core/Globals.h"
#include "client/core/TDataM.h"
#include "client/core/forms/SettingsPage.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/FileTransfer.h"
#include "client/exchange/PeerSender.h"
#include "client/exchange/PeerServer.h"
#include "client/exchange/ResourceDownload.h"
#include "client/mail/forms/ReceiveMail.h"
#include "client/records/Doc.h"
#include "client/records/RecordEngine.h"
#include "platform/ansi/Ansi.h"
#include "platform/db/Schema.h"
#include "platform/net/TcpClient.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "tests/db/TestDatabase.h"
#include "tests/exchange/ResourceOwner.h"
#include "tests/support/OpenPeerCheck.h"
#include "tests/support/SocketTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <mutex>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// A check inside a step that gives the reported failure: it fails the test and ends the step.
#define CHECK(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            QTest::qFail(#condition, __FILE__, __LINE__);                                                              \
            return QString();                                                                                          \
        }                                                                                                              \
    } while (false)

using resource_test::readFile;
using socket_test::pattern;

namespace {

// Milliseconds. An upper limit for one wait, not a pause: each wait ends as soon as its condition
// holds.
constexpr int Wait = 60000;
// A qint64, so sizes such as 3 * MiB + 7 are worked out in 64 bits. The payloads of 2 and 3 MiB
// fit on an empty 4 MiB disk, so it is the filler that makes the writers fail.
constexpr qint64 MiB = 1048576;

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Makes the parent folders first, so that a case can lay out "app/Config.ini" on an empty disk in
// one call. The qualified name in the last line matters: unqualified, the call would come back to
// this function.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return resource_test::writeFile(path, bytes);
}

// Every name below `folder` (hidden ones too), relative to it, sorted; the filler left out.
QStringList namesBelow(const QString &folder)
{
    // Folders are listed as well as files, so an empty folder left behind by a failed writer shows
    // up too. Only names are compared this way; each case checks the contents itself in its last
    // step.
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QDir(folder).relativeFilePath(it.next());
        // Only the filler at the top of the folder has this relative name. It is made after the
        // first listing and is there during the second, so the two could not be equal if it were
        // counted.
        if (name != QLatin1String(".filler"))
            names << name;
    }
    // QDirIterator promises no order, and the lists are compared element by element.
    names.sort();
    return names;
}

// A tmpfs of 4 MiB mounted on a new temporary folder; fill() takes every free byte.
class SmallDisk {
public:
    SmallDisk()
    {
        // mkdtemp replaces the XXXXXX in this very buffer, so afterwards the array holds the real
        // folder name and serves as the mount point. When either step fails the object still
        // exists, and the caller has to ask mounted().
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/tav-disk-XXXXXX";
        if (::mkdtemp(pattern.data()))
            path_ = QFile::decodeName(pattern);
        mounted_ = !path_.isEmpty() && ::mount("tavdisk", pattern.constData(), "tmpfs", 0, "size=4m,mode=0755") == 0;
    }
    ~SmallDisk()
    {
        // The lazy unmount works even while something still has a file open here. That happens
        // when a case fails half-way: the disk goes at the end of the test function, the servers
        // in state_ only later in cleanup(). The unmount comes before rmdir, which cannot remove a
        // folder in use as a mount point; the files vanish with the tmpfs.
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
        if (!path_.isEmpty())
            ::rmdir(QFile::encodeName(path_).constData());
    }
    bool mounted() const { return mounted_; }
    QString path() const { return path_; }
    QString filePath(const QString &name) const { return path_ + QLatin1Char('/') + name; }

    // Writes a filler file until the file system refuses another byte.
    bool fill()
    {
        // Unbuffered, so that each write reaches the file system at once and its result tells
        // whether there was room. With a buffer, write() could accept bytes that the disk refuses
        // later.
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        // The loop above ends at the first block that was not taken whole, so less than one block
        // can remain. Single bytes use up that rest: if 100 bytes were left, the 101st write would
        // fail and end the loop.
        for (int i = 0; i < 4096 && filler.write("f", 1) == 1; ++i) {
        }
        return true;
    }
    // Gives back the filler's space and touches nothing else, so a retry meets the same files as
    // the failed attempt.
    void makeRoom() { QFile::remove(filePath(QStringLiteral(".filler"))); }

private:
    QString path_;
    bool mounted_ = false;
};

// The chat page as the transfer sees it.
class LogView : public FileTransferView {
public:
    void log(const QString &text) override
    {
        // A transfer may log from a worker while the test reads, so both sides take the lock;
        // all() hands out a copy that can be searched without it.
        std::lock_guard lock(mutex);
        logs << text;
    }
    void setProgress(const QString &) override {}
    void showProgress(bool) override {}
    void showAnswerButtons(bool shown) override { buttonsShown = shown; }
    void setSendEnabled(bool) override {}
    // Stands for a user who accepts the proposed path as it is, without a dialog that would stop
    // the run.
    QString askSavePath(const QString &suggested) override { return suggested; }
    QStringList all()
    {
        std::lock_guard lock(mutex);
        return logs;
    }
    std::mutex mutex;
    QStringList logs;
    bool buttonsShown = false;
};

}  // namespace

class FullDiskTest : public QObject {
    Q_OBJECT
public:
    explicit FullDiskTest(bool isolated) : isolated_(isolated) {}

private slots:
    void initTestCase()
    {
        // A skip here leaves out every data row, so a run without the needed rights ends as
        // skipped and not as failed.
        if (!isolated_)
            QSKIP("needs root for a mount namespace of its own and a tmpfs");
        gui_thread::init();
        frame_ = std::make_unique<TmainFrm>();
        // Answers every message box at once, so none waits for a user, and keeps its text for the
        // settings case to compare.
        ui::setMessageHandler([this](const ui::MessageRequest &r) {
            messages_ << r.text;
            return ui::Answer::Ok;
        });
    }
    // A case that failed half-way leaves its servers and threads; they end before the next case.
    void cleanup() { state_.reset(); }
    void cleanupTestCase()
    {
        // The handler holds a pointer to this object, so it is taken out before the object goes,
        // and nothing is recorded while the frame is being destroyed.
        ui::setMessageHandler({});
        frame_.reset();
    }

    void everyWriterReportsAndKeepsTheEarlierState_data();
    void everyWriterReportsAndKeepsTheEarlierState();

private:
    // One writer: `before` lays out the earlier state on the disk while it has room; `act`
    // runs the writer on the full disk and gives the failure it reported (empty when it
    // reported none); `after` checks what is left and may free the disk to show a retry.
    struct Case {
        // Doubles as the tag of the data row, by which a single case can be chosen on the command
        // line.
        const char *name;
        std::function<void(SmallDisk &)> before;
        std::function<QString(SmallDisk &)> act;
        std::function<void(SmallDisk &)> after;
    };
    QList<Case> cases();

    void receivedDocument(Case &c);
    void directTransfer(Case &c);
    void download(Case &c);
    void mailReceive(Case &c);
    void settingsSave(Case &c);
    void backup(Case &c);

    bool isolated_;
    std::unique_ptr<TmainFrm> frame_;
    // Grows over the whole run, so a case that reads it clears it first.
    QStringList messages_;
    // What a case keeps between its steps.
    std::shared_ptr<void> state_;
};

void FullDiskTest::everyWriterReportsAndKeepsTheEarlierState_data()
{
    QTest::addColumn<int>("index");
    // Building the list only sets names and closures; no disk, server or database is touched until
    // a step is called. So it can be built here for the names and again for each row.
    const QList<Case> all = cases();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(all[i].name) << i;
}

void FullDiskTest::everyWriterReportsAndKeepsTheEarlierState()
{
    // The row carries only an index; the case is built anew from it. The steps then run in a fixed
    // order: lay out the earlier state, list it, fill the disk, run the writer, compare the names,
    // check the contents.
    QFETCH(int, index);
    Case c = cases()[index];
    SmallDisk disk;
    QVERIFY(disk.mounted());
    c.before(disk);
    // A QVERIFY inside a step returns only from that step's lambda. Without this test the case
    // would go on with a half-built state.
    if (QTest::currentTestFailed())
        return;
    // Taken after the earlier state is laid out and before the filler exists: this is the list
    // that must come back after the failure.
    const QStringList earlier = namesBelow(disk.path());
    QVERIFY(disk.fill());
    const QString reported = c.act(disk);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!reported.isEmpty(), "the failure was not reported");
    // Nothing new under any name, not even a temporary one; only a download keeps its pieces,
    // under the partial name, for a new start.
    QStringList now = namesBelow(disk.path());
    // For the download, "资料.bin" and a piece ending in ".quorvel" shrink to "资料.bin", which equals
    // the earlier list. A leftover temporary file with another ending stays in the list and fails
    // the comparison.
    now.erase(std::remove_if(now.begin(), now.end(),
                             [](const QString &n) { return n.endsWith(QLatin1String(".quorvel")); }),
              now.end());
    QCOMPARE(now, earlier);
    c.after(disk);
    // Ends the servers and workers while the disk is still mounted; the disk itself goes when the
    // function returns.
    state_.reset();
}

QList<FullDiskTest::Case> FullDiskTest::cases()
{
    // The size has to match the slots filled below. A slot left out would hold empty functions,
    // and calling one throws std::bad_function_call.
    QList<Case> all(6);
    receivedDocument(all[0]);
    directTransfer(all[1]);
    download(all[2]);
    mailReceive(all[3]);
    settingsSave(all[4]);
    backup(all[5]);
    return all;
}

void FullDiskTest::receivedDocument(Case &c)
{
    // Local to this function, so state_ keeps it as shared_ptr<void> and each step casts it back
    // to this type. The pointer made by make_shared remembers how to destroy it, so state_.reset()
    // runs the right destructor.
    struct State {
        TestDatabase db;
        PeerDispatchTable table;
        std::unique_ptr<PeerCommandServer> server;
        std::mutex mutex;
        QStringList statuses;
    };
    c.name = "received document";
    c.before = [this](SmallDisk &disk) {
        auto s = std::make_shared<State>();
        state_ = s;
        QVERIFY(writeFile(disk.filePath(u("合同.doc")), "the earlier contract"));
        // Captures a plain pointer. A shared one would make a ring, from the state through the
        // table and the handler back to the state, and the state would never be freed.
        s->table.add("SendDoc", [s = s.get(), folder = disk.path()](PeerThread &thread, const QString &line) {
            records::RecordContext context;
            context.connection = &s->db.connection;
            context.department = QStringLiteral("IT");
            context.userName = QStringLiteral("Li");
            context.identity = QStringLiteral("(IT)Li");
            context.localIP = QStringLiteral("10.0.0.9");
            context.savePath = folder;
            context.runHooksOnGuiThread = false;
            // Called during the receive, on the server's side, while the test thread may be
            // reading the list; hence the lock here and in the step that reads it.
            context.status = [s](const QString &text) {
                std::lock_guard lock(s->mutex);
                s->statuses << text;
            };
            records::Receive(records::DocType(), thread, line, context);
        });
        s->server = std::make_unique<PeerCommandServer>(s->table, OpenPeerCheck(), PeerCommandServer::Options{0, {}});
        QVERIFY(s->server->activate());
    };
    c.act = [this](SmallDisk &) {
        auto s = std::static_pointer_cast<State>(state_);
        net::TcpClient client;
        CHECK(client.connect(QStringLiteral("127.0.0.1"), s->server->port(), 5000));
        auto connection = client.connection();
        connection->writeLine(ansi::encode(u("SendDoc;(销售)李四;发送;Contract;合同.doc;销售;李四;Request approval;(IT)Ma;"
                                             "(IT)Li|(IT)Ma;D-1;10.9.0.9;4")));
        // The sender waits for this answer before it sends the content. ret=1 shows that the
        // document was accepted, so the failure that follows comes from saving it and not from a
        // refusal.
        QByteArray reply;
        connection->readLine(reply, Wait);
        CHECK(reply == QByteArray("RpSendDoc;ret=1"));
        // First a line that names the same file as the earlier contract, then 2 MiB that the full
        // disk cannot take.
        connection->write(ansi::encode(u("同意OK;合同.doc")) + "\r\n" + pattern(2 * MiB));
        client.disconnect(Wait);
        // Once no connection is left the handler has finished, so its reports are complete and the
        // names on the disk no longer change.
        CHECK(QTest::qWaitFor([&] { return s->server->tcp().connectionCount() == 0; }, Wait));
        std::lock_guard lock(s->mutex);
        // value(0) gives an empty string when no status matches, which the test function takes as
        // a failure that was not reported.
        return s->statuses.filter(QStringLiteral("cannot be saved")).value(0);
    };
    c.after = [this](SmallDisk &disk) {
        auto s = std::static_pointer_cast<State>(state_);
        // A document that could not be saved must not be listed either, so the table has to be
        // empty as well as the file unchanged.
        QCOMPARE(s->db.rows(QStringLiteral("select count(*) from T_doc")), QStringList{QStringLiteral("0")});
        QCOMPARE(readFile(disk.filePath(u("合同.doc"))), QByteArray("the earlier contract"));
        // Stopped while the state that the handler reaches through its plain pointer is still
        // whole.
        s->server->deactivate();
    };
}

void FullDiskTest::directTransfer(Case &c)
{
    struct State {
        // Members are built in the order of their declaration, not of this list: client before
        // transfer, table before server, because the later one is given the earlier one. Keep that
        // order when adding a member.
        State(const QString &folder)
            : client(SenderKind::FileSend), transfer(client, options(folder)),
              server(table, std::make_shared<NoColleagues>(), PeerCommandServer::Options{0, {}})
        {
            transfer.setView(&view);
            table.add("SendFileCMD", [this](PeerThread &t, const QString &l) { transfer.HandleSendFileCMD(t, l); });
            server.activate();
        }
        ~State()
        {
            // The server stops first, so that no new offer reaches the transfer; then the view is
            // taken away, before either object is destroyed.
            server.deactivate();
            transfer.setView(nullptr);
        }
        // Static because it is called from the initializer list, when most of the members do not
        // exist yet.
        static FileTransfer::Options options(const QString &folder)
        {
            FileTransfer::Options o;
            o.saveFolder = [folder] { return folder; };
            return o;
        }
        PeerSender client;
        LogView view;
        FileTransfer transfer;
        PeerDispatchTable table;
        PeerCommandServer server;
    };
    c.name = "direct transfer";
    c.before = [this](SmallDisk &disk) {
        QVERIFY(writeFile(disk.filePath(QStringLiteral("photo.jpg")), "the earlier photo"));
        state_ = std::make_shared<State>(disk.path());
    };
    c.act = [this](SmallDisk &) {
        auto s = std::static_pointer_cast<State>(state_);
        // 2097157 bytes, an odd size, so that the content does not end on a block boundary. The
        // same number goes into the offer line as a qint32.
        const QByteArray bytes = pattern(2 * MiB + 5);
        net::TcpClient client;
        CHECK(client.connect(QStringLiteral("127.0.0.1"), s->server.port(), 5000));
        auto connection = client.connection();
        connection->writeLine(
            ansi::encode(FileOfferLine(u("(销售)李四"), QStringLiteral("photo.jpg"), qint32(bytes.size()))));
        // Waiting this way keeps this thread's events running, so the view can be told of the
        // offer. Clicking before the buttons are shown would answer an offer that has not arrived.
        CHECK(QTest::qWaitFor([&] { return s->view.buttonsShown; }, Wait));
        s->transfer.Button221Click();
        // The save dialog runs on this thread: its events go on while the answer is awaited.
        QByteArray reply;
        // Reads in slices of 10 ms so that events run between them. One read of a full minute
        // would block this thread, and the answer depends on it.
        CHECK(QTest::qWaitFor([&] { return connection->readLine(reply, 10) == net::TcpConnection::LineResult::Line; },
                              Wait));
        CHECK(reply == QByteArray("RpSendFile;ret=1"));
        connection->write(bytes);
        client.disconnect(Wait);
        // First the workers end, then the events they may have left for this thread are handled;
        // only after both is the log complete.
        CHECK(s->transfer.waitForWorkers(Wait));
        QCoreApplication::processEvents();
        return s->view.all().filter(QStringLiteral("can not be saved")).value(0);
    };
    c.after = [](SmallDisk &disk) {
        QCOMPARE(readFile(disk.filePath(QStringLiteral("photo.jpg"))), QByteArray("the earlier photo"));
    };
}

void FullDiskTest::download(Case &c)
{
    struct State {
        resource_test::Owner owner;
        TestDatabase db;
        std::mutex mutex;
        QStringList statuses;
        std::unique_ptr<ResourceDownloads> downloads;
        qint64 id = 0;
        // One row of the task as text, its fields joined by '|'. A failed task without a path
        // reads "Failed|". An empty string means that there is no row with this id.
        QString row(const QString &fields)
        {
            return db.rows(QStringLiteral("select %1 from download where id=%2").arg(fields).arg(id)).value(0);
        }
    };
    c.name = "download";
    c.before = [this](SmallDisk &disk) {
        auto s = std::make_shared<State>();
        state_ = s;
        // 3145735 bytes: more than the full disk can take, but within the 4194304 of the emptied
        // one, so the same task can succeed later.
        s->owner.share(u("资料.bin"), QStringLiteral("Backup"), QStringLiteral("data.bin"), pattern(3 * MiB + 7));
        QVERIFY(writeFile(disk.filePath(u("资料.bin")), "the user's own file of that name"));
        ResourceDownloadOptions o;
        o.connection = &s->db.connection;
        // Sends every address to the test owner's port, whatever address is asked for.
        o.portFor = [port = s->owner.server.port()](const QString &) { return port; };
        o.saveFolder = [folder = disk.path()] { return folder; };
        o.status = [s = s.get()](const QString &text) {
            std::lock_guard lock(s->mutex);
            s->statuses << text;
        };
        s->downloads = std::make_unique<ResourceDownloads>(o);
    };
    c.act = [this](SmallDisk &) {
        auto s = std::static_pointer_cast<State>(state_);
        // The id of the new task comes back through the pointer; row() and the later restart
        // depend on it.
        s->downloads->add({u("资料.bin"), {}, QStringLiteral("Backup"), u("(技术部)王五"), 0, QStringLiteral("127.0.0.1")},
                          &s->id);
        CHECK(s->downloads->waitForWorkers(Wait));
        CHECK(s->row(QStringLiteral("status, savedpath")) == QStringLiteral("Failed|"));
        std::lock_guard lock(s->mutex);
        return s->statuses.filter(QStringLiteral("cannot be saved")).value(0);
    };
    c.after = [this](SmallDisk &disk) {
        auto s = std::static_pointer_cast<State>(state_);
        QCOMPARE(readFile(disk.filePath(u("资料.bin"))), QByteArray("the user's own file of that name"));
        QCOMPARE(s->db.rows(QStringLiteral("select count(*) from doc")), QStringList{QStringLiteral("0")});
        // With room again, the failed task starts anew and ends under a name of its own.
        disk.makeRoom();
        QVERIFY(s->downloads->start(s->id));
        QVERIFY(s->downloads->waitForWorkers(Wait));
        const QStringList row = s->row(QStringLiteral("status, savedpath")).split(QLatin1Char('|'));
        QCOMPARE(row.value(0), QStringLiteral("Complete"));
        // The user's own file still holds the plain name, so the finished download must have
        // chosen another path. Its content is then read from the path stored in the database, not
        // from a guessed one.
        QVERIFY(row.value(1) != disk.filePath(u("资料.bin")));
        QVERIFY(readFile(row.value(1)) == pattern(3 * MiB + 7));
        QCOMPARE(readFile(disk.filePath(u("资料.bin"))), QByteArray("the user's own file of that name"));
    };
}

void FullDiskTest::mailReceive(Case &c)
{
    struct State {
        QTemporaryDir program;
        std::unique_ptr<TDataM> data;
        DovecotServer server;
        QString mailbox;
        ~State()
        {
            // The global pointer is cleared before the data module it points to is destroyed. The
            // bind mount goes before the temporary folder: while it stands, the removal would
            // reach into the small disk and could not remove the mount point. When the setup
            // failed before the mount, the unmount just fails and nothing is lost.
            DataM = nullptr;
            ::umount2(QFile::encodeName(mailbox).constData(), MNT_DETACH);
        }
        int rows(const QString &table) const
        {
            return selectRows(data->ADOConnection1, QStringLiteral("select count(*) from ") + table).value(0).toInt();
        }
    };
    c.name = "mail receive";
    c.before = [this](SmallDisk &disk) {
        auto s = std::make_shared<State>();
        state_ = s;
        AppDir = s->program.path() + QLatin1Char('/');
        const QString database = s->program.filePath(QStringLiteral("Data/tavdb.db"));
        QVERIFY(QDir().mkpath(s->program.filePath(QStringLiteral("Data/mailbox"))));
        QString error;
        QVERIFY2(db::applySchema(database, QStringLiteral(TAV_SCHEMA_FILE), &error), qPrintable(error));
        s->data = TDataM::Create(database, &error);
        QVERIFY2(s->data, qPrintable(error));
        DataM = s->data.get();
        // The mailbox folder is the small disk; the database is not.
        s->mailbox = s->program.filePath(QStringLiteral("Data/mailbox"));
        // Both paths now show the same tmpfs, so filling the disk through its own path also fills
        // the mailbox. The database keeps its room, which leaves the attachment as the thing that
        // cannot be written.
        QVERIFY(::mount(QFile::encodeName(disk.path()).constData(), QFile::encodeName(s->mailbox).constData(), nullptr,
                        MS_BIND, nullptr)
                == 0);
        QVERIFY(writeFile(disk.filePath(QStringLiteral("2026-12-01-1/old.txt")), "an earlier mail's attachment"));
        // Base64 in lines of 76, as mail carries it: a server's lines are bounded.
        const QByteArray encoded = pattern(2 * MiB).toBase64();
        QByteArray wrapped;
        // 2097152 bytes become 2796204 base64 characters: 36792 full lines and a last one of 12,
        // since mid() stops at the end of the data.
        for (qsizetype at = 0; at < encoded.size(); at += 76)
            wrapped += encoded.mid(at, 76) + "\r\n";
        // Continues the header block that the text below ends with its Content-Type line; the
        // empty line here closes it. The wrapped data ends with a line break, so the closing
        // boundary starts on a line of its own.
        const QByteArray big = "Content-Disposition: attachment; filename=\"big.bin\"\r\n"
                               "Content-Transfer-Encoding: base64\r\n\r\n"
                               + wrapped;
        const QByteArray withBig =
            QByteArray(
                "Message-ID: <big-1@example.org>\r\nFrom: a@example.org\r\nTo: me@example.org\r\nSubject: big\r\n"
                "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
                "Content-Type: text/plain\r\n\r\nsee the file\r\n--b\r\nContent-Type: application/octet-stream\r\n")
            + big + "--b--\r\n";
        QVERIFY2(s->server.start(QStringLiteral("me@example.org"), QStringLiteral("pw"), {{withBig}}),
                 qPrintable(s->server.error()));
        // Read after the start, so that the client is pointed at the port of the running server.
        SetMailPop3Port(s->server.port());
        MailAddress = QStringLiteral("me@example.org");
        MailPassword = QStringLiteral("pw");
        MailPop3Host = QStringLiteral("127.0.0.1");
        MailKeepCopy = false;  // a stored mail would be deleted on the server
        MailReceiving = false;
    };
    c.act = [this](SmallDisk &) {
        auto s = std::static_pointer_cast<State>(state_);
        ReceiveMail(false);
        // The flag falls back to false when the receive is over; only then is the status text the
        // final one.
        CHECK(QTest::qWaitFor([] { return !MailReceiving; }, Wait));
        const QString status = frame_->statusText();
        return status.contains(QStringLiteral("left on the server")) ? status : QString();
    };
    c.after = [this](SmallDisk &disk) {
        auto s = std::static_pointer_cast<State>(state_);
        // The failed receive must leave no trace that would make the next one pass over this mail:
        // no row in either table, and the message still on the server.
        QCOMPARE(s->server.messageCount(), 1);
        QCOMPARE(s->rows(QStringLiteral("mail")), 0);
        QCOMPARE(s->rows(QStringLiteral("mailid")), 0);
        QCOMPARE(readFile(disk.filePath(QStringLiteral("2026-12-01-1/old.txt"))),
                 QByteArray("an earlier mail's attachment"));
        // The next receive, with room, takes it.
        disk.makeRoom();
        ReceiveMail(false);
        QVERIFY(QTest::qWaitFor([] { return !MailReceiving; }, Wait));
        QCOMPARE(frame_->statusText(), QStringLiteral("You have 1 new e-mail"));
        QCOMPARE(s->rows(QStringLiteral("mail")), 1);
        // With MailKeepCopy off, a mail that was stored is deleted on the server. The count of 0
        // here and of 1 above show that the deletion depends on the storing.
        QCOMPARE(s->server.messageCount(), 0);
        const QString folder = selectRows(s->data->ADOConnection1, QStringLiteral("select attach from mail")).value(0);
        QVERIFY(readFile(folder + QStringLiteral("/big.bin")) == pattern(2 * MiB));
    };
}

void FullDiskTest::settingsSave(Case &c)
{
    struct State {
        std::unique_ptr<PersonalSettings> page;
        QByteArray config;
        QByteArray account;
    };
    c.name = "settings Save and mail account";
    c.before = [this](SmallDisk &disk) {
        auto s = std::make_shared<State>();
        state_ = s;
        // Holds a section and keys that this test does not edit, so the later comparison of the
        // whole file also shows the loss of anything besides the edited fields.
        s->config = "[velbo]\r\nUserName=Wang\r\nDepartment=Sales\r\nStyle=2\r\nHomePage=http://a/\r\nSavePath="
                    + QFile::encodeName(disk.filePath(QStringLiteral("save")))
                    + "\r\nCloseAD=0\r\n[Duty]\r\nOffDay=6\r\n";
        QVERIFY(writeFile(disk.filePath(QStringLiteral("app/Config.ini")), s->config));
        QVERIFY(QDir().mkpath(disk.filePath(QStringLiteral("Data"))));
        QVERIFY(QDir().mkpath(disk.filePath(QStringLiteral("save"))));
        QVERIFY(LoadConfig(disk.path()));
        QVERIFY(SaveMailAccount(QStringLiteral("me@example.org"), QStringLiteral("pop.example.org"),
                                QStringLiteral("smtp.example.org"), QStringLiteral("pw"), true));
        // The bytes as they were written while there was room; the failed save must leave exactly
        // these.
        s->account = readFile(MailAccountFilePath());
        s->page = std::make_unique<PersonalSettings>();
        // Filled after LoadConfig, so the page starts from the loaded values and only the two
        // fields edited later differ.
        s->page->FillFromGlobals();
    };
    c.act = [this](SmallDisk &) {
        auto s = std::static_pointer_cast<State>(state_);
        messages_.clear();
        s->page->etUserName->setText(u("新名字"));
        s->page->etHome->setText(QStringLiteral("http://a-much-longer-home-page.example.org/with/a/path/"));
        s->page->Button117Click();
        const bool accountSaved = SaveMailAccount(QStringLiteral("other@example.org"), QStringLiteral("pop.other.org"),
                                                  QStringLiteral("smtp.other.org"), QStringLiteral("pw2"), false);
        // Two things are asked of the account: the call says that it failed, and the address in
        // memory is still the old one, in step with the file.
        CHECK(!accountSaved);
        CHECK(MailAddress == QStringLiteral("me@example.org"));
        // Compares the whole list, so a second message or a different text also counts as not
        // reported.
        return messages_ == QStringList{QStringLiteral("Written profile error, your data files destroyed")}
                   ? messages_[0]
                   : QString();
    };
    c.after = [this](SmallDisk &) {
        auto s = std::static_pointer_cast<State>(state_);
        QCOMPARE(readFile(ConfigIni->path()), s->config);
        QCOMPARE(readFile(MailAccountFilePath()), s->account);
        // Released while the disk is still mounted. ConfigIni is global and would otherwise carry
        // a path on this disk into the next case.
        s->page.reset();
        ConfigIni.reset();
    };
}

void FullDiskTest::backup(Case &c)
{
    struct State {
        TestDatabase db;
        QString error;
    };
    c.name = "backup";
    c.before = [this](SmallDisk &disk) {
        auto s = std::make_shared<State>();
        state_ = s;
        // A database of a few MiB, and an earlier backup on the small disk.
        QVERIFY(db::Query(s->db.connection, QStringLiteral("create table filler (b blob)")).ExecSQL());
        db::Query insert(s->db.connection, QStringLiteral("insert into filler (b) values (:b)"));
        // The blob alone makes the database larger than what is left on the full disk, while a
        // copy would still fit on an empty one.
        insert.bind(QStringLiteral("b"), pattern(3 * MiB));
        QVERIFY(insert.ExecSQL());
        // Plain text is enough: the old backup is never opened as a database here, only compared
        // byte for byte.
        QVERIFY(writeFile(disk.filePath(QStringLiteral("backup.db")), "the earlier backup"));
    };
    c.act = [this](SmallDisk &disk) {
        auto s = std::static_pointer_cast<State>(state_);
        const bool done = backup::BackupDatabase(s->db.path(), disk.filePath(QStringLiteral("backup.db")), &s->error);
        // A backup that claims success, or that fails without a text, gives an empty string and so
        // fails the test.
        return done ? QString() : s->error;
    };
    c.after = [](SmallDisk &disk) {
        QCOMPARE(readFile(disk.filePath(QStringLiteral("backup.db"))), QByteArray("the earlier backup"));
    };
}

// The namespace comes before QApplication, because unshare changes only the calling thread and
// threads started later inherit it. It also comes before the private remount, which would
// otherwise change the mounts of the whole machine. Without root the chain stops at its first test
// and the cases are skipped.
int main(int argc, char **argv)
{
    // A mount namespace of this process alone, whose mounts never reach the rest of the machine.
    const bool isolated = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
                          && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QApplication app(argc, argv);
    // Declared after the application, so it is destroyed before it: the frame it owns is a widget
    // and needs a living QApplication.
    FullDiskTest test(isolated);
    return QTest::qExec(&test, argc, argv);
}

#include "full_disk_test.moc"
