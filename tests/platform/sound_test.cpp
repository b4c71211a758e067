// The sound layer where the machine has no audio output (the test points PulseAudio at a socket
// that does not exist): every call returns, and reports that nothing was played.

#include "platform/sound/MediaPlayer.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundEngine.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

class SoundTest : public QObject {
    Q_OBJECT
private slots:
    void withoutAnOutputEveryCallReturnsAtOnce()
    {
        QVERIFY(!sound::hasAudioOutput());
        QVERIFY(!sound::playAndWait(QStringLiteral(TAV_RING_WAV)));
        // From several workers at once, as connection threads do.
        std::vector<std::thread> workers;
        std::atomic<int> played{0};
        for (int i = 0; i < 4; ++i)
            workers.emplace_back([&played] { played += sound::playAndWait(QStringLiteral(TAV_RING_WAV)) ? 1 : 0; });
        for (auto &w : workers)
            w.join();
        QCOMPARE(played.load(), 0);
    }

    void missingFilesPlayNothing()
    {
        QTemporaryDir dir;
        QVERIFY(!sound::playAndWait(dir.filePath(QStringLiteral("none.wav"))));
        QVERIFY(!sound::playAndWait(dir.path()));  // a folder
    }

    void theSeamSeesEveryFileAndPlaysNothing()
    {
        QStringList seen;
        sound::setPlayHandler([&seen](const QString &file) {
            seen << file;
            return true;
        });
        QVERIFY(sound::playAndWait(QStringLiteral("app/ring.wav")));
        std::thread([] { sound::playAndWait(QStringLiteral("other.wav")); }).join();
        sound::setPlayHandler(nullptr);
        QCOMPARE(seen, (QStringList{QStringLiteral("app/ring.wav"), QStringLiteral("other.wav")}));
    }

    // An installation whose sound engine cannot be loaded: the calls return, the sink drops what
    // it gets, and the player says its file cannot be played, as it would for a broken file.
    void withoutAnEngineNothingPlaysAndThePlayerSaysSo()
    {
        sound::Engine *inProcess = sound::engine();
        QVERIFY(inProcess);
        sound::setEngineSource([] { return nullptr; });
        const auto restore = qScopeGuard([inProcess] { sound::setEngineSource([inProcess] { return inProcess; }); });
        QVERIFY(!sound::hasAudioOutput());
        QVERIFY(!sound::playAndWait(QStringLiteral(TAV_RING_WAV)));
        auto sink = pcm::openSink(pcm::Format{}, QStringLiteral("test"));
        QVERIFY(sink && !sink->playing());
        const std::int16_t samples[4] = {1, 2, 3, 4};
        sink->write(samples, 4);
        sink->drain();

        sound::MediaPlayer player;
        QSignalSpy failed(&player, &sound::MediaPlayer::failed);
        QVERIFY(player.open(QStringLiteral(TAV_RING_WAV)));
        player.play();
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral(TAV_RING_WAV));
        QCOMPARE(player.mode(), sound::MediaPlayer::Mode::Stopped);
        QCOMPARE(player.position(), 0);
    }
};

int main(int argc, char **argv)
{
    // No sound server: the address leads nowhere.
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    QCoreApplication app(argc, argv);
    SoundTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "sound_test.moc"
