#include "client/desk/Speech.h"

#include "client/core/Globals.h"
#include "client/core/ProgramModule.h"
#include "client/desk/SpeechEngine.h"
#include "platform/speech/PcmSink.h"
#include "platform/thread/GuiThread.h"
#include "platform/thread/WorkerGroup.h"

#include <QList>
// The default voice's name only: the engine itself is the speech module's.
#include <espeak-ng/espeak_ng.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// How long the end of the program waits for stopped readings to leave the engine.
constexpr auto ShutdownWait = std::chrono::seconds(3);

// The voice of one reading. Pause ends its synthesis at the next sample buffer; the reading's
// thread then drops the audio still queued, releases the voice and ends. There is no resume.
class ReadingVoice {
public:
    explicit ReadingVoice(QString name) : name_(std::move(name)) {}
    void Pause() { paused_ = true; }
    bool paused() const { return paused_; }
    const QString &name() const { return name_; }

private:
    const QString name_;
    std::atomic<bool> paused_{false};
};

// What a starter hands to its thread. The shared values below may already belong to the next
// reading by the time a thread runs, so each thread reads its own copy.
struct ReadingRequest {
    QString text;
    bool showError = false;
    quint64 number = 0;
};

// State shared by the GUI thread and the reading threads, guarded by `lock`. Never destroyed:
// a reading thread still ending while the process exits must not meet a dead mutex.
struct ServiceState {
    std::mutex lock;
    QString SpeechText;
    bool SpeechShowError = false;
    std::thread::id SpeechThread;
    std::shared_ptr<ReadingVoice> SpeechVoice;
    // Number of the last start or stop. A thread whose start is older has been overtaken by a
    // later reading or a stop, and speaks nothing.
    quint64 latestRequest = 0;
    // The reading threads (the group has a lock of its own).
    workers::Group readers;
    std::function<void(const QString &)> errorHandler;
    std::function<QString(const QString &)> voiceChooser;
};

ServiceState &state()
{
    static auto *s = new ServiceState;
    return *s;
}

// espeak-ng (the speech module's) is one engine per process with one current voice, so readings
// take turns at it under `lock`. Never destroyed, for the same reason as the service state.
struct Engine {
    std::mutex lock;
    SpeechEngine *module = nullptr;
    bool ready = false;
    int sampleRate = 0;
};

Engine &engine()
{
    static auto *e = new Engine;
    return *e;
}

// Under the engine lock: the module is loaded at the first reading.
bool startEngine(Engine &e)
{
    if (e.ready)
        return true;
    if (!e.module)
        e.module = qobject_cast<SpeechEngine *>(ProgramModule(QStringLiteral("libvelbo_speech.so")));
    if (!e.module)
        return false;
    e.sampleRate = e.module->start();
    e.ready = e.sampleRate > 0;
    return e.ready;
}

// Makes the voice and speaks the text, returning when it has been spoken or stopped. False when
// no voice could be made or the synthesis failed.
bool speak(const ReadingVoice &voice, const QString &text)
{
    Engine &e = engine();
    std::lock_guard guard(e.lock);
    if (voice.paused())
        return true;
    if (!startEngine(e))
        return false;
    const QByteArray name = voice.name().toUtf8();
    if (!e.module->setVoice(name))
        return false;
    if (text.isEmpty())
        return true;

    const std::unique_ptr<pcm::Sink> sink = pcm::openSink({e.sampleRate, 1}, QStringLiteral("Read aloud"));
    // Called on this thread, under the engine lock; false ends the synthesis.
    const bool spoken = e.module->synthesize(text.toUtf8(), [&voice, &sink](const short *wav, int count) {
        if (voice.paused())
            return false;
        sink->write(wav, static_cast<std::size_t>(count));
        return !voice.paused();
    });
    if (voice.paused()) {
        sink->discard();
        return true;
    }
    sink->drain();
    return spoken;
}

QString chooseVoice(const QString &text)
{
    std::function<QString(const QString &)> chooser;
    {
        std::lock_guard guard(state().lock);
        chooser = state().voiceChooser;
    }
    return chooser ? chooser(text) : VoiceNameFor(text);
}

void showError()
{
    gui_thread::post([] {
        std::function<void(const QString &)> handler;
        {
            std::lock_guard guard(state().lock);
            handler = state().errorHandler;
        }
        if (handler)
            handler(SpeechErrorText);
    });
}

void SpeakThreadProc(const ReadingRequest &request)
{
    ServiceState &s = state();
    const QString voiceName = chooseVoice(request.text);
    std::shared_ptr<ReadingVoice> voice;
    {
        std::lock_guard guard(s.lock);
        if (request.number == s.latestRequest) {
            s.SpeechThread = std::this_thread::get_id();
            // The voice of an earlier reading is paused and released; this reading's own voice
            // becomes the current one. The earlier thread leaves the engine at its next buffer.
            if (s.SpeechVoice)
                s.SpeechVoice->Pause();
            voice = std::make_shared<ReadingVoice>(voiceName);
            s.SpeechVoice = voice;
        }
    }
    if (voice) {
        if (!speak(*voice, request.text) && request.showError)
            showError();
        std::lock_guard guard(s.lock);
        // Only this thread's own voice: a later reading's voice is never released here.
        if (s.SpeechVoice == voice)
            s.SpeechVoice.reset();
    }
}

}  // namespace

void StartReading(const QString &text, bool showError)
{
    if (AppClosing)
        return;
    ServiceState &s = state();
    std::lock_guard guard(s.lock);
    s.SpeechShowError = showError;
    s.SpeechText = text;
    ReadingRequest request{s.SpeechText, s.SpeechShowError, ++s.latestRequest};
    // When no thread can be started, this reading does not take place.
    s.readers.start([request = std::move(request)] { SpeakThreadProc(request); });
}

void StopReading()
{
    ServiceState &s = state();
    std::lock_guard guard(s.lock);
    ++s.latestRequest;
    if (s.SpeechVoice)
        s.SpeechVoice->Pause();
}

void ShutdownSpeech()
{
    ServiceState &s = state();
    {
        std::lock_guard guard(s.lock);
        ++s.latestRequest;
        if (s.SpeechVoice) {
            s.SpeechVoice->Pause();
            s.SpeechVoice.reset();
        }
    }
    const bool allEnded = s.readers.waitAll(ShutdownWait);
    // A thread that is still inside the engine keeps it; the process ends around it.
    if (!allEnded)
        return;
    Engine &e = engine();
    std::lock_guard guard(e.lock);
    if (e.ready) {
        e.module->terminate();
        e.ready = false;
    }
}

bool ReadingActive()
{
    std::lock_guard guard(state().lock);
    return state().readers.running() > 0;
}

QString ReadingVoiceName()
{
    std::lock_guard guard(state().lock);
    return state().SpeechVoice ? state().SpeechVoice->name() : QString();
}

QString VoiceNameFor(const QString &text)
{
    for (const uint c : text.toUcs4()) {
        if (QChar::script(c) == QChar::Script_Han)
            return QStringLiteral("cmn");
    }
    return QStringLiteral(ESPEAKNG_DEFAULT_VOICE);
}

void setSpeechErrorHandler(std::function<void(const QString &text)> handler)
{
    std::lock_guard guard(state().lock);
    state().errorHandler = std::move(handler);
}

void setVoiceChooser(std::function<QString(const QString &text)> chooser)
{
    std::lock_guard guard(state().lock);
    state().voiceChooser = std::move(chooser);
}
