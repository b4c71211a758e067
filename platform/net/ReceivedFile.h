#pragma once
// Files whose names come from a peer. The name is the peer's text: only its last path component
// is used, and names that are empty, "." or ".." or hold control characters are not saved. A file
// is always created new (never over an existing file, never through a link), never executable,
// and directly inside its target folder. Received files are the user's own: files 0600 and the
// folders made for them 0700 from their creation, whatever the umask.

#include <QFile>
#include <QString>

namespace net {

// The modes of what is made for the user alone.
constexpr unsigned PrivateFileMode = 0600;
constexpr unsigned PrivateFolderMode = 0700;

// Makes `folder` and every missing folder above it with PrivateFolderMode; folders that exist
// keep their mode. True when `folder` is a folder afterwards.
bool MakePrivateFolder(const QString &folder);

// The text after the last "/" or "\"; empty when nothing savable remains.
QString ReceivedFileName(const QString &name);

// Creates `name` (a ReceivedFileName) new inside `folder` and opens it for writing in `file`;
// when the name is taken, the tick count, "-" and the name. The created file's full path, or the
// empty text when it could not be created.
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
    // The complete file under its name (or the tick count, "-" and the name): its full path, or
    // the empty text when it could not be named; the writer is closed either way.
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
// ReceivedFileName), never over an existing file: when the name is taken, the tick count, "-"
// and the name. The final full path, or the empty text when it could not be renamed.
QString FinishPartialFile(const QString &folder, const QString &partName, const QString &name);

}  // namespace net
