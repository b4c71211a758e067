// The mail's own decoders of header words and bodies, in both forms, and the header helpers.

#include "support/Support.h"

#include "client/mail/MailCompose.h"
#include "client/mail/MailMessage.h"
#include "client/mail/MimeDecode.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = InputBytes(data, size);
    (void)DecodeBase64(bytes);
    (void)DecodeQuotedPrintable(bytes);
    (void)DecodeHeaderWords(bytes);
    (void)DecodeBase64Body(bytes);
    const QString text = QString::fromUtf8(bytes);
    (void)DecodeHeaderWords(text);
    (void)DecodeBase64Body(text);
    // Each search starts where the last word ended. Requiring end to lie beyond begin, and begin
    // not before from, proves that every round moves forward, so the loop must finish.
    for (qsizetype from = 0; const std::optional<EncodedWord> word = FindEncodedWord(bytes, from);) {
        if (word->begin < from || word->end <= word->begin || word->end > bytes.size())
            std::abort();
        (void)IsGbCharset(word->charset);
        from = word->end;
    }
    (void)RewriteEncodedWordsForParser(bytes);
    // A CR or LF left in a header value would end the line and let the rest pass as another
    // header.
    const QString safe = HeaderSafeText(text);
    if (safe.contains(QLatin1Char('\r')) || safe.contains(QLatin1Char('\n')))
        std::abort();
    (void)WireLines(text);
    return 0;
}
