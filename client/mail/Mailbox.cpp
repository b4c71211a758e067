#include "client/mail/Mailbox.h"

#include "client/exchange/PeerSender.h"  // TickCount

#include "client/core/Globals.h"
#include "platform/locale/Locale.h"
#include "platform/net/ReceivedFile.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    // Closes now; false when the close reports an error (data that never reached the file).
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += n;
    }
    return true;
}

}  // namespace

QString MailboxPath()
{
    return AppDir + QStringLiteral("Data/mailbox");
}

std::optional<QString> CreateAttachmentFolder()
{
    const QString mailbox = MailboxPath();
    if (!net::MakePrivateFolder(mailbox))
        return std::nullopt;
    QString date = locale_fmt::DateToStr(QDate::currentDate());
    date.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    qint64 tick = TickCount();
    // Two mails stored within one millisecond would share a folder; the second takes the next number.
    for (int attempt = 0; attempt < 1000; ++attempt, ++tick) {
        const QString path = mailbox + QLatin1Char('/') + date + QLatin1Char('-') + QString::number(tick);
        if (::mkdir(QFile::encodeName(path).constData(), net::PrivateFolderMode) == 0)
            return path;
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

QString AttachmentFileName(const QString &decodedName)
{
    // The rule of every file name that comes from outside.
    return net::ReceivedFileName(decodedName);
}

std::optional<QString> SaveAttachment(const QString &folder, const QString &name, const QByteArray &bytes)
{
    if (AttachmentFileName(name) != name)
        return std::nullopt;
    // Every step is relative to the folder itself, and neither the folder nor the file may be a link.
    Descriptor dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.get() < 0)
        return std::nullopt;
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    constexpr mode_t mode = net::PrivateFileMode;
    int fd = -1;
    const QString savedName = net::CreateUnderFreeName(name, [&](const QByteArray &entry) {
        fd = ::openat(dir.get(), entry.constData(), flags, mode);
        return fd >= 0;
    });
    if (fd < 0)
        return std::nullopt;
    Descriptor file(fd);
    if (!writeAll(file.get(), bytes) || !file.close()) {
        const int error = errno;
        ::unlinkat(dir.get(), QFile::encodeName(savedName).constData(), 0);
        errno = error;
        return std::nullopt;
    }
    return folder + QLatin1Char('/') + savedName;
}
