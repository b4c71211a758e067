#pragma once
// The shell's "open" in two forms: a document handed to the desktop's viewer for its type (never
// run as a program), and a program started on its own in a working folder. Nothing waits for what
// was started. Tests put a recorder in the shell's place, so that nothing opens.

#include <QString>

#include <functional>

namespace shell {

struct Request {
    enum class Kind { Document, Program };
    Kind kind = Kind::Document;
    QString file;           // full path
    QString workingFolder;  // programs only
};

// Hands a file to the desktop (xdg-open). False when the file does not exist or nothing could
// be started.
bool OpenDocument(const QString &path);
// Starts a program without arguments, detached, with `workingFolder` as its current folder.
// False when it could not be started.
bool StartProgram(const QString &program, const QString &workingFolder);

// Test seam: every request goes to `recorder` instead (its answer is the result); an empty
// function restores the shell.
void setRecorder(std::function<bool(const Request &)> recorder);

}  // namespace shell
