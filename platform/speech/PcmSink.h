#pragma once
// Playback of a stream of 16-bit PCM samples on the sound server (PulseAudio). A machine without
// a running server plays nothing: the sink then drops what it gets and never blocks or fails, so
// a caller needs no second road for "no sound".

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace pcm {

// Signed 16-bit samples in the machine's byte order, channels interleaved.
struct Format {
    int sampleRate = 22050;
    int channels = 1;
};

class Sink {
public:
    virtual ~Sink() = default;
    // Queues samples. Blocks while the server's buffer is full, so a fast producer is paced by
    // playback. A stream that breaks on the way stops playing and drops the rest.
    virtual void write(const std::int16_t *samples, std::size_t count) = 0;
    // Waits until everything written has been played.
    virtual void drain() = 0;
    // Drops what is queued and not yet played, so that a stopped stream falls silent at once.
    virtual void discard() = 0;
    // True while the samples reach a sound server.
    virtual bool playing() const = 0;
};

// A playback stream named `streamName` on the server that the environment names (PULSE_SERVER,
// or the user's own). Never null: without a server the sink drops everything.
std::unique_ptr<Sink> openSink(const Format &format, const QString &streamName);

// Test seam: while a factory is installed, openSink hands out its sinks instead.
using SinkFactory = std::function<std::unique_ptr<Sink>(const Format &, const QString &streamName)>;
void setSinkFactory(SinkFactory factory);

}  // namespace pcm
