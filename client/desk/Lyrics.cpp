/*
 * Turns the bytes of an .lrc file into time-ordered lines and works out which of them a ten-line
 * display shows. LoadLyricFile chains the file name, the decoding and the parsing; the index
 * functions then map a play position to a line, and LyricBlockAt maps that line to the labels.
 * They depend on the ascending order that the sort in ParseLyrics sets up. No state is kept here:
 * the caller holds the lines and the current index between ticks.
 */
#include "client/desk/Lyrics.h"

#include "platform/ansi/Ansi.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

QString LyricFileName(const QString &audioFile)
{
    // The clamp covers names under three characters: "ab" gives "lrc", whereas a negative count
    // would make left() return the whole name.
    return audioFile.left(std::max<qsizetype>(0, audioFile.size() - 3)) + QStringLiteral("lrc");
}

QString DecodeLyricText(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes count as an error, so such a text
    // goes to the GBK branch too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return ansi::decode(bytes);
}

namespace {

// A time tag's inside ("01:30.50", "1:30", "01:30:50") as a line, or false.
bool timeTag(const QString &inside, LyricLine *line)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,3}):(\\d{1,2})(?:[.:](\\d{1,3}))?$"));
    const QRegularExpressionMatch m = pattern.match(inside);
    if (!m.hasMatch())
        return false;
    const int minutes = m.captured(1).toInt();
    const int seconds = m.captured(2).toInt();
    if (seconds > 59)
        return false;
    // The fraction is brought to two digits: "5" becomes 50, "123" becomes 12, a missing one 0.
    const int hundredths = m.captured(3).left(2).leftJustified(2, QLatin1Char('0')).toInt();
    line->seconds = minutes * 60 + seconds;
    line->tag = QStringLiteral("[%1:%2.%3]")
                    .arg(minutes, 2, 10, QLatin1Char('0'))
                    .arg(seconds, 2, 10, QLatin1Char('0'))
                    .arg(hundredths, 2, 10, QLatin1Char('0'));
    return true;
}

}  // namespace

Lyrics ParseLyrics(const QString &text)
{
    Lyrics lyrics;
    lyrics.found = true;
    const QStringList rows = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &row : rows) {
        const QString line = row.trimmed();
        if (line.isEmpty() || !line.startsWith(QLatin1Char('[')))
            continue;
        if (line.startsWith(QLatin1String("[ti:"))) {
            // Drops the four characters of "[ti:" and the last one, the "]": "[ti:Home]" has 9
            // characters, so mid(4, 4) gives "Home".
            lyrics.title = QStringLiteral("Title: ") + line.mid(4, line.size() - 5);
            continue;
        }
        if (line.size() < 2 || !line.at(1).isDigit())
            continue;
        // Every tag in front of the text; a tag that is no time is left out.
        std::vector<LyricLine> tagged;
        QString rest = line;
        // Each pass cuts one tag off the front: "[00:12.00][01:30.50]text" shrinks to
        // "[01:30.50]text", then to "text". A bracket that is never closed ends the loop and stays
        // in the text.
        while (rest.startsWith(QLatin1Char('['))) {
            const qsizetype close = rest.indexOf(QLatin1Char(']'));
            if (close < 0)
                break;
            LyricLine one;
            if (timeTag(rest.mid(1, close - 1), &one))
                tagged.push_back(one);
            rest = rest.mid(close + 1);
        }
        for (LyricLine &one : tagged) {
            one.text = rest;
            lyrics.lines.push_back(std::move(one));
        }
    }
    // Within one second the tags have equal width, so comparing them as text orders by hundredths:
    // "[00:12.30]" comes before "[00:12.80]".
    std::stable_sort(lyrics.lines.begin(), lyrics.lines.end(), [](const LyricLine &a, const LyricLine &b) {
        return a.seconds != b.seconds ? a.seconds < b.seconds : (a.tag != b.tag ? a.tag < b.tag : a.text < b.text);
    });
    return lyrics;
}

Lyrics LoadLyricFile(const QString &audioFile)
{
    QFile file(LyricFileName(audioFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseLyrics(DecodeLyricText(file.readAll()));
}

int LyricLineAt(const std::vector<LyricLine> &lines, qint64 positionMs)
{
    const qint64 seconds = positionMs / 1000;
    int index = -1;
    // Stops at the first later line, hence the need for sorted input. Of several lines in the same
    // second the last one wins.
    for (size_t next = 0; next < lines.size() && lines[next].seconds <= seconds; ++next)
        index = int(next);
    return index;
}

int NextLyricIndex(const std::vector<LyricLine> &lines, int index, qint64 positionMs, bool jump)
{
    const int reached = LyricLineAt(lines, positionMs);
    if (jump)
        return reached;
    // Moving one step per tick lets lines that share a second each become current in turn: from 3
    // with 6 reached, the result is 4. A position behind `index` leaves it unchanged.
    return reached > index ? index + 1 : index;
}

LyricBlock LyricBlockAt(const std::vector<LyricLine> &lines, int index)
{
    LyricBlock block;
    // Integer division finds the start of the block: index 23 gives 20, so label 3 is current.
    const int first = index < 0 ? -1 : index / LyricBlockLines * LyricBlockLines;
    for (int i = 0; i < LyricBlockLines; ++i) {
        const int line = first + i;
        block.texts << (first >= 0 && line < int(lines.size()) ? lines[size_t(line)].text : QString());
    }
    block.current = index < 0 ? -1 : index - first;
    return block;
}
