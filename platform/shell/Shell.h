#pragma once
// Opening a document with the desktop's program for its type (the "open" verb). Every such call
// goes through here, so that tests can record it instead of a program starting.

#include <QString>

#include <functional>

namespace shell {

// Opens `path` with its working folder `workingDir`; false when no opener could be started.
bool open(const QString &path, const QString &workingDir = {});

// Test seam: while a handler is installed nothing starts; the handler sees each path and folder.
using OpenHandler = std::function<bool(const QString &path, const QString &workingDir)>;
void setOpenHandler(OpenHandler handler);

}  // namespace shell
