/*
 * Checks the DES block cipher against known key, plaintext and ciphertext triples, then the
 * byte-string wrapper built on it. EncryptString and DecryptString are run as a pair to pin down
 * output lengths, round trips, how keys of other lengths are fitted to 8 bytes, and the input that
 * is refused. The tests share no state.
 */
#include "client/core/Cipher.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

}  // namespace

TEST(Des, PublishedVectors)
{
    struct Vector {
        const char *key, *plain, *cipher;
    };
    const Vector vectors[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},  // "Now is t"
        {"0101010101010101", "95F8A5E5DD31D900", "8000000000000000"},  // variable-plaintext known answer
        {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},  // variable-key known answer
    };
    auto block = [](const char *digits) {
        des::Block b{};
        const QByteArray bytes = QByteArray::fromHex(digits);
        std::copy(bytes.begin(), bytes.end(), b.begin());
        return b;
    };
    for (const Vector &v : vectors) {
        const auto schedule = des::makeSchedule(block(v.key));
        des::Block b = block(v.plain);
        // DesBlock works in place, so b carries the ciphertext into the second call; one schedule
        // serves both directions.
        des::DesBlock(des::Direction::Encipher, schedule, b);
        EXPECT_EQ(b, block(v.cipher)) << v.key;
        des::DesBlock(des::Direction::Decipher, schedule, b);
        EXPECT_EQ(b, block(v.plain)) << v.key;
        // The wrapper enciphers each block with the same standard cipher.
        if (hex(v.plain).back() != '\0') {
            // EncryptString refuses input ending in a zero byte, so the fourth and fifth vectors,
            // whose plaintext ends in 00, skip this check.
            EXPECT_EQ(EncryptString(hex(v.plain), hex(v.key)).toHex().toUpper(), QByteArray(v.cipher)) << v.key;
        }
    }
}

TEST(DesWrapper, PaddingAndLengths)
{
    const QByteArray key("prexu");
    EXPECT_EQ(EncryptString(QByteArray(), key), QByteArray());
    EXPECT_EQ(DecryptString(QByteArray(), key), QByteArray());
    EXPECT_EQ(EncryptString("12345678", key).size(), 8);
    // 9 bytes need a second block, hence 16, while 8 fill one exactly and gain no padding block.
    EXPECT_EQ(EncryptString("123456789", key).size(), 16);
    // A tail shorter than a block is ignored.
    EXPECT_EQ(DecryptString(EncryptString("abc", key) + "xyz", key), QByteArray("abc"));
}

TEST(DesWrapper, RoundTripsAndKeyRules)
{
    for (const char *text : {"a", "secret", "12345678", "长一点的密码 with blanks ", "\x01\x00x"}) {
        const QByteArray plain = QByteArray(text, static_cast<qsizetype>(strlen(text)));
        for (const char *key : {"prexu", "", "a much longer key"})
            EXPECT_EQ(DecryptString(EncryptString(plain, key), key), plain) << text << " / " << key;
    }
    const QByteArray plain("password");
    // Only the first 8 bytes count, zero padding is implied, and parity bits are ignored.
    EXPECT_EQ(EncryptString(plain, "abcdefgh"), EncryptString(plain, "abcdefghXYZ"));
    EXPECT_EQ(EncryptString(plain, "prexu"), EncryptString(plain, QByteArray("prexu\0\0\0", 8)));
    // p to q is 0x70 to 0x71 and e to d is 0x65 to 0x64: up or down, just the parity bit flips.
    EXPECT_EQ(EncryptString(plain, "prexu"), EncryptString(plain, "qsdyt"));  // each byte +1: only bit 0 differs
    // u to v is 0x75 to 0x76, which also changes bit 1, a bit the cipher does use.
    EXPECT_NE(EncryptString(plain, "prexu"), EncryptString(plain, "prexv"));
}

TEST(DesWrapper, RefusesTrailingZeroByte)
{
    try {
        EncryptString(QByteArray("ab\0", 3), "prexu");
        FAIL() << "no error";
    } catch (const CipherError &e) {
        EXPECT_STREQ(e.what(), "Error: the last char is NULL char.");
    }
}
