// An SMTP server's replies as the outbox reads them: the input is everything the server sends
// after the login (every reply in turn, then its close), read through the sending of messages.

#include "support/FakeNet.h"
#include "support/Support.h"

#include "client/mail/SmtpClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FakeNet &net = FakeNet::install();
    net.setServerBytes(InputBytes(data, size));
    SmtpClient smtp;
    if (!smtp.connect(SmtpAccountSettings(QStringLiteral("smtp.example.com"), 25, QString(), QString(), 1000)))
        return 0;
    const QList<QByteArray> recipients{"a@example.com", "b@example.com"};
    for (int i = 0; i < 3 && smtp.connected(); ++i)
        (void)smtp.send("me@example.com", recipients, "Subject: x\r\n\r\n.line\r\n");
    smtp.disconnect();
    return 0;
}
