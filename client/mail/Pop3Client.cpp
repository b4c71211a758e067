/*
 * Speaks POP3 over a MailLineSession: connect() opens it and stores the deadlines, login()
 * follows, and the message calls come after that. One-line exchanges go through command(), while
 * header() and retrieve() use multiLine(), which starts with command() and then reads on to the
 * closing line. A failure shows as false, an empty optional or -1, with the cause left in the
 * session's last error.
 */
#include "client/mail/Pop3Client.h"

#include "platform/ansi/Ansi.h"

#include <QList>

#include <limits>

namespace {

// Words count from 0 and runs of blanks count as one: in "+OK 3 1200" index 1 is 3 and index 2 is
// 1200. A missing or non-numeric word gives nothing.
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
    options.requireTls = settings.requireTls;
    // Kept here and not in the session's options, because each command picks its own deadline when
    // it starts to wait.
    answerDeadlineMs_ = settings.answerDeadlineMs;
    messageDeadlineMs_ = settings.messageDeadlineMs;
    return session_.open(options);
}

// A default Reply (not ok, empty line) means no answer came; a refusal is not ok too but carries
// the server's line. A deadlineMs of 0 selects the one-line deadline.
Pop3Client::Reply Pop3Client::command(const QByteArray &line, int deadlineMs)
{
    if (!session_.isOpen())
        return {};
    if (!SafeCommandLine(line)) {
        session_.setLastError(QStringLiteral("line break inside a command"));
        return {};
    }
    if (!session_.send(line + "\r\n"))
        return {};
    session_.expectAnswer(deadlineMs > 0 ? deadlineMs : answerDeadlineMs_);
    const std::optional<QByteArray> answer = session_.readLine();
    if (!answer)
        return {};
    Reply reply;
    reply.ok = answer->startsWith("+OK");
    reply.line = *answer;
    // A refusal is only recorded; the session stays open for the next command.
    if (!reply.ok)
        session_.setLastError(QString::fromLatin1(*answer));
    return reply;
}

std::optional<QByteArray> Pop3Client::multiLine(const QByteArray &line, qint64 limit)
{
    // The deadline holds for the whole answer, from the "+OK" line to the closing ".".
    if (!command(line, messageDeadlineMs_).ok)
        return std::nullopt;
    Pop3MultiLine body(limit);
    for (;;) {
        const std::optional<QByteArray> next = session_.readLine();
        if (!next)
            return std::nullopt;
        switch (body.add(*next)) {
        case Pop3MultiLine::State::More:
            continue;
        case Pop3MultiLine::State::Done:
            return body.take();
        case Pop3MultiLine::State::TooLarge:
            // The rest of the answer is still on its way and the next command would read it as its
            // own reply, so the session cannot go on.
            session_.refuse(
                QStringLiteral("the answer to %1 is larger than %2 bytes").arg(QString::fromLatin1(line)).arg(limit));
            return std::nullopt;
        }
    }
}

bool Pop3Client::login(const QString &user, const QString &password)
{
    // PASS is sent only after USER was accepted.
    return command("USER " + ansi::encode(user)).ok && command("PASS " + ansi::encode(password)).ok;
}

std::optional<int> Pop3Client::messageCount()
{
    const Reply reply = command("STAT");
    if (!reply.ok)
        return std::nullopt;
    const std::optional<qint64> count = numberAt(reply.line, 1);
    // The number was read as 64 bits, so it is checked against int before the cast.
    if (!count || *count < 0 || *count > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*count);
}

std::optional<QByteArray> Pop3Client::header(int n, qint64 limit)
{
    return multiLine("TOP " + QByteArray::number(n) + " 0", limit);
}

std::optional<QByteArray> Pop3Client::retrieve(int n, qint64 limit)
{
    return multiLine("RETR " + QByteArray::number(n), limit);
}

qint64 Pop3Client::size(int n)
{
    const Reply reply = command("LIST " + QByteArray::number(n));
    if (!reply.ok)
        return -1;
    // The answer "+OK 2 200" repeats the message number before the size, hence index 2.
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
    // Closes whether or not QUIT was answered.
    session_.close();
}
