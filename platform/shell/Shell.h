#pragma once
// Hands files and folders to the desktop: a file opens in the application the desktop has for
// its type, a folder in the file manager. No document is ever run: a file that could be run (one
// with an execute permission, a desktop launcher, or one whose name or content makes it a
// program, a script, a library, a Java archive, a Windows program or an installer) is not handed
// over at all. Programs of our own installation are started only through startProgram.
//
// Every request goes through here, so that tests can record it instead of the desktop opening.

#include <QString>

#include <functional>

namespace shell {

enum class Verb {
    Open,     // the file in its application
    Explore,  // the folder in the file manager
    Start,    // a program, detached, in its working folder
};

// True when opening the file at `path` could run what it holds (see above).
bool isProgram(const QString &path);

// The file at `path`; false when there is none, it could be run, or the desktop refused. When it
// could be run, `refusal` gets a message naming the file.
bool openFile(const QString &path, QString *refusal = nullptr);
// The folder that holds `path`; false when there is none or the desktop refused.
bool exploreFolderOf(const QString &path);
// The folder itself; false when it is not a folder or the desktop refused.
bool exploreFolder(const QString &folder);

// Starts `program` without arguments, detached, with `workingFolder` as its current folder;
// nothing waits for it. False when it could not be started.
bool startProgram(const QString &program, const QString &workingFolder);

// Test seam: requests go to `handler` (with the file, the folder or the program, and for a
// program its working folder) instead of the desktop; an empty handler restores the desktop.
using Handler = std::function<bool(Verb verb, const QString &target, const QString &workingFolder)>;
void setHandler(Handler handler);

}  // namespace shell
