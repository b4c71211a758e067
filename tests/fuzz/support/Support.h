#pragma once
// What several targets share: a scratch folder of the process, and the input handed to a
// program's reader over a socket pair as a peer would send it.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// A folder of this process's own that the targets may write into (on a memory file system when
// there is one); created at the first call.
QString ScratchFolder();

// A connected socket pair whose far end has sent `bytes` and shut its sending side: the near end
// reads them, then the peer's close. Returns the near end and keeps the far end open for the
// replies in *far (the caller closes both).
int PeerSends(const uint8_t *data, size_t size, int *far);

// The fuzz input as a byte string.
inline QByteArray InputBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}
