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

bool fail(QString *error, const char *step)
{
    if (error)
        *error = QStringLiteral("%1 failed with error code %2").arg(QLatin1String(step)).arg(errno);
    return false;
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
    fd_ = ::shm_open(n.constData(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (fd_ < 0)
        return fail(error, "shm_open");
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        const bool r = fail(error, "ftruncate");
        close();
        return r;
    }
    void *p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) {
        const bool r = fail(error, "mmap");
        close();
        return r;
    }
    data_ = p;
    size_ = size;
    writable_ = true;
    return true;
}

bool SharedMemoryBlock::openReadOnly(const QString &name, QString *error)
{
    close();
    const QByteArray n = posixName(name);
    fd_ = ::shm_open(n.constData(), O_RDONLY | O_CLOEXEC, 0);
    if (fd_ < 0)
        return fail(error, "shm_open");
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const bool r = fail(error, "fstat");
        close();
        return r;
    }
    if (st.st_size <= 0) {
        errno = EINVAL;
        const bool r = fail(error, "mmap");
        close();
        return r;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    void *p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) {
        const bool r = fail(error, "mmap");
        close();
        return r;
    }
    data_ = p;
    size_ = size;
    writable_ = false;
    return true;
}

void SharedMemoryBlock::close()
{
    if (data_)
        ::munmap(data_, size_);
    if (fd_ >= 0)
        ::close(fd_);
    data_ = nullptr;
    size_ = 0;
    fd_ = -1;
    writable_ = false;
}

bool SharedMemoryBlock::unlink(const QString &name)
{
    return ::shm_unlink(posixName(name).constData()) == 0;
}
