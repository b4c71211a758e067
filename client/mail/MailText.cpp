/*
 * Prepares mail text for the steps around it: encoded header words for a MIME parser, header
 * values as single lines and body text with uniform line ends. The functions keep no state and
 * return new strings, so they can be called in any order.
 */
#include "client/mail/MailCompose.h"
#include "client/mail/MailMessage.h"
#include "client/mail/MimeDecode.h"

// The mail texts that need no MIME library; the transfer module carries a copy of them too.

bool IsGbCharset(const QByteArray &charset)
{
    static const QByteArray names[] = {"gb2312",   "gbk",         "gb18030", "x-gbk",    "cp936",
                                       "ms936",    "windows-936", "euc-cn",  "x-euc-cn", "csgb2312",
                                       "x-gb2312", "gb_2312-80",  "chinese"};
    const QByteArray lower = charset.trimmed().toLower();
    for (const QByteArray &name : names) {
        if (lower == name)
            return true;
    }
    return false;
}

// Every encoded word comes out in Q form, and a GB charset is renamed to GB18030, which covers
// GB2312 and GBK, so the bytes need no conversion. "=?gb2312?B?1tA=?=" becomes
// "=?GB18030?Q?=D6=D0?=".
QByteArray RewriteEncodedWordsForParser(const QByteArray &headerValue)
{
    QByteArray out;
    qsizetype plainStart = 0;
    // The text between two words, blanks included, is copied unchanged; plainStart marks the end
    // of the last word handled.
    while (const std::optional<EncodedWord> word = FindEncodedWord(headerValue, plainStart)) {
        out += headerValue.mid(plainStart, word->begin - plainStart);
        const QByteArray charset = IsGbCharset(word->charset) ? QByteArrayLiteral("GB18030") : word->charset;
        if (word->encoding == 'Q' || word->encoding == 'q') {
            out += "=?" + charset + "?Q?" + word->encodedText + "?=";
        } else {
            // Only letters and digits stay as they are; every other byte is written as "=XX".
            QByteArray encoded;
            for (const char c : DecodeBase64(word->encodedText)) {
                // A plain char may be signed, and a byte from 0x80 up would then be negative and
                // give wrong hex digits.
                const auto byte = static_cast<unsigned char>(c);
                if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'))
                    encoded += c;
                else
                    encoded += '=' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
            }
            out += "=?" + charset + "?Q?" + encoded + "?=";
        }
        plainStart = word->end;
    }
    out += headerValue.mid(plainStart);
    return out;
}

// Without CR and LF the value cannot end its header line and start another one.
QString HeaderSafeText(const QString &text)
{
    QString clean = text;
    clean.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QChar(u'\0'));
    return clean;
}

// CR, LF and CR LF each count as one line end, so "a\rb\nc\r\nd" gives four lines, while LF
// followed by CR gives two line ends.
QString WireLines(const QString &text)
{
    QString out;
    // The extra 1/32 is only room for added CRs; a text with more line ends makes the string grow.
    out.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\r\n");
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}
