// velbo's entry: the start-up of the client with the modules that fill its main window.

#include "client/core/forms/Startup.h"

int main(int argc, char **argv)
{
    VelboModules modules;
    return RunVelbo(argc, argv, modules);
}
