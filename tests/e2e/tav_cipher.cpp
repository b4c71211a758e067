// Test helper: prints the login-password cipher of a text exactly as velbo stores it, so that the
// end-to-end tests can write app/Config.ini without a DES of their own.
//
//   tav_cipher TEXT            the raw EncryptString bytes of TEXT under ConfigCipherKey()
//   tav_cipher --stored TEXT   the value velbo itself writes (raw, or "hex:..." when a line
//                              cannot carry the raw bytes)
//
// TEXT is UTF-8 (as Python passes it) and is enciphered in the ANSI code page, like a typed
// password. The bytes go to standard output with no line end.

#include "client/core/Cipher.h"
#include "client/core/Config.h"
#include "platform/ansi/Ansi.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const bool stored = argc == 3 && std::strcmp(argv[1], "--stored") == 0;
    if (argc != 2 && !stored) {
        std::fputs("usage: tav_cipher [--stored] TEXT\n", stderr);
        return 2;
    }
    const QString text = QString::fromUtf8(argv[argc - 1]);
    QByteArray out;
    try {
        out = stored ? StoredPasswordValue(text) : EncryptString(ansi::encode(text), ConfigCipherKey());
    } catch (const CipherError &e) {
        std::fprintf(stderr, "tav_cipher: %s\n", e.what());
        return 1;
    }
    if (std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout) != static_cast<size_t>(out.size()))
        return 1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
