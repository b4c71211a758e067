#include "client/mail/Pop3Client.h"

#include "platform/ansi/Ansi.h"

#include <QList>

#include <limits>

namespace {

std::optional<qint64> numberAt(const QByteArray &line, int index)
{
    const QList<QByteArray> words = line.simplified().split(' ');
    if (index >= words.size())
        return std::nullopt;
    bool ok = false;
    const qint64 value = words[index].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

}  // namespace

Pop3Client::Pop3Client() = default;

Pop3Client::~Pop3Client() = default;

bool Pop3Client::connected() const
{
    return session_.isOpen();
}

QString Pop3Client::lastError() const
{
    return session_.lastError();
}

bool Pop3Client::connect(const Settings &settings)
{
    MailLineSession::Options options;
    options.scheme = "pop3";
    options.host = settings.host;
    options.port = settings.port;
    options.connectTimeoutMs = settings.connectTimeoutMs;
    options.readTimeoutMs = settings.readTimeoutMs;
    return session_.open(options);
}

Pop3Client::Reply Pop3Client::command(const QByteArray &line)
{
    if (!session_.isOpen())
        return {};
    if (!SafeCommandLine(line)) {
        session_.setLastError(QStringLiteral("line break inside a command"));
        return {};
    }
    if (!session_.send(line + "\r\n"))
        return {};
    const std::optional<QByteArray> answer = session_.readLine();
    if (!answer)
        return {};
    Reply reply;
    reply.ok = answer->startsWith("+OK");
    reply.line = *answer;
    if (!reply.ok)
        session_.setLastError(QString::fromLatin1(*answer));
    return reply;
}

std::optional<QByteArray> Pop3Client::multiLine(const QByteArray &line)
{
    if (!command(line).ok)
        return std::nullopt;
    // The answer ends with a line holding one "."; a line that begins with "." has had another
    // put in front of it (RFC 1939, 3).
    QByteArray body;
    for (;;) {
        std::optional<QByteArray> next = session_.readLine();
        if (!next)
            return std::nullopt;
        if (*next == ".")
            return body;
        if (next->startsWith('.'))
            next->remove(0, 1);
        body += *next;
        body += "\r\n";
    }
}

bool Pop3Client::login(const QString &user, const QString &password)
{
    return command("USER " + ansi::encode(user)).ok && command("PASS " + ansi::encode(password)).ok;
}

std::optional<int> Pop3Client::messageCount()
{
    const Reply reply = command("STAT");
    if (!reply.ok)
        return std::nullopt;
    const std::optional<qint64> count = numberAt(reply.line, 1);
    if (!count || *count < 0 || *count > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*count);
}

std::optional<QByteArray> Pop3Client::header(int n)
{
    return multiLine("TOP " + QByteArray::number(n) + " 0");
}

std::optional<QByteArray> Pop3Client::retrieve(int n)
{
    return multiLine("RETR " + QByteArray::number(n));
}

qint64 Pop3Client::size(int n)
{
    const Reply reply = command("LIST " + QByteArray::number(n));
    if (!reply.ok)
        return -1;
    return numberAt(reply.line, 2).value_or(-1);
}

bool Pop3Client::remove(int n)
{
    return command("DELE " + QByteArray::number(n)).ok;
}

void Pop3Client::disconnect()
{
    if (session_.isOpen())
        command("QUIT");
    session_.close();
}
