/*
 * Picks a stream's destination: the installed factory if there is one, else the sound engine, else
 * a sink that drops everything.
 */
#include "platform/speech/PcmSink.h"

#include "platform/sound/SoundEngine.h"

#include <mutex>

namespace pcm {
namespace {

std::mutex factoryLock;

SinkFactory &factory()
{
    static SinkFactory f;
    return f;
}

class DroppingSink final : public Sink {
public:
    void write(const std::int16_t *, std::size_t) override {}
    void drain() override {}
    void discard() override {}
    bool playing() const override { return false; }
};

}  // namespace

std::unique_ptr<Sink> openSink(const Format &format, const QString &streamName)
{
    // The factory is called from a copy after the lock is released, so it may itself call
    // setSinkFactory without a deadlock.
    SinkFactory custom;
    {
        std::lock_guard lock(factoryLock);
        custom = factory();
    }
    std::unique_ptr<Sink> sink;
    if (custom)
        sink = custom(format, streamName);
    else if (sound::Engine *engine = sound::engine())
        sink = engine->openSink(format, streamName);
    // A factory that returned null also ends here; the engine is not asked in its place.
    if (!sink)
        sink = std::make_unique<DroppingSink>();
    return sink;
}

void setSinkFactory(SinkFactory f)
{
    std::lock_guard lock(factoryLock);
    factory() = std::move(f);
}

}  // namespace pcm
