/*
 * Routes sound requests to a replaceable engine, or to an installed handler that takes the place
 * of playback. The engine source and the handler each have their own mutex, and the engine is
 * asked for anew at each use.
 */
#include "platform/sound/Sound.h"

#include "platform/sound/SoundEngine.h"

#include <QFileInfo>

#include <mutex>

namespace sound {
namespace {

std::mutex handlerMutex;
PlayHandler playHandler;

std::mutex sourceMutex;

// Set by the programs' static initializers: made on first use, whatever the order of the files.
EngineSource &engineSource()
{
    static EngineSource source;
    return source;
}

}  // namespace

void setEngineSource(EngineSource source)
{
    std::lock_guard lock(sourceMutex);
    engineSource() = std::move(source);
}

Engine *engine()
{
    EngineSource source;
    {
        // Only the copy is made under the lock; the source runs after its release, so a slow one
        // does not hold up setEngineSource.
        std::lock_guard lock(sourceMutex);
        source = engineSource();
    }
    return source ? source() : nullptr;
}

bool playAndWait(const QString &fileName)
{
    {
        std::lock_guard lock(handlerMutex);
        if (playHandler)
            return playHandler(fileName);
    }
    const QFileInfo file(fileName);
    if (!file.isFile())
        return false;
    Engine *player = engine();
    return player && player->playAndWait(file.absoluteFilePath());
}

bool hasAudioOutput()
{
    Engine *player = engine();
    return player && player->hasAudioOutput();
}

void setPlayHandler(PlayHandler handler)
{
    std::lock_guard lock(handlerMutex);
    playHandler = std::move(handler);
}

}  // namespace sound
