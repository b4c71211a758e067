// velbo's entry: the start-up of the client with the modules that fill its main window.

#include "client/app/VelboModules.h"

int main(int argc, char **argv)
{
    return RunVelbo(argc, argv, AllVelboModules());
}
