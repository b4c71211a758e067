// The GBK conversion of every byte that comes from a peer, a datagram or a file: decoding, and
// the cuts that must never split a character nor pass their limit.

#include "support/Support.h"

#include "platform/ansi/Ansi.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = InputBytes(data, size);
    const QString text = ansi::decode(bytes);
    const QByteArray again = ansi::encode(text);
    const int limit = size > 0 ? data[0] : 0;
    if (ansi::leftBytes(bytes, limit).size() > limit)
        std::abort();
    // A cut text goes out as a beginning of the whole text's bytes (a character GBK cannot hold,
    // such as the U+FFFD of a broken sequence, goes as "?" either way).
    const QByteArray cut = ansi::encode(ansi::cut(text, limit));
    if (cut.size() > limit || !again.startsWith(cut))
        std::abort();
    if (ansi::byteLength(text) != again.size())
        std::abort();
    // Text from UTF-16 units as they come (lone surrogates included).
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, size_t(units.size()) * sizeof(QChar));
    if (ansi::byteLength(ansi::cut(units, limit)) > limit)
        std::abort();
    return 0;
}
