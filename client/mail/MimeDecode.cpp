/*
 * Turns encoded mail text into plain bytes or text. Header texts go through splitEncodedWords,
 * which asks FindEncodedWord for one word after another and decodes each as base64 or quoted
 * printable; DecodeHeaderWords then joins the pieces. Bodies are cut at a marker line and the rest
 * goes to DecodeBase64. The QString forms search in UTF-8 or in the text itself and read only the
 * decoded bytes as ANSI. Nothing is kept between calls; the one shared datum is a constant lookup
 * table.
 */
#include "client/mail/MimeDecode.h"

#include "platform/ansi/Ansi.h"

#include <array>
#include <vector>

namespace {

constexpr std::array<signed char, 256> base64Values()
{
    std::array<signed char, 256> values{};
    // Zero is the value of "A", so unused entries need -1; left at zero, line breaks in the input
    // would decode as "A".
    values.fill(-1);
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return values;
}
constexpr auto Base64Values = base64Values();

// The value of one hexadecimal digit, "7" giving 7 and "F" giving 15; -1 for other characters, so
// that callers can test for >= 0.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Lower-case digits are not what RFC 2047 asks senders for, but some write them.
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Looks at the half-open range [from, to). An empty range counts as blank, which lets two words
// without a gap between them join.
bool blankOnly(const QByteArray &text, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        if (!isBlank(text[i]))
            return false;
    }
    return true;
}

// A header text cut into plain pieces and decoded words; words that stand side by side (with
// nothing or only white space between them) are one piece, so that a character whose bytes a
// sender split over two words comes back whole.
struct Piece {
    bool word = false;
    QByteArray bytes;
};

// plainStart is the end of the last word found, so the text from there to the next word is the
// plain part in between. With "a =?x?Q?b?= =?x?Q?c?= d" the pieces are "a " (plain), "bc" (word)
// and " d" (plain).
std::vector<Piece> splitEncodedWords(const QByteArray &text)
{
    std::vector<Piece> pieces;
    qsizetype plainStart = 0;
    while (const std::optional<EncodedWord> word = FindEncodedWord(text, plainStart)) {
        const QByteArray decoded = (word->encoding == 'Q' || word->encoding == 'q')
                                       ? DecodeQuotedPrintable(word->encodedText)
                                       : DecodeBase64(word->encodedText);
        // Joins only onto a preceding word. Blanks after a plain piece, or before the first word,
        // fall to the other branch and are kept.
        if (!pieces.empty() && pieces.back().word && blankOnly(text, plainStart, word->begin)) {
            pieces.back().bytes += decoded;
        } else {
            if (word->begin > plainStart)
                pieces.push_back({false, text.mid(plainStart, word->begin - plainStart)});
            pieces.push_back({true, decoded});
        }
        plainStart = word->end;
    }
    if (plainStart < text.size())
        pieces.push_back({false, text.mid(plainStart)});
    return pieces;
}

// Strips bytes up to 0x20 from both ends. The cast matters: where char is signed, the bytes of
// ANSI characters from 0x80 up are negative and would be stripped as well.
QByteArray trimmedOfControls(const QByteArray &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && static_cast<unsigned char>(text[from]) <= 0x20)
        ++from;
    while (to > from && static_cast<unsigned char>(text[to - 1]) <= 0x20)
        --to;
    return text.mid(from, to - from);
}

const QByteArray Base64BodyMarker = QByteArrayLiteral("Content-Transfer-Encoding: base64");

}  // namespace

// In "=?GBK?B?xOM=?=" begin is 0, charsetEnd 5, encodingEnd 7 and close 12, which gives the
// charset "GBK", the letter "B", the text "xOM=" and end 14. A candidate that fails is passed over
// and the search resumes two characters on.
std::optional<EncodedWord> FindEncodedWord(const QByteArray &text, qsizetype from)
{
    for (qsizetype begin = text.indexOf("=?", from); begin >= 0; begin = text.indexOf("=?", begin + 2)) {
        const qsizetype charsetEnd = text.indexOf('?', begin + 2);
        // Without a further "?" no later "=?" can be completed either, so the search ends here
        // instead of trying the next one.
        if (charsetEnd < 0)
            return std::nullopt;
        bool blankInCharset = false;
        for (qsizetype i = begin + 2; i < charsetEnd; ++i)
            blankInCharset = blankInCharset || isBlank(text[i]);
        const qsizetype encodingEnd = charsetEnd + 2;
        // The encoding is exactly one character, so its closing "?" must stand two places after
        // the charset's. The size test comes before the access and also covers the read of the
        // letter below.
        if (blankInCharset || encodingEnd >= text.size() || text[encodingEnd] != '?')
            continue;
        // Starts after the "?" that closes the encoding. In "=?x?Q?=C4?=" that "?" and the "=" of
        // the first coded byte would otherwise pass for the end of the word.
        const qsizetype close = text.indexOf("?=", encodingEnd + 1);
        if (close < 0)
            return std::nullopt;
        EncodedWord word;
        word.begin = begin;
        word.end = close + 2;
        word.charset = text.mid(begin + 2, charsetEnd - begin - 2);
        word.encoding = text[charsetEnd + 1];
        word.encodedText = text.mid(encodingEnd + 1, close - encodingEnd - 1);
        return word;
    }
    return std::nullopt;
}

// Collects six bits per character; four characters fill 24 bits and give three bytes. "TWFu" has
// the values 19, 22, 5 and 46 and gives the bytes 77, 97 and 110, "Man".
QByteArray DecodeBase64(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() * 3 / 4);
    quint32 group = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=')
            break;
        // NOLINTNEXTLINE(bugprone-signed-char-misuse): the table holds -1 for a character outside the alphabet
        const int value = Base64Values[static_cast<unsigned char>(c)];
        if (value < 0)
            continue;
        group = (group << 6) | static_cast<quint32>(value);
        if (++count == 4) {
            out.append(static_cast<char>(group >> 16));
            out.append(static_cast<char>(group >> 8));
            out.append(static_cast<char>(group));
            group = 0;
            count = 0;
        }
    }
    // Two characters hold 12 bits, one byte and 4 spare bits; three hold 18, two bytes and 2 spare
    // bits. "TQ" is 19 * 64 + 16 = 1232, shifted right by 4 gives 77, "M". A single left-over
    // character has too few bits for a byte and is dropped.
    if (count == 2) {
        out.append(static_cast<char>(group >> 4));
    } else if (count == 3) {
        out.append(static_cast<char>(group >> 10));
        out.append(static_cast<char>(group >> 2));
    }
    return out;
}

// "=C4=E3_a" gives the bytes C4 E3 20 61. The length test stands before the digit test because the
// latter reads two characters ahead. In "A=4" the "=" is dropped and the "4" is copied on the next
// pass.
QByteArray DecodeQuotedPrintable(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '_') {
            out.append(' ');
        } else if (c != '=') {  // NOLINT(bugprone-branch-clone): an "=" without two hex digits is copied too
            out.append(c);
        } else if (i + 2 >= size) {
            // A cut-off "=" at the end: dropped, whatever follows it is copied.
        } else if (const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]); high >= 0 && low >= 0) {
            out.append(static_cast<char>(high * 16 + low));
            // Skips the two digits; the loop's own step passes the "=".
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

// Joins plain and decoded bytes alike, as both count as ANSI here.
QByteArray DecodeHeaderWords(const QByteArray &text)
{
    if (!text.contains("=?"))
        return text;
    QByteArray out;
    for (const Piece &piece : splitEncodedWords(text))
        out += piece.bytes;
    return out;
}

QString DecodeHeaderWords(const QString &text)
{
    if (!text.contains(QLatin1String("=?")))
        return text;
    // UTF-8 never uses the bytes of "=", "?" or white space inside a character, so the words are
    // found in the UTF-8 form and the plain pieces come back unchanged.
    QString out;
    // Decoded words are ANSI bytes and plain pieces are still UTF-8, so each kind needs its own
    // conversion before they are joined.
    for (const Piece &piece : splitEncodedWords(text.toUtf8()))
        out += piece.word ? ansi::decode(piece.bytes) : QString::fromUtf8(piece.bytes);
    return out;
}

// A marker with nothing after it gives an empty body.
QByteArray DecodeBase64Body(const QByteArray &body)
{
    const qsizetype at = body.indexOf(Base64BodyMarker);
    if (at < 0)
        return body;
    return DecodeBase64(trimmedOfControls(body.mid(at + Base64BodyMarker.size())));
}

// The early return matters: a body without the marker would come back from the byte form as UTF-8
// and then be misread as ANSI. Cutting at the marker first spares converting the text before it.
QString DecodeBase64Body(const QString &body)
{
    const qsizetype at = body.indexOf(QLatin1String(Base64BodyMarker));
    if (at < 0)
        return body;
    return ansi::decode(DecodeBase64Body(body.mid(at).toUtf8()));
}
