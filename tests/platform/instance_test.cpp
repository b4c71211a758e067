// The single-instance socket over a real Unix socket in a folder of the test's own: a later copy
// wakes the running one, a socket left by a copy that died is taken over, only the user may use
// it, and a copy built before (Qt's local server and socket) and one of now understand each other.

#include "platform/instance/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A later copy's wake call, made on a thread of its own while the running copy's loop turns.
std::future<bool> wakeFromAnotherCopy(const QString &title, const QByteArray &message, int timeoutMs = 30000)
{
    return std::async(std::launch::async,
                      [=] { return SingleInstance::wakeRunningCopy(title, message, timeoutMs); });
}

bool ready(const std::future<bool> &result)
{
    return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

class InstanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir runtime_;
    const QString title_ = QStringLiteral("Quorvel Tavrel");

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
            QCOMPARE(int(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther
                                                  | QFile::WriteOther)), 0);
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
        SingleInstance running(title_);
        QSignalSpy woken(&running, &SingleInstance::wakeRequested);
        QVERIFY(running.listen());
        auto later = wakeFromAnotherCopy(title_, "1124 513");
        QTRY_VERIFY_WITH_TIMEOUT(ready(later), 60000);
        QVERIFY(later.get());
        QTRY_COMPARE(woken.size(), 1);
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
};

QTEST_GUILESS_MAIN(InstanceTest)
#include "instance_test.moc"
