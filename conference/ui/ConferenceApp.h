#pragma once
// The life of one parlex process: single instance by the window title, the skin, the main
// dialog, the message loop.

class CConferenceApp {
public:
    int InitInstance(int argc, char **argv);
};
