#pragma once
// Hands files and folders to the desktop: a file opens in the application the desktop has for
// its type, a folder in the file manager. Nothing is ever run: a file that could be run (one
// with an execute permission, or a desktop launcher) is not handed over at all.
//
// Every request goes through here, so that tests can record it instead of the desktop opening.

#include <QString>

#include <functional>

namespace shell {

enum class Verb {
    Open,     // the file in its application
    Explore,  // the folder in the file manager
};

// The file at `path`; false when there is none, it could be run, or the desktop refused.
bool openFile(const QString &path);
// The folder that holds `path`; false when there is none or the desktop refused.
bool exploreFolderOf(const QString &path);

// Test seam: requests go to `handler` (with the file, or the folder) instead of the desktop;
// an empty handler restores the desktop.
using Handler = std::function<bool(Verb verb, const QString &target)>;
void setHandler(Handler handler);

}  // namespace shell
