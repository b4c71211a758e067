#pragma once
// The login-password cipher: DES (FIPS 46-3) in electronic-codebook mode behind a small text
// wrapper that pads with zero bytes to whole 8-byte blocks and strips them again.

#include <QByteArray>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace des {

using Block = std::array<std::uint8_t, 8>;
using KeySchedule = std::array<std::uint64_t, 16>;  // 48-bit round keys

// The 16 round keys of an 8-byte key (parity bits ignored).
KeySchedule makeSchedule(const Block &key);

enum class Direction { Encipher, Decipher };

// Enciphers or deciphers one block in place.
void DesBlock(Direction direction, const KeySchedule &schedule, Block &block);

}  // namespace des

// Raised by EncryptString for a plain text that ends in a zero byte.
class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The key is the first 8 bytes of Key, padded with zero bytes.
QByteArray EncryptString(const QByteArray &data, const QByteArray &key);
QByteArray DecryptString(const QByteArray &data, const QByteArray &key);
