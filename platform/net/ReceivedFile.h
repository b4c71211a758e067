#pragma once
// Files whose names come from a peer. The name is the peer's text: only its last path component
// is used, cut to what the file system takes; names that are empty, "." or ".." or hold control
// or format characters (the direction overrides that show "gpj.exe" as "exe.jpg") are not saved.
// A file is always created new (never over an existing file, never through a link), never
// executable, and directly inside its target folder; a name that is taken gets a number
// ("photo (2).jpg"). Received files are the user's own: files 0600 and the folders made for them
// 0700 from their creation, whatever the umask.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

namespace net {

// The modes of what is made for the user alone.
constexpr unsigned PrivateFileMode = 0600;
constexpr unsigned PrivateFolderMode = 0700;

// Makes `folder` and every missing folder above it with PrivateFolderMode; folders that exist
// keep their mode. True when `folder` is a folder afterwards.
bool MakePrivateFolder(const QString &folder);

// The longest name a folder entry may have, in bytes of the file name encoding (UTF-8): NAME_MAX.
constexpr int MaxNameBytes = 255;
// The highest number a taken name is tried with before the file is given up.
constexpr int MaxNameNumber = 9999;

// The text after the last "/" or "\", cut as FittedFileName does; empty when nothing savable
// remains.
QString ReceivedFileName(const QString &name);

// `name` with " (number)" before its extension when `number` is above 1 ("photo (2).jpg") and
// `suffix` after it, its text before the extension cut at whole characters so that the whole
// takes at most MaxNameBytes. The extension (from the last "." that does not begin the name) is
// kept unless it leaves no room; the number and the suffix are always kept.
QString FittedFileName(const QString &name, int number = 1, const QString &suffix = {});

// Makes a folder entry for `name` (a ReceivedFileName) through `create`, which makes the entry of
// the encoded name it is given exclusively and tells whether it did (errno set when not): the
// name itself first, then its numbered forms up to MaxNameNumber while the name is taken. The
// name made, or the empty text with errno set.
QString CreateUnderFreeName(const QString &name, const std::function<bool(const QByteArray &)> &create);

// Creates `name` (a ReceivedFileName) new inside `folder` and opens it for writing in `file`,
// numbered when the name is taken. The created file's full path, or the empty text when it could
// not be created.
QString CreateReceivedFile(const QString &folder, const QString &name, QFile &file);

// A received file written piece by piece as its bytes arrive. It has no name in the folder until
// commit(), so a transfer that breaks off leaves nothing behind: the unnamed file goes with the
// writer (where the file system has no unnamed files, a hidden temporary name that the writer
// removes). commit() names it as CreateReceivedFile would, never over an existing file.
class ReceivedFileWriter {
public:
    ReceivedFileWriter(const QString &folder, const QString &name);
    ~ReceivedFileWriter();
    ReceivedFileWriter(const ReceivedFileWriter &) = delete;
    ReceivedFileWriter &operator=(const ReceivedFileWriter &) = delete;

    bool isOpen() const { return fd_ >= 0; }
    bool write(const char *bytes, qint64 count);
    qint64 size() const { return written_; }
    // The complete file under its name (numbered when the name is taken): its full path, or the
    // empty text when it could not be named; the writer is closed either way.
    QString commit();
    // Why the file could not be made, written or named (the system's text).
    QString errorString() const;

private:
    bool linkAs(const QByteArray &target);
    void discard();

    QString folder_;
    QString name_;
    int dir_ = -1;
    int fd_ = -1;
    QByteArray tempName_;  // empty for an unnamed file
    qint64 written_ = 0;
    int error_ = 0;
};

// A file that is received over several runs: `name` (a ReceivedFileName) inside `folder`,
// created when missing, opened for reading and writing when it is a regular file already (never
// through a link, never executable). False when it could not be had.
bool OpenPartialFile(const QString &folder, const QString &name, QFile &file);

// Gives the finished partial file `partName` in `folder` its final name `name` (a
// ReceivedFileName), never over an existing file: numbered when the name is taken. The final full
// path, or the empty text when it could not be renamed.
QString FinishPartialFile(const QString &folder, const QString &partName, const QString &name);

}  // namespace net
