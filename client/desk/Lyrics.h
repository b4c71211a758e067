#pragma once
// Synchronised lyrics from an .lrc file beside a music file: the file's name, its text (UTF-8 or
// GBK), its time-tagged lines in time order, and which ten of them the lyric display shows. No
// widgets: the player page only calls these.
//
// A line "[00:12.00][01:30.50]text" gives one lyric line per time tag. The line shown as current
// follows the play position in whole seconds (hundredths are not used).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Lines of a block of the lyric display.
inline constexpr int LyricBlockLines = 10;

struct LyricLine {
    QString tag;      // "[mm:ss.xx]"
    int seconds = 0;  // of the tag, whole seconds
    QString text;
};

struct Lyrics {
    bool found = false;  // a lyric file was there
    QString title;       // "Title: " and the [ti:] tag's text, or empty
    std::vector<LyricLine> lines;
};

// The audio file name without its last three characters, then "lrc" (song.mp3 -> song.lrc).
QString LyricFileName(const QString &audioFile);

// The file's bytes as text: UTF-8 when they are valid UTF-8, GBK otherwise.
QString DecodeLyricText(const QByteArray &bytes);

// The lines of an .lrc text: the title tag, and one line per valid time tag sorted by time (then
// text). Lines with other tags, without any valid time tag, or not beginning with "[" are dropped.
Lyrics ParseLyrics(const QString &text);

// The lyrics of an audio file; `found` false when it has no lyric file.
Lyrics LoadLyricFile(const QString &audioFile);

// The index of the last line whose time has been reached at `positionMs`; -1 before the first.
int LyricLineAt(const std::vector<LyricLine> &lines, qint64 positionMs);

// One tick of the lyric display: from `index`, the line reached at `positionMs`, at most one line
// further, or straight to the line of the position when `jump` (after a seek).
int NextLyricIndex(const std::vector<LyricLine> &lines, int index, qint64 positionMs, bool jump);

// What the ten line labels show with line `index` current: the texts of the block of ten that
// holds it (empty after the last line), and which label is the current one (-1: none).
struct LyricBlock {
    QStringList texts;
    int current = -1;
};
LyricBlock LyricBlockAt(const std::vector<LyricLine> &lines, int index);
