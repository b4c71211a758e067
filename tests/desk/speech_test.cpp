// The read-aloud service with real synthesis (espeak-ng); the audio is captured through the
// sink's test seam instead of being played.

#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/Speech.h"
#include "client/desk/forms/ReadAloud.h"
#include "platform/speech/PcmSink.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QtTest>
#include <espeak-ng/speak_lib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Generous bounds for waits on a loaded machine; they limit a wait, never time a result.
constexpr int WaitMs = 30000;

// One stream handed out by the seam: what was written to it and how it ended.
struct Stream {
    std::vector<std::int16_t> samples;
    QString voice;        // the reading's voice when the first samples arrived
    QString engineVoice;  // the voice the synthesiser itself was speaking with then
    bool drained = false;
    bool discarded = false;
    bool closed = false;
};

// Hands out capturing sinks. With `realTime` each write takes as long as its samples would take
// to play, as on a sound server, so that a long text keeps its reading busy.
class Capture {
public:
    bool realTime = false;

    void install()
    {
        pcm::setSinkFactory([this](const pcm::Format &format, const QString &) {
            return std::make_unique<Sink>(*this, format.sampleRate);
        });
    }

    int streamCount()
    {
        std::lock_guard guard(lock_);
        return int(streams_.size());
    }

    // A copy of stream `i`.
    Stream stream(int i)
    {
        std::lock_guard guard(lock_);
        return *streams_.at(std::size_t(i));
    }

    std::size_t sampleCount(int i)
    {
        std::lock_guard guard(lock_);
        return i < int(streams_.size()) ? streams_[std::size_t(i)]->samples.size() : 0;
    }

    int mostOpenAtOnce()
    {
        std::lock_guard guard(lock_);
        return mostOpen_;
    }

private:
    class Sink : public pcm::Sink {
    public:
        Sink(Capture &capture, int rate) : capture_(capture), rate_(rate)
        {
            std::lock_guard guard(capture_.lock_);
            capture_.streams_.push_back(std::make_shared<Stream>());
            stream_ = capture_.streams_.back();
            capture_.mostOpen_ = std::max(capture_.mostOpen_, ++capture_.open_);
        }
        ~Sink() override
        {
            std::lock_guard guard(capture_.lock_);
            stream_->closed = true;
            --capture_.open_;
        }
        void write(const std::int16_t *samples, std::size_t count) override
        {
            const QString voice = ReadingVoiceName();
            // Called from inside the synthesis, so the engine's current voice is the one in use.
            const espeak_VOICE *current = espeak_GetCurrentVoice();
            const QString engineVoice = current && current->identifier ? QString::fromUtf8(current->identifier)
                                                                       : QString();
            {
                std::lock_guard guard(capture_.lock_);
                if (stream_->samples.empty()) {
                    stream_->voice = voice;
                    stream_->engineVoice = engineVoice;
                }
                stream_->samples.insert(stream_->samples.end(), samples, samples + count);
            }
            if (capture_.realTime)
                std::this_thread::sleep_for(std::chrono::microseconds(count * 1000000 / std::size_t(rate_)));
        }
        void drain() override
        {
            std::lock_guard guard(capture_.lock_);
            stream_->drained = true;
        }
        void discard() override
        {
            std::lock_guard guard(capture_.lock_);
            stream_->discarded = true;
        }
        bool playing() const override { return true; }

    private:
        Capture &capture_;
        int rate_;
        std::shared_ptr<Stream> stream_;
    };

    std::mutex lock_;
    std::vector<std::shared_ptr<Stream>> streams_;
    int open_ = 0;
    int mostOpen_ = 0;
};

int peak(const std::vector<std::int16_t> &samples)
{
    int p = 0;
    for (const std::int16_t s : samples)
        p = std::max(p, std::abs(int(s)));
    return p;
}

// About a minute of speech: a reading of it only ends early when it is stopped.
QString longText()
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("The weekly plan covers the budget review, the visit of the suppliers "
                               "and the training of the new colleagues in the second office. ");
    return text;
}

}  // namespace

class SpeechTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        gui_thread::init();
        ui::setMessageHandler([this](const ui::MessageRequest &request) {
            messages_.append(request.text);
            return ui::Answer::Ok;
        });
        frame_ = std::make_unique<TmainFrm>();
        InstallReadAloud(*frame_);
    }

    void init()
    {
        capture_ = std::make_unique<Capture>();
        capture_->install();
        messages_.clear();
        AppClosing = false;
    }

    void cleanup()
    {
        // No reading of one case may run into the next.
        StopReading();
        QTRY_VERIFY_WITH_TIMEOUT(!ReadingActive(), WaitMs);
        setVoiceChooser({});
        pcm::setSinkFactory({});
    }

    void voiceFollowsTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("voice");
        QTest::newRow("empty") << QString() << "en";
        QTest::newRow("English") << "Hello, the meeting starts at three."
                                 << "en";
        QTest::newRow("Chinese") << QStringLiteral("今天下午三点开会") << "cmn";
        QTest::newRow("one Chinese character among English") << QStringLiteral("Plan for 周一") << "cmn";
        QTest::newRow("Chinese punctuation only") << QStringLiteral("，。！") << "en";
        QTest::newRow("Japanese kana only") << QStringLiteral("ひらがな") << "en";
        QTest::newRow("full-width Latin") << QStringLiteral("ｐｌａｎ") << "en";
        QTest::newRow("ideograph outside the BMP") << QString::fromUcs4(U"\U00020000") << "cmn";
    }

    void voiceFollowsTheText()
    {
        QFETCH(QString, text);
        QFETCH(QString, voice);
        QCOMPARE(VoiceNameFor(text), voice);
    }

    void synthesisProducesAudio_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("voice");
        QTest::newRow("English") << "Please read the plan for next week."
                                 << "en";
        QTest::newRow("Chinese") << QStringLiteral("请阅读下周的工作计划。") << "cmn";
    }

    void synthesisProducesAudio()
    {
        QFETCH(QString, text);
        QFETCH(QString, voice);
        StartReading(text, true);
        QTRY_VERIFY_WITH_TIMEOUT(!ReadingActive(), WaitMs);
        QCOMPARE(capture_->streamCount(), 1);
        const Stream stream = capture_->stream(0);
        QVERIFY(stream.drained);
        QVERIFY(!stream.discarded);
        QVERIFY(stream.closed);
        QCOMPARE(stream.voice, voice);
        QVERIFY2(stream.engineVoice.endsWith(QLatin1Char('/') + voice), qPrintable(stream.engineVoice));
        // At least half a second of clearly audible sound at 22050 Hz.
        QVERIFY2(stream.samples.size() > 11025, qPrintable(QString::number(stream.samples.size())));
        QVERIFY(peak(stream.samples) > 1000);
        QVERIFY(ReadingVoiceName().isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(messages_.isEmpty());
    }

    void emptyTextEndsAtOnceWithoutAMessage()
    {
        StartReading(QString(), true);
        QTRY_VERIFY_WITH_TIMEOUT(!ReadingActive(), WaitMs);
        QCoreApplication::processEvents();
        QCOMPARE(capture_->streamCount(), 0);
        QVERIFY(messages_.isEmpty());
    }

    // A new reading, or "Stop Reading" and then a new reading, ends the running one: its stream
    // stops early and is dropped, and only the new text is heard to its end.
    void aNewReadingEndsTheOldOne_data()
    {
        QTest::addColumn<bool>("stopFirst");
        QTest::newRow("Reading") << false;
        QTest::newRow("Stop Reading, then Reading") << true;
    }

    void aNewReadingEndsTheOldOne()
    {
        QFETCH(bool, stopFirst);
        capture_->realTime = true;
        StartReading(longText(), true);
        QTRY_VERIFY_WITH_TIMEOUT(capture_->sampleCount(0) > 4000, WaitMs);
        if (stopFirst)
            StopReading();
        StartReading(QStringLiteral("第二段文字。"), true);
        QTRY_VERIFY_WITH_TIMEOUT(!ReadingActive(), WaitMs);

        QCOMPARE(capture_->streamCount(), 2);
        const Stream first = capture_->stream(0);
        const Stream second = capture_->stream(1);
        QVERIFY(first.discarded);
        QVERIFY(!first.drained);
        // Far less than the minute of speech the whole text makes.
        QVERIFY(first.samples.size() < std::size_t(22050 * 20));
        QCOMPARE(first.voice, QStringLiteral("en"));
        QVERIFY(second.drained);
        QCOMPARE(second.voice, QStringLiteral("cmn"));
        QVERIFY(peak(second.samples) > 1000);
        QCOMPARE(capture_->mostOpenAtOnce(), 1);
    }

    // Readings started in quick succession: only the last is spoken to its end, and never two
    // streams at once.
    void onlyTheLastOfManyReadingsIsSpoken()
    {
        capture_->realTime = true;
        for (int i = 0; i < 5; ++i)
            StartReading(longText(), true);
        StartReading(QStringLiteral("最后一段。"), true);
        QTRY_VERIFY_WITH_TIMEOUT(!ReadingActive(), WaitMs);

        const int count = capture_->streamCount();
        QVERIFY(count >= 1);
        const Stream last = capture_->stream(count - 1);
        QVERIFY(last.drained);
        QCOMPARE(last.voice, QStringLiteral("cmn"));
        for (int i = 0; i < count - 1; ++i) {
            const Stream earlier = capture_->stream(i);
            QVERIFY(earlier.discarded);
            QCOMPARE(earlier.voice.isEmpty() ? QStringLiteral("en") : earlier.voice, QStringLiteral("en"));
        }
        QCOMPARE(capture_->mostOpenAtOnce(), 1);
    }

    void stopEndsTheReading()
    {
        // Stop while idle: nothing happens, and the next reading is spoken as usual.
        StopReading();
        StartReading(QStringLiteral("Short."), true);
        QTRY_VERIFY_WITH_TIMEOUT(!ReadingActive(), WaitMs);
        QCOMPARE(capture_->streamCount(), 1);
        QVERIFY(capture_->stream(0).drained);

        capture_->realTime = true;
        StartReading(longText(), true);
        QTRY_VERIFY_WITH_TIMEOUT(capture_->sampleCount(1) > 4000, WaitMs);
        QVERIFY(ReadingActive());
        QCOMPARE(ReadingVoiceName(), QStringLiteral("en"));
        StopReading();
        QTRY_VERIFY_WITH_TIMEOUT(!ReadingActive(), WaitMs);
        const Stream stopped = capture_->stream(1);
        QVERIFY(stopped.discarded);
        QVERIFY(!stopped.drained);
        QVERIFY(stopped.closed);
        QVERIFY(stopped.samples.size() < std::size_t(22050 * 20));
        QVERIFY(ReadingVoiceName().isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(messages_.isEmpty());
    }

    void noVoiceShowsTheMessageWhenAsked_data()
    {
        QTest::addColumn<bool>("showError");
        QTest::newRow("Reading button") << true;
        QTest::newRow("reminder popup") << false;
    }

    void noVoiceShowsTheMessageWhenAsked()
    {
        QFETCH(bool, showError);
        setVoiceChooser([](const QString &) { return QStringLiteral("no-such-voice"); });
        StartReading(QStringLiteral("Hello."), showError);
        QTRY_VERIFY_WITH_TIMEOUT(!ReadingActive(), WaitMs);
        // The message is posted before the thread ends; the posted call runs here.
        QCoreApplication::processEvents();
        if (showError)
            QCOMPARE(messages_, QStringList{QStringLiteral("Please install TTS, in order to use normal")});
        else
            QVERIFY(messages_.isEmpty());
        QCOMPARE(capture_->streamCount(), 0);

        // The service is idle again: the next reading with a real voice is spoken.
        setVoiceChooser({});
        StartReading(QStringLiteral("Hello."), showError);
        QTRY_VERIFY_WITH_TIMEOUT(!ReadingActive(), WaitMs);
        QCOMPARE(capture_->streamCount(), 1);
        QVERIFY(capture_->stream(0).drained);
    }

    // Last: the main window's closing ends the reading, and nothing reads afterwards.
    void closingTheMainWindowStopsTheReading()
    {
        capture_->realTime = true;
        StartReading(longText(), true);
        QTRY_VERIFY_WITH_TIMEOUT(capture_->sampleCount(0) > 4000, WaitMs);
        AppClosing = true;
        lifecycle::runClose(lifecycle::ClosePhase::FreeResources);
        QTRY_VERIFY_WITH_TIMEOUT(!ReadingActive(), WaitMs);
        QVERIFY(capture_->stream(0).discarded);

        StartReading(QStringLiteral("Too late."), true);
        QVERIFY(!ReadingActive());
        QCOMPARE(capture_->streamCount(), 1);
        AppClosing = false;
    }

    void cleanupTestCase()
    {
        lifecycle::reset();
        ui::setMessageHandler({});
    }

private:
    std::unique_ptr<Capture> capture_;
    std::unique_ptr<TmainFrm> frame_;
    QStringList messages_;
};

QTEST_MAIN(SpeechTest)
#include "speech_test.moc"
