// velbo's entry: the start-up of the client with the modules that fill its main window.

#include "client/app/VelboModules.h"
#include "client/core/ProgramModule.h"
#include "platform/sound/SoundEngine.h"

int main(int argc, char **argv)
{
    // The sound engine is the module of the program folder, loaded at the first sound.
    sound::setEngineSource(
        [] { return qobject_cast<sound::Engine *>(ProgramModule(QStringLiteral("libvelbo_sound.so"))); });
    return RunVelbo(argc, argv, AllVelboModules());
}
