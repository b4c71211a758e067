// A lyric file beside a music file: its text, its time tags and the display's blocks over them.

#include "support/Support.h"

#include "client/desk/Lyrics.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Lyrics lyrics = ParseLyrics(DecodeLyricText(InputBytes(data, size)));
    const auto &lines = lyrics.lines;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].seconds < lines[i - 1].seconds)
            std::abort();
    }
    // Widened before multiplying: a tag of 3,000,000 seconds gives 3,000,000,000 ms, more than a
    // 32-bit int holds.
    const qint64 end = lines.empty() ? 0 : qint64(lines.back().seconds) * 1000;
    int index = -1;
    // Runs from before the start to past the last line, carrying index along as playback would.
    // Without lines end is 0 and -1 is the only index accepted.
    for (qint64 at : {qint64(-1000), qint64(0), end / 3, end / 2, end, end + 1000}) {
        index = NextLyricIndex(lines, index, at, false);
        const int reached = LyricLineAt(lines, at);
        if (reached < -1 || reached >= int(lines.size()) || index < -1 || index >= int(lines.size()))
            std::abort();
        const LyricBlock block = LyricBlockAt(lines, NextLyricIndex(lines, index, at, true));
        if (block.texts.size() > LyricBlockLines || block.current >= LyricBlockLines)
            std::abort();
    }
    return 0;
}
