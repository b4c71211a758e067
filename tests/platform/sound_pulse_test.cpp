// The sound layer against a real sound server: a PulseAudio daemon of the test's own with a null
// sink, into which GStreamer plays in real time, and whose monitor tells what was heard.

#include "platform/sound/Sound.h"
#include "tests/platform/PulseServer.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace pulse_test;

class SoundPulseTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        server_ = std::make_unique<PulseServer>(dir_);
        QVERIFY(server_->waitReady());
        // Before the first use of the layer: the media backend reads it once.
        useServer(dir_, server_->address());
    }

    void cleanupTestCase()
    {
        server_.reset();
    }

    void theRingIsHeardAndTheCallReturnsAtItsEnd()
    {
        QVERIFY(sound::hasAudioOutput());
        MonitorRecorder recorder;
        QVERIFY(recorder.start());
        QVERIFY(sound::playAndWait(QStringLiteral(TAV_RING_WAV)));
        // The monitor lags the sink a little; what played is heard soon after.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.peak() >= 2000, 10000);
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
    std::unique_ptr<PulseServer> server_;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SoundPulseTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "sound_pulse_test.moc"
