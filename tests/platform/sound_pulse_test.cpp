// The sound layer against a real sound server: a PulseAudio daemon of the test's own with a
// null sink, into which GStreamer plays in real time. Skipped where pulseaudio cannot start.

#include "platform/sound/Sound.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

class SoundPulseTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        const QString socket = dir_.filePath(QStringLiteral("native"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path());
        daemon_.setProcessEnvironment(env);
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon_.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                       QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                       QStringLiteral("--load=module-null-sink sink_name=ring_test"),
                       QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket});
        if (!daemon_.waitForStarted(10000))
            QSKIP("pulseaudio cannot be started here");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket) || daemon_.state() == QProcess::NotRunning, 20000);
        if (daemon_.state() == QProcess::NotRunning)
            QSKIP("pulseaudio ended at once");
        qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
    }

    void cleanupTestCase()
    {
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(10000))
                daemon_.kill();
        }
    }

    void theRingPlaysToItsEnd()
    {
        QVERIFY(sound::hasAudioOutput());
        QVERIFY(sound::playAndWait(QStringLiteral(TAV_RING_WAV)));
    }

    void twoCallersPlaySideBySide()
    {
        std::atomic<int> played{0};
        std::thread a([&played] { played += sound::playAndWait(QStringLiteral(TAV_RING_WAV)) ? 1 : 0; });
        std::thread b([&played] { played += sound::playAndWait(QStringLiteral(TAV_RING_WAV)) ? 1 : 0; });
        a.join();
        b.join();
        QCOMPARE(played.load(), 2);
    }

    void aFileThatIsNoSoundPlaysNothing()
    {
        QFile broken(dir_.filePath(QStringLiteral("broken.wav")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("RIFF\x04\x00\x00\x00WAVEjunk", 16);
        broken.close();
        QVERIFY(!sound::playAndWait(broken.fileName()));
    }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SoundPulseTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "sound_pulse_test.moc"
