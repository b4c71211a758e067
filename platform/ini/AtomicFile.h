#pragma once
// A file replaced whole or not at all: the new content goes to a temporary file of its own in
// the same folder, is synced to the disk and then renamed over the old name (the folder synced
// too), so that a full disk, a crash or a power cut leaves either the old file or the new one,
// never a mixture. A link at the name is replaced, never followed.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// False when the new file could not be written whole; the old one is then as it was and
// `error` (when given) says why.
bool ReplaceFileAtomically(const QString &path, const QByteArray &content, mode_t mode, QString *error = nullptr);
