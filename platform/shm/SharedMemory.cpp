/*
 * Keeps a named shared-memory block's descriptor and mapping together in one object. create and
 * openReadOnly first drop whatever the object held, then open, check and map, each step running
 * only if the one before it worked. finishOpen then either keeps the mapping or reports the failed
 * step and closes. errno carries the cause from the failing call to that report, so nothing that
 * may change it can come in between. Closing leaves the name in place; only unlink removes it.
 */
#include "platform/shm/SharedMemory.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray posixName(const QString &name)
{
    QByteArray n = name.toLocal8Bit();
    if (!n.startsWith('/'))
        n.prepend('/');
    return n;
}

// Returns false in every case, so that a caller can report and return in one statement.
bool fail(QString *error, const char *step)
{
    if (error)
        *error = QStringLiteral("%1 failed with error code %2").arg(QLatin1String(step)).arg(errno);
    return false;
}

// A block that another user made, or that others may write to, is not to be trusted: its content
// could be changed behind the owner's back.
bool ownedAndPrivate(const struct stat &st)
{
    // Others may read but not write: 0644 passes, while 0660 has the group's write bit (020) and
    // is refused.
    return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Maps `size` bytes of `fd`; null when mmap fails.
void *mapBlock(int fd, std::size_t size, int protection)
{
    void *p = ::mmap(nullptr, size, protection, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : p;
}

}  // namespace

SharedMemoryBlock::~SharedMemoryBlock()
{
    close();
}

bool SharedMemoryBlock::create(const QString &name, std::size_t size, unsigned mode, QString *error)
{
    close();
    const QByteArray n = posixName(name);
    // The mode, less the umask, applies only to a block made here. An existing one keeps its own,
    // hence the check below.
    fd_ = ::shm_open(n.constData(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (fd_ < 0)
        return failOpen(error);
    // A block of that name that is not ours alone is not published in (EACCES).
    struct stat st {};
    const char *failed = nullptr;
    void *p = nullptr;
    if (::fstat(fd_, &st) != 0) {
        failed = "fstat";
    } else if (!ownedAndPrivate(st)) {
        // fstat succeeded, so errno is set by hand for finishOpen to read.
        errno = EACCES;
        failed = "shm_open";
    } else if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        failed = "ftruncate";
    } else if (!(p = mapBlock(fd_, size, PROT_READ | PROT_WRITE))) {
        failed = "mmap";
    }
    return finishOpen(failed, error, p, size, true);
}

bool SharedMemoryBlock::openReadOnly(const QString &name, QString *error)
{
    close();
    const QByteArray n = posixName(name);
    fd_ = ::shm_open(n.constData(), O_RDONLY | O_CLOEXEC, 0);
    if (fd_ < 0)
        return failOpen(error);
    struct stat st {};
    const char *failed = nullptr;
    void *p = nullptr;
    std::size_t size = 0;
    if (::fstat(fd_, &st) != 0) {
        failed = "fstat";
    } else if (!ownedAndPrivate(st)) {
        // Nor is one read whose content somebody else could have written (EACCES).
        errno = EACCES;
        failed = "shm_open";
    } else if (st.st_size <= 0) {
        // A block has length 0 between its creation and the ftruncate in create, and mmap takes no
        // empty length.
        errno = EINVAL;
        failed = "mmap";
    } else {
        size = static_cast<std::size_t>(st.st_size);
        if (!(p = mapBlock(fd_, size, PROT_READ)))
            failed = "mmap";
    }
    return finishOpen(failed, error, p, size, false);
}

bool SharedMemoryBlock::finishOpen(const char *failedStep, QString *error, void *data, std::size_t size, bool writable)
{
    if (failedStep) {
        // Saved first, because fail and close may change errno, and put back afterwards for the
        // caller.
        lastError_ = errno;
        fail(error, failedStep);
        close();
        errno = lastError_;
        return false;
    }
    data_ = data;
    size_ = size;
    writable_ = writable;
    lastError_ = 0;
    return true;
}

void SharedMemoryBlock::close()
{
    // munmap needs the old size_, so the fields are reset last; a second call then finds nothing
    // to release.
    if (data_)
        ::munmap(data_, size_);
    if (fd_ >= 0)
        ::close(fd_);
    data_ = nullptr;
    size_ = 0;
    fd_ = -1;
    writable_ = false;
}

bool SharedMemoryBlock::failOpen(QString *error)
{
    lastError_ = errno;
    return fail(error, "shm_open");
}

// For user id 1000, "/linkmans" becomes "/linkmans-1000".
QString SharedMemoryBlock::perUserName(const QString &name)
{
    return name + QStringLiteral("-%1").arg(::geteuid());
}

bool SharedMemoryBlock::unlink(const QString &name)
{
    return ::shm_unlink(posixName(name).constData()) == 0;
}
