/*
 * Checks the decoders for base64, quoted-printable and encoded header words by feeding them short
 * inputs with known results. Three tables of cases each drive one parameterised test, which
 * compares the bytes as hex. Separate tests cover the text overloads, the base64 body marker and
 * the search for a single encoded word. Expected Chinese text is built in the ANSI encoding, and
 * the cases need that to be GBK.
 */
#include "client/mail/MimeDecode.h"
#include "platform/ansi/Ansi.h"

#include <gtest/gtest.h>

namespace {

struct ByteCase {
    const char *name;
    QByteArray input;
    QByteArray expected;
};

// GoogleTest finds this by argument type and prints the case's name on a failure instead of the
// raw object.
void PrintTo(const ByteCase &c, std::ostream *os)
{
    *os << c.name;
}

// Encodes through the platform's ANSI layer: the expected result for 中文 is the bytes d6 d0 ce c4.
QByteArray gbk(const char16_t *text)
{
    return ansi::encode(QString::fromUtf16(text));
}

}  // namespace

class Base64Cases : public ::testing::TestWithParam<ByteCase> {};

TEST_P(Base64Cases, DecodesAsRfc2045Says)
{
    // Hex keeps zero bytes, line breaks and bytes above 127 readable in a failure message.
    EXPECT_EQ(DecodeBase64(GetParam().input).toHex(), GetParam().expected.toHex());
}

// Each character carries 6 bits. "Zm9" has 18, enough for two bytes, "Zm" has 12, enough for one,
// and the fifth character of "Zm9vY" has only 6, too few for a byte.
INSTANTIATE_TEST_SUITE_P(MimeDecode, Base64Cases,
                         ::testing::Values(ByteCase{"no padding", "Zm9vYmFy", "foobar"},
                                           ByteCase{"one padding", "Zm9vYmE=", "fooba"},
                                           ByteCase{"two padding", "Zm9vYg==", "foob"}, ByteCase{"empty", "", ""},
                                           ByteCase{"line break in the middle", "Zm9v\r\nYmFy", "foobar"},
                                           ByteCase{"characters outside the alphabet are skipped", "Zm9v*Ym!Fy", "foobar"},
                                           ByteCase{"decoding ends at the first padding", "Zg==Zm9v", "f"},
                                           ByteCase{"final group of three without padding", "Zm9", "fo"},
                                           ByteCase{"final group of two without padding", "Zm", "f"},
                                           ByteCase{"a lone final character gives nothing", "Zm9vY", "foo"},
                                           ByteCase{"GBK bytes", "1tDOxA==", QByteArray::fromHex("d6d0cec4")}));

class QuotedPrintableCases : public ::testing::TestWithParam<ByteCase> {};

TEST_P(QuotedPrintableCases, DecodesAsRfc2047Says)
{
    EXPECT_EQ(DecodeQuotedPrintable(GetParam().input).toHex(), GetParam().expected.toHex());
}

// In "=4G=" the first = is copied, because G is not a hex digit, and the last one is dropped,
// because nothing follows it. In "abc=4" only the = goes and the 4 stays.
INSTANTIATE_TEST_SUITE_P(MimeDecode, QuotedPrintableCases,
                         ::testing::Values(ByteCase{"underscore is a blank, =41 is A", "a_b=41", "a bA"},
                                           ByteCase{"bytes above 127", "=D6=D0", QByteArray::fromHex("d6d0")},
                                           ByteCase{"lower-case digits", "=d6=d0", QByteArray::fromHex("d6d0")},
                                           ByteCase{"= without two hex digits is copied", "=4G=", "=4G"},
                                           ByteCase{"= at the very end is dropped", "abc=", "abc"},
                                           ByteCase{"= with one character after it at the end", "abc=4", "abc4"},
                                           ByteCase{"plain text", "plain text", "plain text"}));

class HeaderWordCases : public ::testing::TestWithParam<ByteCase> {};

TEST_P(HeaderWordCases, DecodesEncodedWordsOnly)
{
    EXPECT_EQ(DecodeHeaderWords(GetParam().input).toHex(), GetParam().expected.toHex());
}

// In the folded case the first word ends with byte BA and the second holds C3, the two halves of
// 好, so the words have to be joined as bytes. The broken start "=?a b " is kept as text, and the
// search goes on behind it.
INSTANTIATE_TEST_SUITE_P(
    MimeDecode, HeaderWordCases,
    ::testing::Values(ByteCase{"no encoded word", "Hello =? world", "Hello =? world"},
                      ByteCase{"one base64 word", "=?gbk?B?1tDOxA==?=", gbk(u"中文")},
                      ByteCase{"two adjacent words lose the blank between them",
                               "=?gbk?B?1tDOxA==?= =?GB2312?b?suLK1A==?=", gbk(u"中文测试")},
                      ByteCase{"a folded line between words is dropped too",
                               "=?gbk?Q?=C4=E3=BA?=\r\n\t=?gbk?B?ww==?=", gbk(u"你好")},
                      ByteCase{"text in front stays", "Re: =?gbk?Q?=D6=D0=CE=C4?=", "Re: " + gbk(u"中文")},
                      ByteCase{"blanks next to plain text stay", "a =?x?q?b?= c =?x?Q?d_e?= f", "a b c d e f"},
                      ByteCase{"the charset name is skipped", "=?utf-8?B?5Lit?=", QByteArray::fromHex("e4b8ad")},
                      ByteCase{"any letter but Q means base64", "=?gbk?X?1tDOxA==?=", gbk(u"中文")},
                      ByteCase{"no closing ?= leaves the text", "Subject =?gbk?B?1tDOxA==", "Subject =?gbk?B?1tDOxA=="},
                      ByteCase{"no ? after the charset leaves the text", "=?gbk", "=?gbk"},
                      ByteCase{"a broken start before a whole word", "=?a b =?gbk?Q?=41?=", "=?a b A"},
                      ByteCase{"encoded line breaks come through", "=?gbk?Q?a=0D=0Ab?=", "a\r\nb"}));

TEST(MimeDecode, HeaderWordsInTextReadTheBytesAsAnsi)
{
    // The text overload has to join the decoded bytes of adjacent words before it reads them as
    // characters.
    EXPECT_EQ(DecodeHeaderWords(QStringLiteral("Re: =?gbk?B?1tDOxA==?= =?gbk?B?suLK1A==?= (2)")),
              QStringLiteral("Re: 中文测试 (2)"));
    // A character whose two bytes a sender split over two words comes back whole.
    EXPECT_EQ(DecodeHeaderWords(QStringLiteral("张三 =?gbk?B?xOO6?= =?gbk?B?ww==?=")), QStringLiteral("张三 你好"));
    EXPECT_EQ(DecodeHeaderWords(QStringLiteral("纯文本")), QStringLiteral("纯文本"));
}

TEST(MimeDecode, Base64BodyNeedsTheExactHeader)
{
    // The base64 text is broken in the middle, and the decoder must pass over that break. The
    // result holds the decoded body alone, without the two header lines.
    const QByteArray base64Body = "Content-Type: text/plain; charset=gbk\r\n"
                                  "Content-Transfer-Encoding: base64\r\n\r\n"
                                  "xOO6w6Os\r\nysC95yENCg==\r\n\r\n";
    EXPECT_EQ(DecodeBase64Body(base64Body), gbk(u"你好，世界!\r\n"));
    EXPECT_EQ(DecodeBase64Body(QString::fromLatin1(base64Body)), QStringLiteral("你好，世界!\r\n"));
    // The header in other letters, or with two blanks, is not the marker.
    for (const QByteArray &other :
         {QByteArray("content-transfer-encoding: base64\r\n\r\naGk="),
          QByteArray("Content-Transfer-Encoding:  base64\r\n\r\naGk="), QByteArray("just a body")}) {
        // Without the marker the input comes back unchanged.
        EXPECT_EQ(DecodeBase64Body(other), other);
        EXPECT_EQ(DecodeBase64Body(QString::fromLatin1(other)), QString::fromLatin1(other));
    }
}

TEST(MimeDecode, FindsWholeEncodedWordsOnly)
{
    // The first "=?" at position 2 never becomes a whole word, so the match starts at 8 and ends
    // at 21, one past its last character.
    const QByteArray text = "x =?bad =?gbk?Q?=41?= y";
    const std::optional<EncodedWord> word = FindEncodedWord(text, 0);
    // Stops the test here if nothing was found, since the lines below dereference the result.
    ASSERT_TRUE(word.has_value());
    EXPECT_EQ(text.mid(word->begin, word->end - word->begin), QByteArray("=?gbk?Q?=41?="));
    EXPECT_EQ(word->charset, QByteArray("gbk"));
    EXPECT_EQ(word->encoding, 'Q');
    EXPECT_EQ(word->encodedText, QByteArray("=41"));
    // The end of one word can serve as the start of the next search.
    EXPECT_FALSE(FindEncodedWord(text, word->end).has_value());
}
