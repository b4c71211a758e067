// The single-instance socket over a real Unix socket in a folder of the test's own: a later copy
// wakes the running one, a socket left by a copy that died is taken over, only the user may use
// it, and a copy built before (Qt's local server and socket) and one of now understand each other.
// Without a runtime folder the socket lives in the user's own folder of the temporary folder, and
// another user (a process of its own, under setpriv) who listens first is not taken for the
// running copy and is sent nothing.

#include "platform/instance/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <functional>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A later copy's wake call, made on a thread of its own while the running copy's loop turns.
std::future<bool> wakeFromAnotherCopy(const QString &title, const QByteArray &message, int timeoutMs = 30000)
{
    return std::async(std::launch::async, [=] { return SingleInstance::wakeRunningCopy(title, message, timeoutMs); });
}

bool ready(const std::future<bool> &result)
{
    return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// A user id that is not the test's: "nobody".
constexpr uid_t OtherUser = 65534;

// A listener of another user at `path`: it says "ready" once it listens, and when its input
// closes it prints how many connections it took and how many bytes they brought, and ends.
class OtherUsersListener {
public:
    bool start(const QString &path)
    {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            return false;
        const QString script = QStringLiteral("import os, socket, sys, threading\n"
                                              "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
                                              "s.bind(sys.argv[1]); os.chmod(sys.argv[1], 0o777); s.listen(8)\n"
                                              "got = [0, 0]\n"
                                              "def serve():\n"
                                              "    while True:\n"
                                              "        c, _ = s.accept(); got[0] += 1\n"
                                              "        c.settimeout(5)\n"
                                              "        try:\n"
                                              "            while True:\n"
                                              "                b = c.recv(4096)\n"
                                              "                if not b: break\n"
                                              "                got[1] += len(b)\n"
                                              "        except OSError: pass\n"
                                              "        c.close()\n"
                                              "threading.Thread(target=serve, daemon=True).start()\n"
                                              "print('ready', flush=True)\n"
                                              "sys.stdin.read()\n"
                                              "print(got[0], got[1], flush=True)\n");
        process_.start(QStringLiteral("setpriv"),
                       {QStringLiteral("--reuid=%1").arg(OtherUser), QStringLiteral("--regid=%1").arg(OtherUser),
                        QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                        script, path});
        return process_.waitForStarted(30000) && waitForLine() == "ready";
    }
    // "connections bytes" once it has ended.
    QByteArray stop()
    {
        process_.closeWriteChannel();
        const QByteArray line = waitForLine();
        process_.waitForFinished(30000);
        return line;
    }
    ~OtherUsersListener()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }

private:
    QByteArray waitForLine()
    {
        while (!process_.canReadLine() && process_.waitForReadyRead(60000)) {
        }
        return process_.readLine().trimmed();
    }
    QProcess process_;
};

}  // namespace

class InstanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir runtime_;
    const QString title_ = QStringLiteral("Quorvel Tavrel");

    // This copy listens, and a later copy wakes it.
    void runningCopyIsWoken()
    {
        SingleInstance running(title_);
        QSignalSpy woken(&running, &SingleInstance::wakeRequested);
        QVERIFY(running.listen());
        auto later = wakeFromAnotherCopy(title_, "1124 513");
        QTRY_VERIFY_WITH_TIMEOUT(ready(later), 60000);
        QVERIFY(later.get());
        QTRY_COMPARE(woken.size(), 1);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(runtime_.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    }

    void aLaterCopyWakesTheRunningOneWhichAnswers()
    {
        QCOMPARE(SingleInstance::socketPath(title_), runtime_.filePath(title_));
        QVERIFY(!SingleInstance::wakeRunningCopy(title_, "1124 513"));
        {
            SingleInstance running(title_);
            QSignalSpy woken(&running, &SingleInstance::wakeRequested);
            QVERIFY(running.listen());
            QFileInfo socket(SingleInstance::socketPath(title_));
            QCOMPARE(int(socket.permissions()
                         & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)),
                     0);
            for (const QByteArray &message : {QByteArray("1124 513"), QByteArray("another")}) {
                auto later = wakeFromAnotherCopy(title_, message);
                QTRY_VERIFY_WITH_TIMEOUT(ready(later), 60000);
                QVERIFY(later.get());
                QTRY_COMPARE(woken.size(), 1);
                QCOMPARE(woken.takeFirst().at(0).toByteArray(), message);
            }
        }
        // Gone with the running copy.
        QVERIFY(!QFileInfo::exists(SingleInstance::socketPath(title_)));
        QVERIFY(!SingleInstance::wakeRunningCopy(title_, "1124 513"));
    }

    void aSocketLeftByADeadCopyIsTakenOver()
    {
        const QByteArray path = QFile::encodeName(SingleInstance::socketPath(title_));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(path)));
        QVERIFY(!SingleInstance::wakeRunningCopy(title_, "1124 513"));
        runningCopyIsWoken();
    }

    // The copy running when a new build is installed may be the one built before, on Qt's local
    // server; and the other way round.
    void aCopyOfTheEarlierBuildAndOneOfNowUnderstandEachOther()
    {
        {
            QLocalServer earlier;
            QVERIFY(earlier.listen(SingleInstance::socketPath(title_)));
            QByteArray received;
            connect(&earlier, &QLocalServer::newConnection, this, [&] {
                QLocalSocket *socket = earlier.nextPendingConnection();
                connect(socket, &QLocalSocket::readyRead, this, [&received, socket] {
                    received += socket->readAll();
                    socket->write("ok\n");
                    socket->flush();
                });
            });
            auto later = wakeFromAnotherCopy(title_, "1124 513");
            QTRY_VERIFY_WITH_TIMEOUT(ready(later), 60000);
            QVERIFY(later.get());
            QCOMPARE(received, QByteArray("1124 513\n"));
        }
        SingleInstance running(title_);
        QSignalSpy woken(&running, &SingleInstance::wakeRequested);
        QVERIFY(running.listen());
        QLocalSocket earlier;
        earlier.connectToServer(SingleInstance::socketPath(title_));
        QVERIFY(earlier.waitForConnected(30000));
        earlier.write("1124 513\n");
        QTRY_COMPARE(woken.size(), 1);
        QCOMPARE(woken.at(0).at(0).toByteArray(), QByteArray("1124 513"));
        QByteArray reply;
        QTRY_COMPARE((reply += earlier.readAll()), QByteArray("ok\n"));
    }

    // Without a runtime folder: the user's own folder of the temporary folder, made 0700; a
    // name there that is no such folder leaves the program unchecked rather than exposed.
    void withoutARuntimeFolderTheSocketIsInTheUsersOwnFolder()
    {
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        ::chmod(QFile::encodeName(shared.path()).constData(), 01777);
        const QByteArray savedTmp = qgetenv("TMPDIR");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(shared.path()));
        const QString own = QDir(shared.path()).filePath(QStringLiteral("quorvel-%1").arg(::geteuid()));

        QCOMPARE(SingleInstance::socketPath(title_), QDir(own).filePath(title_));
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(own).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
        runningCopyIsWoken();
        if (QTest::currentTestFailed())
            return;

        // Names the user's folder cannot be: open to others, a link, a file, another user's.
        const QByteArray ownName = QFile::encodeName(own);
        const QByteArray elsewhereName = QFile::encodeName(runtime_.path());
        const char *path = ownName.constData();
        const char *elsewhere = elsewhereName.constData();
        struct Case {
            const char *what;
            std::function<bool()> make;
        };
        const Case cases[] = {
            {"open to others", [&] { return ::mkdir(path, 0700) == 0 && ::chmod(path, 0755) == 0; }},
            {"a link to a folder of the user's", [&] { return ::symlink(elsewhere, path) == 0; }},
            {"a file", [&] { return QFile(own).open(QIODevice::WriteOnly); }},
            {"another user's",
             [&] { return ::geteuid() == 0 && ::mkdir(path, 0700) == 0 && ::chown(path, OtherUser, OtherUser) == 0; }},
        };
        for (const Case &c : cases) {
            ::rmdir(path);
            ::unlink(path);
            if (!c.make())
                continue;  // another user's folder needs root
            QVERIFY2(SingleInstance::socketPath(title_).isEmpty(), c.what);
            QVERIFY(!SingleInstance::wakeRunningCopy(title_, "1124 513"));
            SingleInstance running(title_);
            QVERIFY2(!running.listen(), c.what);
        }
        ::rmdir(path);
        ::unlink(path);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        qputenv("TMPDIR", savedTmp);
    }

    // Another user listening first at the socket is no running copy: it gets nothing, and this
    // copy takes the name over and runs.
    void aListenerOfAnotherUserIsNoRunningCopy()
    {
        QTemporaryDir open;
        QVERIFY(open.isValid());
        ::chmod(QFile::encodeName(open.path()).constData(), 01777);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open.path()));
        OtherUsersListener other;
        if (!other.start(SingleInstance::socketPath(title_))) {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
            QSKIP("needs root and setpriv to run a listener as another user");
        }
        QVERIFY(!SingleInstance::wakeRunningCopy(title_, "1124 513"));
        runningCopyIsWoken();
        if (QTest::currentTestFailed())
            return;
        // It was connected to once, and sent no byte.
        QCOMPARE(other.stop(), QByteArray("1 0"));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    }
};

QTEST_GUILESS_MAIN(InstanceTest)
#include "instance_test.moc"
