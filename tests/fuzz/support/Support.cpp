/*
 * Gives the targets one scratch folder for the whole process, and turns an input into what a
 * socket reader meets: the bytes, then end of stream.
 */
#include "support/Support.h"

#include <QDir>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <unistd.h>

QString ScratchFolder()
{
    // Never deleted, so the folder is still there while static objects are destroyed at exit.
    static QTemporaryDir *dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return new QTemporaryDir(base + QStringLiteral("/tav-fuzz-XXXXXX"));
    }();
    return dir->path();
}

int PeerSends(const uint8_t *data, size_t size, int *far)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return -1;
    // An input of libFuzzer's -max_len fits the pair's buffer whole.
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::send(fds[1], data + done, size - done, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::shutdown(fds[1], SHUT_WR);
    *far = fds[1];
    return fds[0];
}
