/*
 * Writes the content to a temporary file beside the target, syncs it and renames it over the
 * target. `failure` keeps the first error number: once it is set, only the close and the removal
 * of the temporary file still run.
 */
#include "platform/ini/AtomicFile.h"

#include "platform/locale/SystemError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes every byte; the error number of the failure, or 0.
int writeAll(int fd, const QByteArray &content)
{
    for (qsizetype written = 0; written < content.size();) {
        const ssize_t n = ::write(fd, content.constData() + written, static_cast<size_t>(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as EIO, or the loop might never end.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        written += n;
    }
    return 0;
}

}  // namespace

bool ReplaceFileAtomically(const QString &path, const QByteArray &content, mode_t mode, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    // mkostemp() writes the chosen name over the X's, so `temp` then names the file to rename or
    // remove.
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    int failure = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (::fchmod(fd, mode) != 0)
            failure = errno;
        if (!failure)
            failure = writeAll(fd, content);
        // Renaming before the data is on the disk could leave an empty file under the name after a
        // crash.
        if (!failure && ::fsync(fd) != 0)
            failure = errno;
        if (::close(fd) != 0 && !failure)
            failure = errno;
        if (!failure && ::rename(temp.constData(), target.constData()) != 0)
            failure = errno;
        if (failure)
            ::unlink(temp.constData());
    }
    if (failure) {
        if (error)
            *error = path + QStringLiteral(": ") + locale_fmt::systemErrorText(failure);
        return false;
    }
    // The new name itself survives a crash once the folder is on the disk.
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The replacement is already done, so a failed folder sync is not reported.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
