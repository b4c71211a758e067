// A playlist file (.m3u) as the player reads it, and the configured audio kinds.

#include "support/Support.h"

#include "client/desk/Playlist.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString list = ScratchFolder() + QStringLiteral("/music/list.m3u");
    static const bool made = QDir().mkpath(ScratchFolder() + QStringLiteral("/music"));
    (void)made;
    {
        QFile file(list);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    for (const QString &track : M3uTracks(list)) {
        (void)TrackKindOf(track);
        (void)IsAudioFile(track, QStringLiteral(".MP3;.WMA;.M3U"));
    }
    // The first line as the configured kinds.
    const QString configured = QString::fromUtf8(InputBytes(data, size)).section(QLatin1Char('\n'), 0, 0);
    (void)AudioKinds(configured);
    (void)BuildPlayListQuery(configured);
    return 0;
}
