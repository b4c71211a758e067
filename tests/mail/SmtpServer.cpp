#include "SmtpServer.h"

#include "platform/ansi/Ansi.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

SmtpServer::~SmtpServer()
{
    stop();
}

bool SmtpServer::start(const QString &user, const QString &password, const Options &options)
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    QStringList arguments{QStringLiteral(TAV_SMTP_SERVER_SCRIPT),
                          QStringLiteral("--user"), QString::fromLatin1(ansi::encode(user).toHex()),
                          QStringLiteral("--password"), QString::fromLatin1(ansi::encode(password).toHex()),
                          QStringLiteral("--log"), dir_.filePath(QStringLiteral("smtp.log"))};
    for (const QString &address : options.refuse)
        arguments << QStringLiteral("--refuse") << address;
    if (options.startTls)
        arguments << QStringLiteral("--tls-dir") << dir_.path();
    if (options.dropAfter > 0)
        arguments << QStringLiteral("--drop-after") << QString::number(options.dropAfter);

    std::vector<QByteArray> bytes;
    bytes.push_back("/usr/bin/python3");
    for (const QString &argument : arguments)
        bytes.push_back(argument.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) {
        error_ = QStringLiteral("no pipe");
        return false;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        // The server goes down with the test, even when the test is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    QByteArray line;
    pollfd entry{out[0], POLLIN, 0};
    while (!line.contains('\n') && ::poll(&entry, 1, 20000) > 0) {
        char chunk[64];
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        line.append(chunk, n);
    }
    ::close(out[0]);
    port_ = line.trimmed().toInt();
    if (port_ <= 0) {
        error_ = QStringLiteral("the SMTP server did not start: ") + QString::fromUtf8(line);
        stop();
        return false;
    }
    return true;
}

void SmtpServer::stop()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::vector<QJsonObject> SmtpServer::records() const
{
    std::vector<QJsonObject> out;
    QFile file(dir_.filePath(QStringLiteral("smtp.log")));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            out.push_back(QJsonDocument::fromJson(line).object());
    }
    return out;
}

QStringList SmtpServer::commands(int session) const
{
    QStringList lines;
    for (const QJsonObject &record : records()) {
        if (record.contains(QStringLiteral("line")) && (session == 0 || record.value(QStringLiteral("session")).toInt() == session))
            lines << record.value(QStringLiteral("line")).toString();
    }
    return lines;
}

int SmtpServer::sessions() const
{
    int count = 0;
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
    QString body = message.value(QStringLiteral("body")).toString().remove(QLatin1Char('\r'));
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    return body;
}
