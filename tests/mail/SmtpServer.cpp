/*
 * Turns the test's options into arguments for the Python server and answers questions about the
 * conversation by filtering its log. Each query reads the log anew, so it sees what has been
 * written by then.
 */
#include "SmtpServer.h"

#include "platform/ansi/Ansi.h"

bool SmtpServer::start(const QString &user, const QString &password, const Options &options)
{
    // Hex keeps the encoded bytes intact, since ScriptServer passes its arguments on as UTF-8:
    // "ab" travels as "6162".
    QStringList arguments{QStringLiteral("--user"), QString::fromLatin1(ansi::encode(user).toHex()),
                          QStringLiteral("--password"), QString::fromLatin1(ansi::encode(password).toHex())};
    for (const QString &address : options.refuse)
        arguments << QStringLiteral("--refuse") << address;
    if (options.startTls)
        arguments << QStringLiteral("--tls-dir") << server_.folder();
    if (options.dropAfter > 0)
        arguments << QStringLiteral("--drop-after") << QString::number(options.dropAfter);
    return server_.start(QStringLiteral(TAV_SMTP_SERVER_SCRIPT), arguments);
}

std::vector<QJsonObject> SmtpServer::records() const
{
    return server_.records();
}

QStringList SmtpServer::commands(int session) const
{
    QStringList lines;
    // Session 0 takes the lines of every session, 2 only those recorded with session 2.
    for (const QJsonObject &record : records()) {
        if (record.contains(QStringLiteral("line"))
            && (session == 0 || record.value(QStringLiteral("session")).toInt() == session))
            lines << record.value(QStringLiteral("line")).toString();
    }
    return lines;
}

int SmtpServer::sessions() const
{
    int count = 0;
    // The comparison adds 1 for a "connect" event and 0 otherwise.
    for (const QJsonObject &record : records())
        count += record.value(QStringLiteral("event")).toString() == QStringLiteral("connect");
    return count;
}

std::vector<QJsonObject> SmtpServer::messages() const
{
    std::vector<QJsonObject> out;
    for (const QJsonObject &record : records()) {
        if (record.value(QStringLiteral("event")).toString() == QStringLiteral("message"))
            out.push_back(record);
    }
    return out;
}

QString SmtpServer::bodyText(const QJsonObject &message)
{
    // Only one final line end goes: "a\r\n\r\n" becomes "a\n\n" and then "a\n".
    QString body = message.value(QStringLiteral("body")).toString().remove(QLatin1Char('\r'));
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    return body;
}
