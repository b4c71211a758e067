#pragma once
// The page "Library resources" (Panel12) in the main window: the library tab and the search and
// download tabs of InstallSharedResources, its entry "Library resources" in the "Network"
// category, and the library's starting category ("Music", the tree expanded) at the window's
// creation. The page's widgets are made when it is first shown. Needs InstallSharedResources
// before it.

class LibraryPage;
class TmainFrm;

void InstallLibrary(TmainFrm &frame);

// The installed page, its widgets made; null before InstallLibrary or after the window is gone.
LibraryPage *libraryPage();
