#include "platform/net/ReceivedFile.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace net {
namespace {

qint64 tickCount()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

QString ReceivedFileName(const QString &name)
{
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString last = name.mid(cut + 1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        return {};
    for (const QChar c : last) {
        if (c.category() == QChar::Other_Control)
            return {};
    }
    return last;
}

QString CreateReceivedFile(const QString &folder, const QString &name, QFile &file)
{
    if (name.isEmpty() || ReceivedFileName(name) != name)
        return {};
    // Every step is relative to the folder itself, and the file may not be a link.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return {};
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    constexpr mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
    QString saved = name;
    int fd = ::openat(dir, QFile::encodeName(saved).constData(), flags, mode);
    if (fd < 0 && errno == EEXIST) {
        saved = QString::number(tickCount()) + QLatin1Char('-') + name;
        fd = ::openat(dir, QFile::encodeName(saved).constData(), flags, mode);
    }
    ::close(dir);
    if (fd < 0)
        return {};
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + saved;
}

}  // namespace net
