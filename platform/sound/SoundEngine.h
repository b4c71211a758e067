#pragma once
// What the sound layer asks of the engine beneath it: Qt Multimedia's players and the sound
// server's streams. The layer's own functions (sound::playAndWait, sound::MediaPlayer,
// pcm::openSink) stay the same for their callers; the engine comes from where the program says.
// velbo carries it in a module of its program folder (lib/libvelbo_sound.so), loaded at the first
// sound, so that a start that plays nothing does not load Qt Multimedia, the sound server's client
// and the libraries beneath them; parlex and the tests carry it in process.

#include "platform/speech/PcmSink.h"

#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

namespace sound {

// One media player of the engine, used on the thread that made it. Its events come on that
// thread; destroying it stops it, and its events end there, also from within one of them.
class MediaBackend {
public:
    struct Events {
        std::function<void(qint64 milliseconds)> lengthChanged;
        std::function<void()> endOfMedia;
        // The media cannot be played (`reason` may be empty).
        std::function<void(const QString &reason)> failed;
    };

    virtual ~MediaBackend() = default;
    // An absolute file name, or empty for none.
    virtual void setSource(const QString &fileName) = 0;
    virtual QString source() const = 0;
    // Whether the player has met an error since it was made.
    virtual bool hasError() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Back to the beginning.
    virtual void stop() = 0;
    virtual void setPosition(qint64 milliseconds) = 0;
    virtual qint64 position() const = 0;
    // Negative or 0 until known.
    virtual qint64 duration() const = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    // As sound::playAndWait, for an existing file given by its absolute name.
    virtual bool playAndWait(const QString &fileName) = 0;
    virtual bool hasAudioOutput() = 0;
    virtual std::unique_ptr<MediaBackend> makeMediaBackend(MediaBackend::Events events) = 0;
    // A stream on the sound server, or null when there is none to play to.
    virtual std::unique_ptr<pcm::Sink> openSink(const pcm::Format &format, const QString &streamName) = 0;
};

// Where the engine comes from, asked at each use; without a source, or while it gives none,
// nothing is played. Any thread.
using EngineSource = std::function<Engine *()>;
void setEngineSource(EngineSource source);
Engine *engine();

}  // namespace sound

#define SoundEngine_iid "org.quorvel.tavrel.SoundEngine/1"
Q_DECLARE_INTERFACE(sound::Engine, SoundEngine_iid)
