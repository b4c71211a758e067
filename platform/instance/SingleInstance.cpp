#include "platform/instance/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QPointer>

SingleInstance::SingleInstance(QString title, QObject *parent) : QObject(parent), title_(std::move(title))
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                const QByteArray line = socket->readAll().trimmed();
                socket->write("ok\n");
                socket->flush();
                socket->disconnectFromServer();
                emit wakeRequested(line);
            });
        }
    });
}

QString SingleInstance::socketPath(const QString &title)
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::tempPath();
    return QDir(dir).filePath(title);
}

bool SingleInstance::wakeRunningCopy(const QString &title, const QByteArray &message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(title));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(message + '\n');
    socket.flush();
    // A copy that is alive answers; one that is hung still counts as running.
    socket.waitForReadyRead(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    const QString path = socketPath(title_);
    if (server_.listen(path))
        return true;
    // A socket left behind by a copy that died: nobody answers there, so take it over.
    QLocalServer::removeServer(path);
    return server_.listen(path);
}
