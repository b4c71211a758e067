// A received message as GMime reads it for the mail (the transfer module's reader), and the
// address lists of its header.

#include "support/Support.h"

#include "client/net/Mime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw = InputBytes(data, size);
    const ParsedMail mail = mime::read(raw);
    (void)mime::parseAddressList(mail.to + QStringLiteral(", ") + mail.cc);
    (void)mime::parseAddressList(QString::fromUtf8(raw));
    return 0;
}
