/*
 * Runs a Python script as a child process and learns its port through a pipe on the child's
 * standard output. start() returns true only once a valid port has arrived, so clients can connect
 * from then on. records() reads the log file whose path was handed to the script.
 */
#include "ScriptServer.h"

#include <QFile>
#include <QJsonDocument>

#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

ScriptServer::~ScriptServer()
{
    stop();
}

bool ScriptServer::start(const QString &script, const QStringList &arguments)
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    std::vector<QByteArray> bytes;
    bytes.push_back("/usr/bin/python3");
    for (const QString &argument :
         QStringList{script} + arguments + QStringList{QStringLiteral("--log"), filePath(QStringLiteral("server.log"))})
        bytes.push_back(argument.toUtf8());
    // argv only points into bytes, which must therefore stay alive and unchanged until the exec.
    // execv() finds the end by the null pointer.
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
    // The parent's write end is closed by now, so a script that exits early gives end of file and
    // the loop does not wait out its twenty seconds.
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
    // "40123" gives 40123; an empty or non-numeric line gives 0 and counts as failure.
    port_ = line.trimmed().toInt();
    if (port_ <= 0) {
        error_ = QStringLiteral("the server did not start: ") + QString::fromUtf8(line);
        stop();
        return false;
    }
    return true;
}

void ScriptServer::stop()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::vector<QJsonObject> ScriptServer::records() const
{
    std::vector<QJsonObject> out;
    QFile file(filePath(QStringLiteral("server.log")));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            out.push_back(QJsonDocument::fromJson(line).object());
    }
    return out;
}
