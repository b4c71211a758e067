// parlex: the conference client. It takes no arguments.

#include "conference/ui/ConferenceApp.h"

int main(int argc, char **argv)
{
    CConferenceApp app;
    return app.InitInstance(argc, argv);
}
