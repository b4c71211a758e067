#include "platform/net/ReceivedFile.h"

#include <algorithm>
#include <cstdio>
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

namespace {

QString joined(const QString &folder, const QString &name)
{
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + name;
}

}  // namespace

bool OpenPartialFile(const QString &folder, const QString &name, QFile &file)
{
    if (name.isEmpty() || ReceivedFileName(name) != name)
        return false;
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const int fd = ::openat(dir, QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                            S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    ::close(dir);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

QString FinishPartialFile(const QString &folder, const QString &partName, const QString &name)
{
    if (name.isEmpty() || ReceivedFileName(name) != name || ReceivedFileName(partName) != partName)
        return {};
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return {};
    const QByteArray from = QFile::encodeName(partName);
    QString saved = name;
    int rc = ::renameat2(dir, from.constData(), dir, QFile::encodeName(saved).constData(), RENAME_NOREPLACE);
    if (rc != 0 && errno == EEXIST) {
        saved = QString::number(tickCount()) + QLatin1Char('-') + name;
        rc = ::renameat2(dir, from.constData(), dir, QFile::encodeName(saved).constData(), RENAME_NOREPLACE);
    }
    ::close(dir);
    return rc == 0 ? joined(folder, saved) : QString();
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
