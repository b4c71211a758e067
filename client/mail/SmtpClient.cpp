/*
 * Sends mail over a MailLineSession that connect() opens and logs in. send() checks the addresses,
 * then takes the message through the SMTP dialogue, one command() and reply at a time, and stops
 * at the first unexpected code. After such a stop the session can be used again, since the next
 * send() begins with RSET. Code 0 stands for an exchange without a valid reply, its text saying
 * why.
 */
#include "client/mail/SmtpClient.h"

#include "platform/ansi/Ansi.h"

// Blanks, control characters and angle brackets would break the "<address>" form of the commands.
// Bytes from 0x80 up pass, which is why the comparison is made unsigned.
bool EnvelopeAddressValid(const QByteArray &address)
{
    if (address.isEmpty() || address.size() > 320)
        return false;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '<' || c == '>')
            return false;
    }
    return true;
}

SmtpClient::Settings SmtpAccountSettings(const QString &host, int port, const QString &user, const QString &password,
                                         int connectTimeoutMs, bool requireTls)
{
    SmtpClient::Settings settings;
    settings.host = host;
    settings.port = port;
    settings.connectTimeoutMs = connectTimeoutMs;
    settings.readTimeoutMs = 5000;
    settings.user = user;
    settings.password = password;
    settings.requireTls = requireTls;
    return settings;
}

bool SmtpClient::connect(const Settings &settings)
{
    MailLineSession::Options options;
    options.scheme = "smtp";
    options.host = settings.host;
    options.port = settings.port;
    options.connectTimeoutMs = settings.connectTimeoutMs;
    options.readTimeoutMs = settings.readTimeoutMs;
    options.user = ansi::encode(settings.user);
    options.password = ansi::encode(settings.password);
    // Limits libcurl to the LOGIN mechanism, whatever else the server offers.
    options.loginOptions = "AUTH=LOGIN";
    options.requireTls = settings.requireTls;
    answerDeadlineMs_ = settings.answerDeadlineMs;
    return session_.open(options);
}

bool SmtpClient::connected()
{
    return session_.alive();
}

// The deadline is set once, before the loop, so it covers the reply's lines together. Code 0 with
// an empty text means that the reason is in the session's last error; a malformed reply brings its
// own text.
SmtpClient::Reply SmtpClient::readReply()
{
    // A reply of several lines has "-" after the code on every line but the last.
    session_.expectAnswer(answerDeadlineMs_);
    SmtpReply reply;
    for (;;) {
        const std::optional<QByteArray> line = session_.readLine();
        if (!line)
            return {};
        switch (reply.add(*line)) {
        case SmtpReply::State::More:
            continue;
        case SmtpReply::State::Done:
            return {reply.code(), QString::fromLatin1(reply.text())};
        case SmtpReply::State::Bad:
            return {0, QStringLiteral("bad answer: ") + QString::fromLatin1(reply.text())};
        case SmtpReply::State::TooLong:
            session_.refuse(QStringLiteral("the server's reply is longer than %1 KiB").arg(SmtpReplyLimit / 1024));
            return {};
        }
    }
}

SmtpClient::Reply SmtpClient::command(const QByteArray &line)
{
    if (!session_.isOpen())
        return {0, session_.lastError()};
    if (!SafeCommandLine(line))
        return {0, QStringLiteral("line break inside a command")};
    if (!session_.send(line + "\r\n"))
        return {0, session_.lastError()};
    Reply reply = readReply();
    // Fills in the session's error where readReply() left the text empty, so that callers can pass
    // the text on as the reason.
    if (reply.code == 0 && reply.text.isEmpty())
        reply.text = session_.lastError();
    return reply;
}

// Addresses are checked before the first command, so a bad one leaves the server untouched. An
// empty mailFrom is allowed and goes out as "MAIL FROM:<>", the null sender.
SmtpClient::Sent SmtpClient::send(const QByteArray &mailFrom, const QList<QByteArray> &recipients,
                                  const QByteArray &message)
{
    if (recipients.isEmpty())
        return {false, QStringLiteral("no recipient")};
    for (const QByteArray &address : recipients) {
        if (!EnvelopeAddressValid(address))
            return {false, QStringLiteral("invalid address: ") + ansi::decode(address)};
    }
    if (!mailFrom.isEmpty() && !EnvelopeAddressValid(mailFrom))
        return {false, QStringLiteral("invalid sender: ") + ansi::decode(mailFrom)};

    auto refused = [](const Reply &reply) { return Sent{false, reply.text}; };
    // Clears what an earlier message left behind, such as a MAIL FROM whose recipient was refused,
    // and shows whether the connection still lives.
    Reply reply = command("RSET");
    // The one place that reports connectionLost, as nothing of the message has gone yet. A session
    // ended for a broken rule is excluded, so it does not count as worth a reconnect.
    if (reply.code == 0 && !session_.isOpen())
        return {false, reply.text, !session_.ruleBroken()};
    if (reply.code != 250)
        return refused(reply);
    reply = command("MAIL FROM:<" + mailFrom + ">");
    if (reply.code != 250)
        return refused(reply);
    for (const QByteArray &address : recipients) {
        reply = command("RCPT TO:<" + address + ">");
        // 251 also accepts the recipient: the server will forward the mail.
        if (reply.code != 250 && reply.code != 251)
            return refused(reply);
    }
    reply = command("DATA");
    if (reply.code != 354)
        return refused(reply);

    // Every line that begins with "." gets a second one (RFC 5321, 4.5.2).
    QByteArray data;
    data.reserve(message.size() + message.size() / 64 + 8);
    // True at the start so that a dot opening the message is doubled too: ".a" goes out as "..a",
    // while "a.b" stays as it is.
    bool lineStart = true;
    for (const char c : message) {
        if (lineStart && c == '.')
            data += '.';
        data += c;
        lineStart = c == '\n';
    }
    // The closing "." must stand on a line of its own, so a text without a final line end gets one
    // first.
    if (!data.endsWith("\r\n"))
        data += "\r\n";
    data += ".\r\n";
    // From here on a failure is not reported as connectionLost: the server may already have taken
    // the text, and a repeat could deliver it twice.
    if (!session_.send(data))
        return {false, session_.lastError()};
    reply = readReply();
    if (reply.code != 250)
        return {false, reply.code == 0 && reply.text.isEmpty() ? session_.lastError() : reply.text};
    return {true, {}};
}

void SmtpClient::disconnect()
{
    // The reply to QUIT is ignored, as the session is closed either way.
    if (session_.isOpen())
        command("QUIT");
    session_.close();
}
