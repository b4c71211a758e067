#pragma once
// Handing a document or a folder to the desktop (its default application, its file manager).
// A file that could run as a program (any execute bit, a desktop entry) is never handed over:
// files come from colleagues, and opening one must never execute it.

#include <QString>

#include <functional>

namespace desktop {

enum class Kind { Document, Folder };

// False when the file is missing, could run as a program, or the desktop refused it.
bool open(const QString &path, Kind kind = Kind::Document);

// Test seam: while set, nothing reaches the desktop; the handler sees each path that would.
void setHandler(std::function<bool(const QString &path, Kind kind)> handler);

}  // namespace desktop
