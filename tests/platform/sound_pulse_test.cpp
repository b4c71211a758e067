// The sound layer against a real sound server: a PulseAudio daemon of the test's own with a null
// sink, into which GStreamer plays in real time, and whose monitor tells what was heard.

#include "platform/sound/Sound.h"
#include "platform/sound/SoundEngine.h"
#include "tests/platform/PulseServer.h"

#include <QPluginLoader>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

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

    void cleanupTestCase() { server_.reset(); }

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

    // velbo's copy of the engine, the module of the program folder, plays on its own: the ring
    // and a stream of samples are heard.
    void theProgramFoldersModulePlaysRingsAndStreams()
    {
        QPluginLoader loader(QStringLiteral(TAV_DIST_DIR "/lib/libvelbo_sound.so"));
        auto *module = qobject_cast<sound::Engine *>(loader.instance());
        QVERIFY2(module, qPrintable(loader.errorString()));
        QVERIFY(module != sound::engine());
        QVERIFY(module->hasAudioOutput());

        MonitorRecorder recorder;
        QVERIFY(recorder.start());
        QVERIFY(module->playAndWait(QStringLiteral(TAV_RING_WAV)));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.peak() >= 2000, 10000);

        std::unique_ptr<pcm::Sink> sink = module->openSink(pcm::Format{}, QStringLiteral("module test"));
        QVERIFY(sink && sink->playing());
        // Quiet again (the peak since the last look), then the tone.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.takePeak() < 2000, 10000);
        std::vector<std::int16_t> tone(pcm::Format{}.sampleRate / 2);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = std::int16_t(12000 * std::sin(2 * M_PI * 440 * double(i) / pcm::Format{}.sampleRate));
        sink->write(tone.data(), tone.size());
        sink->drain();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.peak() >= 2000, 10000);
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
