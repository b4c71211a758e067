#pragma once
// The page "MP3 Player" (Panel15) in the main window: its entry "MP3 Player" under "Utility", the
// tray and File menu items "Music" and "Stop the music", the top panel's label "Music", and the
// playlist built while the window is created.

class PlayerPage;
class TmainFrm;

void InstallPlayer(TmainFrm &frame);

// The installed page, its widgets made first; null before InstallPlayer or after the window is
// gone.
PlayerPage *playerPage();
