// A POP3 server's answers as the mail receive reads them: the input is everything the server
// sends after its greeting (every answer in turn, then its close), read through one session of
// the receive's commands.

#include "support/FakeNet.h"
#include "support/Support.h"

#include "client/mail/Pop3Client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FakeNet &net = FakeNet::install();
    net.setServerBytes(InputBytes(data, size));
    Pop3Client pop3;
    Pop3Client::Settings settings;
    settings.host = QStringLiteral("pop.example.com");
    settings.readTimeoutMs = 1000;
    if (!pop3.connect(settings))
        return 0;
    pop3.login(QStringLiteral("user"), QStringLiteral("password"));
    const std::optional<int> count = pop3.messageCount();
    for (int n = 1; n <= std::min(count.value_or(1), 3); ++n) {
        (void)pop3.size(n);
        (void)pop3.header(n);
        (void)pop3.retrieve(n);
        (void)pop3.remove(n);
    }
    pop3.disconnect();
    return 0;
}
