#include "platform/ansi/Ansi.h"

#include <cerrno>
#include <iconv.h>

namespace ansi {
namespace {

enum Direction { ToGbk, FromGb18030 };

// Each thread opens the two converters once: opening one loads the conversion tables under a
// lock of the C library's, which every connection thread would otherwise take for every line.
iconv_t converter(Direction direction)
{
    struct Converters {
        iconv_t cd[2] = {iconv_open("GBK", "UTF-8"), iconv_open("UTF-8", "GB18030")};
        ~Converters()
        {
            for (iconv_t c : cd) {
                if (c != reinterpret_cast<iconv_t>(-1))
                    iconv_close(c);
            }
        }
    };
    thread_local Converters converters;
    return converters.cd[direction];
}

// Converts with iconv; on an input sequence the target cannot take, writes `replacement` and
// skips `skipBytes` of input (one UTF-8 character or one source byte).
QByteArray convert(Direction direction, const QByteArray &in, const QByteArray &replacement, bool skipUtf8Char)
{
    QByteArray out;
    if (in.isEmpty())
        return out;
    iconv_t cd = converter(direction);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return in;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.reserve(in.size() * 2);
    char *inPtr = const_cast<char *>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    char buffer[4096];
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: replace the offending character and go on. The one byte 0x80 is
        // the euro sign of the code page (GBK writes it so), which GB18030 reads as no character.
        if (direction == FromGb18030 && *inPtr == '\x80')
            out.append("\xE2\x82\xAC");
        else
            out.append(replacement);
        size_t skip = 1;
        if (skipUtf8Char) {
            const auto lead = static_cast<unsigned char>(*inPtr);
            skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        }
        if (skip > inLeft)
            skip = inLeft;
        inPtr += skip;
        inLeft -= skip;
    }
    return out;
}

}  // namespace

QByteArray encode(const QString &text)
{
    return convert(ToGbk, text.toUtf8(), QByteArrayLiteral("?"), true);
}

QString decode(const QByteArray &bytes)
{
    return QString::fromUtf8(convert(FromGb18030, bytes, QByteArrayLiteral("\xEF\xBF\xBD"), false));
}

int byteLength(const QString &text)
{
    return static_cast<int>(encode(text).size());
}

QByteArray leftBytes(const QByteArray &gbk, int limit)
{
    int end = 0;
    while (end < gbk.size()) {
        const auto lead = static_cast<unsigned char>(gbk[end]);
        const int step = (lead >= 0x81 && lead <= 0xFE && end + 1 < gbk.size()) ? 2 : 1;
        if (end + step > limit)
            break;
        end += step;
    }
    return gbk.left(end);
}

QString cut(const QString &text, int limit)
{
    const QByteArray bytes = encode(text);
    if (bytes.size() <= limit)
        return text;
    return decode(leftBytes(bytes, limit));
}

}  // namespace ansi
