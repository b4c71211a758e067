// The sound server's streams: PulseAudio's simple playback API.

#include "platform/sound/engine/SoundModule.h"

#include <QCoreApplication>

#include <pulse/error.h>
#include <pulse/simple.h>
#include <pulse/timeval.h>

namespace soundengine {
namespace {

// Small enough that a flush or the end of a stream is heard at once, large enough that a
// producer that stalls briefly on a loaded machine does not underrun.
constexpr int BufferMilliseconds = 250;

// Owns one stream of the simple API. The first call that fails frees it and leaves stream_ null;
// from then on write, drain and discard do nothing, and playing() returning false is how the
// caller learns of it.
class PulseSink final : public pcm::Sink {
public:
    explicit PulseSink(pa_simple *stream) : stream_(stream) {}
    ~PulseSink() override { close(); }

    void write(const std::int16_t *samples, std::size_t count) override
    {
        if (!stream_ || count == 0)
            return;
        int error = 0;
        // The API counts bytes, not samples: 480 samples are 960 bytes. The call blocks while the
        // server's buffer is full, which paces the producer.
        if (pa_simple_write(stream_, samples, count * sizeof(std::int16_t), &error) < 0)
            close();
    }

    void drain() override
    {
        // Waits until everything written has been played, whereas discard drops what is still
        // queued.
        int error = 0;
        if (stream_ && pa_simple_drain(stream_, &error) < 0)
            close();
    }

    void discard() override
    {
        int error = 0;
        if (stream_ && pa_simple_flush(stream_, &error) < 0)
            close();
    }

    bool playing() const override { return stream_ != nullptr; }

private:
    void close()
    {
        if (stream_)
            pa_simple_free(stream_);
        // Cleared so that the destructor, after an earlier failure, does not free the stream
        // again.
        stream_ = nullptr;
    }

    pa_simple *stream_;
};

}  // namespace

std::unique_ptr<pcm::Sink> openPulseSink(const pcm::Format &format, const QString &streamName)
{
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_S16NE;
    sampleFormat.rate = static_cast<std::uint32_t>(format.sampleRate);
    sampleFormat.channels = static_cast<std::uint8_t>(format.channels);
    if (!pa_sample_spec_valid(&sampleFormat))
        return nullptr;

    pa_buffer_attr attr{};
    // All bits set leaves the choice of a value to the server; only tlength is fixed here.
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // At 48000 Hz with two channels a second takes 192000 bytes, so 250 ms gives 48000.
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(BufferMilliseconds * PA_USEC_PER_MSEC, &sampleFormat));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);

    QString application = QCoreApplication::applicationName();
    if (application.isEmpty())
        application = streamName;
    const QByteArray applicationName = application.toUtf8();
    const QByteArray name = streamName.toUtf8();
    int error = 0;
    // The null server and device select the defaults.
    pa_simple *stream = pa_simple_new(nullptr, applicationName.constData(), PA_STREAM_PLAYBACK, nullptr,
                                      name.constData(), &sampleFormat, nullptr, &attr, &error);
    if (!stream)
        return nullptr;
    return std::make_unique<PulseSink>(stream);
}

}  // namespace soundengine
