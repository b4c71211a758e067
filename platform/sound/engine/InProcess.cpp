// Linked into programs (parlex, the tests) that carry the sound engine's code instead of loading
// it as a module.

#include "platform/sound/engine/SoundModule.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    sound::setEngineSource([] {
        // Never destroyed: the rings' thread and the players outlive the statics' teardown.
        static SoundModule *engine = new SoundModule;
        return static_cast<sound::Engine *>(engine);
    });
    return true;
}();

}  // namespace
