#pragma once
// Resource downloads: each task is a row of `download`, served by a thread of its own that asks
// the owner with "DownLoadCMD" from the first piece it does not have yet, receives the
// FileChunkStream into a partial file of its own in the download folder, records its progress in
// the row at most once a second, and on completion gives the file its final name (never over an
// existing file) and enters it in the library (`doc`). The user pauses a task through its row.
// A task is "Complete" only once its file has its final name, which the row keeps (`savedpath`);
// a file that cannot be written or named there makes it "Failed", with its pieces kept.

#include "client/exchange/ResourceSearch.h"
#include "platform/thread/WorkerGroup.h"

#include <QString>

#include <functional>
#include <memory>

namespace db {
class Connection;
}

// The hand-over from the starter to a new download thread (DownloadTaskBlock): each thread gets
// a copy of its own.
struct DownloadTaskBlock {
    qint64 id = 0;
    QString title;
    QString kind;
    QString Author;
    QString ip;
    qint64 curIndex = 0;
};

struct ResourceDownloadOptions {
    db::Connection *connection = nullptr;
    // The owners' command port (tests give each address one of its own).
    std::function<quint16(const QString &ip)> portFor;
    // The folder asked for (ConfigSavePath); downloads go to its ReceiveFolder.
    std::function<QString()> saveFolder;
    // Status-bar texts; any thread.
    std::function<void(const QString &)> status;
    // GUI thread: the task rows changed (downQuery is refreshed); the library got a row.
    std::function<void()> refresh;
    std::function<void()> libraryChanged;
    int progressMs = 1000;
};

// The status text of a task whose connection broke off while the pieces came (no byte for the
// read time-out, a reset, a dead link): the task is "Pause" as after the user's own pause, which
// shows no text.
QString BrokenOffText(const DownloadTaskBlock &task);

// The partial file of a task: the saved name, the task id and ".quorvel", so that two tasks never
// share one.
QString PartialFileName(const QString &title, qint64 id);

class ResourceDownloads {
public:
    explicit ResourceDownloads(ResourceDownloadOptions options);
    ~ResourceDownloads();
    ResourceDownloads(const ResourceDownloads &) = delete;
    ResourceDownloads &operator=(const ResourceDownloads &) = delete;

    enum class Added { Started, Exists, Failed };
    // StartDownload (1): a task for a search hit, unless one with the same title, kind and
    // author exists; then its thread. `id` gets the task's id.
    Added add(const NetDocHit &hit, qint64 *id = nullptr);
    // StartDownload (2): resumes a paused task (or one left "Start" without a thread).
    bool start(qint64 id);
    // StartDownload (3): every such task in table order.
    void startAll();
    // "Download suspended": a running task ("Start") becomes "Pause"; its thread stops at its next
    // progress update.
    bool suspend(qint64 id);
    void suspendAll();

    // The full path a finished task gave its file; empty unless the task is "Complete".
    QString savedFile(qint64 id) const;

    bool isRunning(qint64 id) const;
    // Waits at most `ms` for the running threads; true when none is left.
    bool waitForWorkers(int ms);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    // The download threads; declared last, so that they are joined before the rest goes.
    workers::Group threads_;
};
