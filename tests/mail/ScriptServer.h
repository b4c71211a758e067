#pragma once
// A mail server of the tests written in Python: the script runs on 127.0.0.1, prints the port
// the system gave it as its first line and writes one JSON object per line into a log file in
// a folder of its own. Stopped by the destructor, and killed with the test process.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>
#include <vector>

class ScriptServer {
public:
    ScriptServer() = default;
    ~ScriptServer();
    ScriptServer(const ScriptServer &) = delete;
    ScriptServer &operator=(const ScriptServer &) = delete;

    // Runs the script with the arguments and "--log" and the log file's path.
    bool start(const QString &script, const QStringList &arguments);
    void stop();

    int port() const { return port_; }
    QString error() const { return error_; }
    // The server's own folder (its log, and what else it keeps).
    QString folder() const { return dir_.path(); }
    QString filePath(const QString &name) const { return dir_.filePath(name); }
    // The objects of the log, in order.
    std::vector<QJsonObject> records() const;

private:
    QTemporaryDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
    QString error_;
};
