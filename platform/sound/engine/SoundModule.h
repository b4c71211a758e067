#pragma once
// The sound engine (SoundEngine.h) over Qt Multimedia's GStreamer backend and PulseAudio. velbo
// loads it as the module lib/libvelbo_sound.so at its first sound; parlex and the tests carry it
// in process.

#include "platform/sound/SoundEngine.h"

#include <QObject>

class SoundModule : public QObject, public sound::Engine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SoundEngine_iid)
    Q_INTERFACES(sound::Engine)
public:
    bool playAndWait(const QString &fileName) override;
    bool hasAudioOutput() override;
    std::unique_ptr<sound::MediaBackend> makeMediaBackend(sound::MediaBackend::Events events) override;
    std::unique_ptr<pcm::Sink> openSink(const pcm::Format &format, const QString &streamName) override;
};

// The parts of the engine, each in its own file.
namespace soundengine {

// Makes Qt Multimedia play through GStreamer unless the environment chose otherwise; called before
// the first media object is made.
void selectMediaBackend();

// The rings, on the engine's playback thread.
bool playAndWait(const QString &fileName);
bool hasAudioOutput();

std::unique_ptr<sound::MediaBackend> makeMediaBackend(sound::MediaBackend::Events events);

std::unique_ptr<pcm::Sink> openPulseSink(const pcm::Format &format, const QString &streamName);

}  // namespace soundengine
