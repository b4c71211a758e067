/*
 * Reduces a peer's file name to one folder entry and creates, continues or renames files under it.
 * New entries are made relative to an open folder descriptor by calls that fail with EEXIST on a
 * taken name. CreateUnderFreeName reads errno to choose between the next number and giving up, so
 * a create callback must leave errno as its system call set it. ReceivedFileWriter goes from its
 * constructor through write() to commit(), holding the folder and file descriptors in between.
 */
#include "platform/net/ReceivedFile.h"

#include "platform/locale/SystemError.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace net {
namespace {

// Milliseconds since boot, time asleep included: 12 s and 345678901 ns give 12345.
qint64 tickCount()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QString pathIn(const QString &folder, const QString &name)
{
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + name;
}

constexpr mode_t FileMode = PrivateFileMode;

}  // namespace

bool MakePrivateFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            errno = ENOTDIR;  // the reason a caller reports
        return S_ISDIR(st.st_mode);
    }
    // The folders above first.
    const qsizetype cut = folder.lastIndexOf(QLatin1Char('/'), folder.endsWith(QLatin1Char('/')) ? -2 : -1);
    // For "/a/b/" the search starts before the closing slash, so the cut is 2 and "/a" is made
    // first. A cut of 0 or -1 means the parent is the root or the current folder, and the
    // recursion ends.
    if (cut > 0 && !MakePrivateFolder(folder.left(cut)))
        return false;
    if (::mkdir(path.constData(), PrivateFolderMode) == 0)
        return ::chmod(path.constData(), PrivateFolderMode) == 0;  // an umask may narrow it further
    return errno == EEXIST && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString ReceivedFileName(const QString &name)
{
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString last = name.mid(cut + 1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        return {};
    // By code point, so that format characters beyond the first plane count too.
    for (const char32_t c : last.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return {};
    }
    // A name that already fits comes back unchanged, which lets the functions below test a name by
    // comparing it with its own result here.
    return FittedFileName(last);
}

namespace {

qsizetype encodedSize(QStringView text)
{
    return QFile::encodeName(text.toString()).size();
}

// The longest start of `text` that ends between two whole characters (a letter and its accents
// stay together) and takes at most `budget` bytes.
QString cutToBytes(const QString &text, qsizetype budget)
{
    if (encodedSize(text) <= budget)
        return text;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype used = 0;
    // toNextBoundary() gives -1 at the end. With a budget of 3, "éé" uses 2 bytes, then 4, so one
    // letter is kept. A negative budget keeps nothing.
    for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
        used += encodedSize(QStringView(text).mid(kept, next - kept));
        if (used > budget)
            break;
        kept = next;
    }
    return text.left(kept);
}

}  // namespace

QString FittedFileName(const QString &name, int number, const QString &suffix)
{
    const QString insert = number > 1 ? QStringLiteral(" (%1)").arg(number) : QString();
    const qsizetype fixed = encodedSize(insert) + encodedSize(suffix);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString extension = name.mid(dot);
        // 300 letters and ".jpg" with number 2 leave 255 - 4 - 4 = 247 bytes for the letters. An
        // extension longer than the room makes the budget negative and the stem empty, which leads
        // to the cut below.
        const QString stem = cutToBytes(name.left(dot), MaxNameBytes - fixed - encodedSize(extension));
        if (!stem.isEmpty())
            return stem + insert + extension + suffix;
    }
    // No extension, or one so long that nothing would be left before it: the end goes.
    return cutToBytes(name, MaxNameBytes - fixed) + insert + suffix;
}

QString CreateUnderFreeName(const QString &name, const std::function<bool(const QByteArray &)> &create)
{
    for (int number = 1; number <= MaxNameNumber; ++number) {
        QString candidate = FittedFileName(name, number);
        if (create(QFile::encodeName(candidate)))
            return candidate;
        // Only a taken name is worth another number; other errors end the search with errno still
        // telling why.
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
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
    // Without O_EXCL or O_TRUNC an existing partial file opens with its bytes kept, ready to be
    // continued.
    const int fd = ::openat(dir, QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                            FileMode);
    ::close(dir);
    if (fd < 0)
        return false;
    struct stat st {};
    // O_NOFOLLOW stops links but not pipes or devices, hence the check for a regular file. Once
    // open() succeeds the QFile owns the descriptor; until then it has to be closed here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || !file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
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
    // RENAME_NOREPLACE checks and renames in one kernel step, so a file that appears meanwhile is
    // met as EEXIST and not overwritten.
    const QString saved = CreateUnderFreeName(name, [&](const QByteArray &target) {
        return ::renameat2(dir, from.constData(), dir, target.constData(), RENAME_NOREPLACE) == 0;
    });
    const int error = errno;
    ::close(dir);
    errno = error;
    return saved.isEmpty() ? QString() : joined(folder, saved);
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
    constexpr mode_t mode = FileMode;
    int fd = -1;
    const QString saved = CreateUnderFreeName(name, [&](const QByteArray &entry) {
        fd = ::openat(dir, entry.constData(), flags, mode);
        return fd >= 0;
    });
    // Saved because close() may change errno, which tells the caller why the text is empty.
    const int error = errno;
    ::close(dir);
    errno = error;
    if (fd < 0)
        return {};
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return pathIn(folder, saved);
}

ReceivedFileWriter::ReceivedFileWriter(const QString &folder, const QString &name) : folder_(folder), name_(name)
{
    if (name.isEmpty() || ReceivedFileName(name) != name)
        return;
    dir_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0) {
        error_ = errno;
        return;
    }
    // An unnamed file on the folder's own file system, so that commit() can link it in. O_EXCL
    // must stay out of these flags: with it the kernel would refuse that link.
    fd_ = ::openat(dir_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, FileMode);
    if (fd_ >= 0)
        return;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error_ = errno;
        return;
    }
    // No unnamed files here: a hidden name of its own, created new.
    tempName_ = QFile::encodeName(QStringLiteral(".%1-%2.part").arg(tickCount()).arg(::getpid()));
    fd_ = ::openat(dir_, tempName_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FileMode);
    if (fd_ < 0) {
        error_ = errno;
        tempName_.clear();
    }
}

ReceivedFileWriter::~ReceivedFileWriter()
{
    discard();
}

bool ReceivedFileWriter::write(const char *bytes, qint64 count)
{
    while (count > 0 && fd_ >= 0) {
        const ssize_t n = ::write(fd_, bytes, size_t(count));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing sets no errno, so EIO is recorded for it.
            error_ = n < 0 ? errno : EIO;
            return false;
        }
        bytes += n;
        count -= n;
        written_ += n;
    }
    return fd_ >= 0;
}

bool ReceivedFileWriter::linkAs(const QByteArray &target)
{
    if (!tempName_.isEmpty())
        return ::linkat(dir_, tempName_.constData(), dir_, target.constData(), 0) == 0;
    // The unnamed file is reached through its /proc entry; AT_SYMLINK_FOLLOW links the file itself
    // and not that entry. If this fails for a reason other than a taken name, the descriptor is
    // linked directly.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    if (::linkat(AT_FDCWD, self.constData(), dir_, target.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    return errno != EEXIST && ::linkat(fd_, "", dir_, target.constData(), AT_EMPTY_PATH) == 0;
}

QString ReceivedFileWriter::commit()
{
    if (fd_ < 0)
        return {};
    // Every byte is on the disk before the file has a name, so a named file is always whole.
    if (::fsync(fd_) != 0) {
        error_ = errno;
        discard();
        return {};
    }
    const QString saved = CreateUnderFreeName(name_, [this](const QByteArray &target) { return linkAs(target); });
    const bool named = !saved.isEmpty();
    // errno is taken before discard() makes further system calls. On success the folder is synced
    // too, since the new entry is its data and not the file's.
    if (!named)
        error_ = errno;
    else
        ::fsync(dir_);
    discard();
    return named ? pathIn(folder_, saved) : QString();
}

QString ReceivedFileWriter::errorString() const
{
    // With no system error recorded, as after a refused name, the text is that of an invalid
    // argument.
    return locale_fmt::systemErrorText(error_ ? error_ : EINVAL);
}

// The folder is closed last because unlinkat() needs it. After a commit under a temporary name
// only that name goes, as the linked one keeps the file alive. The reset members make a second
// call, from the destructor, do nothing.
void ReceivedFileWriter::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!tempName_.isEmpty())
        ::unlinkat(dir_, tempName_.constData(), 0);
    tempName_.clear();
    if (dir_ >= 0)
        ::close(dir_);
    dir_ = -1;
}

}  // namespace net
