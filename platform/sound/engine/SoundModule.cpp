/*
 * Hands each call of the sound engine interface on to a free function in soundengine, so the
 * object holds no state of its own.
 */
#include "platform/sound/engine/SoundModule.h"

bool SoundModule::playAndWait(const QString &fileName)
{
    return soundengine::playAndWait(fileName);
}

bool SoundModule::hasAudioOutput()
{
    return soundengine::hasAudioOutput();
}

std::unique_ptr<sound::MediaBackend> SoundModule::makeMediaBackend(sound::MediaBackend::Events events)
{
    return soundengine::makeMediaBackend(std::move(events));
}

std::unique_ptr<pcm::Sink> SoundModule::openSink(const pcm::Format &format, const QString &streamName)
{
    return soundengine::openPulseSink(format, streamName);
}

namespace soundengine {

// An empty QT_MEDIA_BACKEND counts as no choice and is overwritten; any other value stays.
void selectMediaBackend()
{
    // Qt 6.4 offers two backends; this program plays through GStreamer.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

}  // namespace soundengine
