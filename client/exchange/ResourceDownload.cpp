/*
 * Downloads shared files from other peers as resumable tasks, each kept as a row in the download
 * table and run by at most one thread at a time. The row is also the control channel: suspending
 * writes "Pause" into it, and the thread re-reads it between pieces to notice a pause or a
 * deletion. Bytes go to a partial file that survives a broken connection and is renamed only when
 * complete. The set of running ids is guarded by a mutex, and a task must enter it before its
 * thread starts.
 */
#include "client/exchange/ResourceDownload.h"

#include "client/core/Globals.h"
#include "client/core/ReceiveFolder.h"
#include "client/exchange/PeerSender.h"
#include "client/exchange/PeerWire.h"
#include "client/exchange/SharedResources.h"
#include "platform/db/Query.h"
#include "platform/locale/SystemError.h"
#include "platform/net/ReceivedFile.h"
#include "platform/thread/GuiThread.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

const QString Pause = QStringLiteral("Pause");
const QString Start = QStringLiteral("Start");
const QString Complete = QStringLiteral("Complete");
// The file could not be written or named here; the pieces so far stay for a new start.
const QString Failed = QStringLiteral("Failed");

// Reads errno, so it must be called directly after the failing call, before other work can
// overwrite it.
QString lastError()
{
    return locale_fmt::systemErrorText(errno);
}

}  // namespace

QString BrokenOffText(const DownloadTaskBlock &task)
{
    return QStringLiteral("Prompted: the connection to ") + task.Author + QStringLiteral(" broke off, the download of ")
           + task.title + QStringLiteral(" is paused");
}

QString PartialFileName(const QString &title, qint64 id)
{
    // The task id in the ending keeps two tasks with the same title from writing into one partial
    // file. An empty result means the title leaves no usable name.
    const QString name = net::ReceivedFileName(title);
    // A long title gives up characters before its extension for the count and the ending.
    return name.isEmpty()
               ? QString()
               : net::FittedFileName(name, 1, QLatin1Char('.') + QString::number(id) + QStringLiteral(".quorvel"));
}

// State that worker threads and posted GUI work share with the owning object. They hold it through
// shared_from_this, so it must be created by make_shared, and it lives until the last of them lets
// go.
struct ResourceDownloads::Shared : std::enable_shared_from_this<ResourceDownloads::Shared> {
    explicit Shared(ResourceDownloadOptions o) : options(std::move(o)) {}
    ResourceDownloadOptions options;
    // The tasks whose thread runs.
    mutable std::mutex mutex;
    std::set<qint64> running;

    // Calls back on the calling thread, which for a download is its worker; refresh, by contrast,
    // is posted to the GUI thread.
    void status(const QString &text) const
    {
        if (options.status)
            options.status(text);
    }
    void refresh()
    {
        gui_thread::post([self = shared_from_this()] {
            if (self->options.refresh)
                self->options.refresh();
        });
    }
    // The task's row, re-read; false when it is gone.
    bool readRow(qint64 id, QString *status, qint64 *curIndex = nullptr, qint64 *filesize = nullptr) const
    {
        db::Query q(*options.connection, QStringLiteral("select status, curIndex, filesize from download where id=:id"));
        q.bind(QStringLiteral("id"), id);
        // A query that fails to open also gives false, so callers treat it like a deleted row.
        if (!q.Open() || q.IsEmpty())
            return false;
        if (status)
            *status = q.asText(QStringLiteral("status"));
        if (curIndex)
            *curIndex = q.asInt(QStringLiteral("curIndex"));
        if (filesize)
            *filesize = q.asInt(QStringLiteral("filesize"));
        return true;
    }
    void update(qint64 id, const QString &assignments, const QVariantMap &values)
    {
        // The assignments become part of the SQL text, so callers pass fixed text with
        // placeholders and put the data in values. The name :id is taken by the row's key.
        // Updating a row deleted meanwhile changes nothing.
        db::Query q(*options.connection,
                    QStringLiteral("update download set ") + assignments + QStringLiteral(" where id=:id"));
        for (auto it = values.begin(); it != values.end(); ++it)
            q.bind(it.key(), it.value());
        q.bind(QStringLiteral("id"), id);
        q.ExecSQL();
    }
    void setStatus(qint64 id, const QString &s) { update(id, QStringLiteral("status=:s"), {{QStringLiteral("s"), s}}); }
    // The download folder refused the task's file: the row says so, the status line says why.
    void failed(const DownloadTaskBlock &task, const QString &reason)
    {
        setStatus(task.id, Failed);
        refresh();
        status(QStringLiteral("Prompted: ") + task.title + QStringLiteral(" cannot be saved: ") + reason);
    }

    bool launch(workers::Group &threads, const DownloadTaskBlock &block)
    {
        {
            std::lock_guard lock(mutex);
            // The id is claimed under the lock before the thread exists, so of two simultaneous
            // calls one gets false and the partial file has a single writer.
            if (!running.insert(block.id).second)
                return false;
        }
        // The block is copied because the thread outlives this call. The id is released after the
        // procedure returns, when the row already has its final status; releasing it earlier would
        // let a new thread open the file while this one still uses it.
        const bool started = threads.start([self = shared_from_this(), block] {
            self->DownloadThreadProc(block);
            std::lock_guard lock(self->mutex);
            self->running.erase(block.id);
        });
        // Without a thread nobody else would release the claim, and the task could not be started
        // again.
        if (!started) {
            std::lock_guard lock(mutex);
            running.erase(block.id);
        }
        return started;
    }

    void DownloadThreadProc(const DownloadTaskBlock &task);
    void finish(const DownloadTaskBlock &task, const QString &folder, const QString &part);
};

void ResourceDownloads::Shared::DownloadThreadProc(const DownloadTaskBlock &task)
{
    qint64 curIndex = 0;
    qint64 knownSize = 0;
    // Progress comes from the row as it is now, not from the block, which was filled before the
    // thread started.
    if (!readRow(task.id, nullptr, &curIndex, &knownSize))
        return;
    status(QStringLiteral("Downloading ") + task.title);
    const QString expired = task.title + QStringLiteral(" shared resource has expired!");
    const QString part = PartialFileName(task.title, task.id);
    if (part.isEmpty()) {
        // A title that leaves no name to save under cannot be downloaded.
        status(expired);
        return;
    }
    const QString folder = ReceiveFolder(options.saveFolder ? options.saveFolder() : QString());

    // The second pass exists for a restart from the beginning. It needs a new sender and a newly
    // opened file because the first pass has closed its connection.
    for (int attempt = 0; attempt < 2; ++attempt) {
        PeerSender sender(SenderKind::ResourceDownload, task.id);
        if (options.portFor)
            sender.setPeerPortFor(options.portFor);
        if (!sender.connect(task.ip)) {
            status(QStringLiteral("Prompted: ") + task.Author + QStringLiteral(" is not online"));
            return;
        }
        QFile file;
        if (!net::OpenPartialFile(folder, part, file)) {
            failed(task, lastError());
            sender.disconnect();
            return;
        }
        // Resumes after the whole pieces that both the row and the disk can vouch for. The row is
        // written before the file is flushed, so after a crash it can be ahead: curIndex 5 with a
        // 3.5 MiB file starts at 3. It can also lag behind, since not each piece is recorded:
        // curIndex 5 with 7 MiB starts at 5.
        const qint64 start = std::min(curIndex, file.size() / FileChunkStream::PieceSize);
        const QString reply = sender.request(DownloadRequestLine(PeerLabel(), task.title, task.kind, start));
        qint32 size = 0;
        // The checks run in this order so that the size is parsed only from an accepting reply.
        // All text after the marker must be digits, or the reply counts as not accepted.
        const bool accepted =
            !reply.isEmpty() && sender.accepts(reply)
            && FileChunkStream::parseSize(reply.mid(reply.indexOf(DownloadAccepted) + DownloadAccepted.size()), size);
        // A resumed task whose start piece the owner refuses, or whose file has another size now,
        // is not the file the pieces so far came from: it starts again from the beginning instead
        // of splicing two versions.
        if (start > 0 && attempt == 0 && !reply.isEmpty() && (!accepted || size != knownSize)) {
            // An empty reply does not come here, so a lost connection keeps the pieces. Setting
            // curIndex to 0 makes the next pass ask for piece 0 and cut the old file to nothing.
            sender.disconnect();
            curIndex = 0;
            continue;
        }
        if (!accepted) {
            // With no reply at all there is no sign that the resource is gone, so the task ends
            // without that message and its row stays as it was.
            if (!reply.isEmpty())
                status(expired);
            sender.disconnect();
            return;
        }
        // Stored before the first byte arrives: a later resume compares it with the owner's size
        // to detect a changed file.
        update(task.id, QStringLiteral("filesize=:size"), {{QStringLiteral("size"), size}});
        // Cuts off a half-written piece or pieces beyond the start, then places the file where the
        // stream continues. With start 3 that is byte 3,145,728.
        if (!file.resize(start * FileChunkStream::PieceSize) || !file.seek(start * FileChunkStream::PieceSize)) {
            failed(task, file.errorString());
            sender.disconnect();
            return;
        }
        const qint64 total = FileChunkStream::pieceCount(size);
        const qint64 remainder = FileChunkStream::remainder(size);
        // Set only after the owner has accepted, and before receiving: suspend acts on rows in
        // "Start" alone.
        setStatus(task.id, Start);
        refresh();

        bool gone = false;    // the row was deleted
        bool paused = false;  // the user suspended the task
        QElapsedTimer since;
        since.start();
        qint64 counted = 0;
        qint64 lastDone = 0;
        const auto connection = sender.connection();
        const bool received = connection
                              && FileChunkStream::receive(
                                  *connection, file, size, start, sender.kind().readTimeoutMs,
                                  [&](qint64 k, qint64 doneBytes) {
                                      // doneBytes is the total of this run, so the difference is
                                      // this piece. counted gathers pieces that the time limit
                                      // below keeps from being reported.
                                      counted += doneBytes - lastDone;
                                      lastDone = doneBytes;
                                      if (AppClosing)
                                          return false;
                                      if (k >= total)
                                          return true;  // the remainder: completion follows
                                      // The row is read and written for the first piece, the last
                                      // full piece and otherwise once per progressMs, to spare the
                                      // database. A pause or deletion is therefore noticed at
                                      // these points, not at each piece.
                                      if (k != start && k + 1 != total && since.elapsed() < options.progressMs)
                                          return true;
                                      QString now;
                                      // The status is read before the update so that a suspend or
                                      // a deletion made on another thread takes effect here.
                                      if (!readRow(task.id, &now)) {
                                          gone = true;
                                          return false;
                                      }
                                      // "Complete" waits for the final name (finish).
                                      const bool last = k + 1 == total && remainder == 0;
                                      // curIndex is the number of full pieces, thus the index to
                                      // resume at. The last percent is held back while a remainder
                                      // is due: 2.5 MiB has total 2 and shows 49 after the first
                                      // piece and 99 after the second. The speed is the KiB
                                      // gathered since the previous update.
                                      update(task.id, QStringLiteral("curIndex=:c, speed=:sp, rate=:r"),
                                             {{QStringLiteral("c"), k + 1},
                                              {QStringLiteral("sp"), counted / 1024},
                                              {QStringLiteral("r"), (k + 1) * 100 / total - (remainder > 0 ? 1 : 0)}});
                                      refresh();
                                      counted = 0;
                                      since.restart();
                                      // A pause that arrives with the very last byte is passed
                                      // over, because the file is already whole. With a remainder
                                      // still to come it is obeyed.
                                      if (now == Pause && !last) {
                                          paused = true;
                                          return false;
                                      }
                                      return true;
                                  });
        // Every byte on the disk before the file may take its name.
        const bool kept = file.flush() && ::fsync(file.handle()) == 0;
        // The error must be taken before close, which can reset both the file's error and errno.
        // The file's own error comes first; errno serves when only fsync failed.
        const QString keptError = kept                                   ? QString()
                                  : file.error() != QFileDevice::NoError ? file.errorString()
                                                                         : lastError();
        const bool writeFailed = file.error() != QFileDevice::NoError;
        file.close();
        sender.disconnect();
        // With the row deleted there is no status left to write.
        if (gone)
            return;
        // A disk error outranks a broken transfer, since a failed write also makes receive return
        // false and would otherwise be reported as a lost connection.
        if (writeFailed || (received && !kept)) {
            failed(task, keptError);
            return;
        }
        if (!received) {
            // For a user's pause the row already says "Pause"; after a lost connection or at
            // shutdown it still says "Start" and is set here.
            if (!paused)
                setStatus(task.id, Pause);
            refresh();
            // Both leave the task "Pause"; only a connection that broke off is worth a line, so
            // that it is not taken for the user's own pause.
            if (!paused && !AppClosing)
                status(BrokenOffText(task));
            return;
        }
        // Complete, also a file of no bytes at all (no piece ever arrives for it).
        update(task.id, QStringLiteral("curIndex=:c, rate=100"),
               {{QStringLiteral("c"), total + (remainder > 0 ? 1 : 0)}});
        finish(task, folder, part);
        return;
    }
}

void ResourceDownloads::Shared::finish(const DownloadTaskBlock &task, const QString &folder, const QString &part)
{
    // The rename comes first, so that neither the row nor the library names a file that does not
    // exist yet. On failure the task becomes "Failed" and can be started again.
    const QString saved = net::FinishPartialFile(folder, part, net::ReceivedFileName(task.title));
    if (saved.isEmpty()) {
        failed(task, lastError());
        return;
    }
    // The task owns exactly the file it named: "Open" and deleting act on this path.
    update(task.id, QStringLiteral("status=:s, savedpath=:p"),
           {{QStringLiteral("s"), Complete}, {QStringLiteral("p"), saved}});
    refresh();
    const QFileInfo info(saved);
    db::Query q(*options.connection,
                QStringLiteral("insert into doc (fname, path, kind, title) values (:fname, :path, :kind, :title)"));
    // The name is taken from the saved path because it may differ from the title. The path gets a
    // closing slash, so path and fname joined give the whole file name.
    q.bind(QStringLiteral("fname"), info.fileName());
    q.bind(QStringLiteral("path"), info.absolutePath() + QLatin1Char('/'));
    q.bind(QStringLiteral("kind"), task.kind);
    q.bind(QStringLiteral("title"), task.title);
    q.ExecSQL();
    gui_thread::post([self = shared_from_this()] {
        if (self->options.libraryChanged)
            self->options.libraryChanged();
    });
}

ResourceDownloads::ResourceDownloads(ResourceDownloadOptions options)
    : shared_(std::make_shared<Shared>(std::move(options)))
{
}

ResourceDownloads::~ResourceDownloads() = default;

ResourceDownloads::Added ResourceDownloads::add(const NetDocHit &hit, qint64 *id)
{
    db::Connection &c = *shared_->options.connection;
    // Title, kind and author together identify a task. A match hands back the existing id and does
    // not start it, whatever its status.
    db::Query find(c, QStringLiteral("select id from download where filename=:f and kind=:k and Author=:a"));
    find.bind(QStringLiteral("f"), hit.title);
    find.bind(QStringLiteral("k"), hit.kind);
    find.bind(QStringLiteral("a"), hit.Author);
    if (find.Open() && !find.IsEmpty()) {
        if (id)
            *id = find.asInt(QStringLiteral("id"));
        return Added::Exists;
    }
    // The row begins as "Pause" and the thread turns it to "Start" once the owner accepts. A task
    // whose owner is offline thus stays ready for a later start.
    db::Query insert(c, QStringLiteral("insert into download (filename, kind, Author, length, ip, curIndex, status) "
                                       "values (:f, :k, :a, :l, :ip, 0, 'Pause')"));
    insert.bind(QStringLiteral("f"), hit.title);
    insert.bind(QStringLiteral("k"), hit.kind);
    insert.bind(QStringLiteral("a"), hit.Author);
    insert.bind(QStringLiteral("l"), hit.length);
    insert.bind(QStringLiteral("ip"), hit.ip);
    if (!insert.ExecSQL())
        return Added::Failed;
    const qint64 newId = insert.lastInsertId();
    if (id)
        *id = newId;
    shared_->launch(threads_, {newId, hit.title, hit.kind, hit.Author, hit.ip, 0});
    return Added::Started;
}

bool ResourceDownloads::start(qint64 id)
{
    db::Query q(*shared_->options.connection, QStringLiteral("select * from download where id=:id"));
    q.bind(QStringLiteral("id"), id);
    if (!q.Open() || q.IsEmpty())
        return false;
    const QString status = q.asText(QStringLiteral("status"));
    // A task left in "Start" with no thread (after a crash) counts as paused, and so does one
    // whose file could not be saved.
    if (status == Complete || isRunning(id) || (status != Pause && status != Start && status != Failed))
        return false;
    return shared_->launch(threads_, {id, q.asText(QStringLiteral("filename")), q.asText(QStringLiteral("kind")),
                                      q.asText(QStringLiteral("Author")), q.asText(QStringLiteral("ip")),
                                      q.asInt(QStringLiteral("curIndex"))});
}

void ResourceDownloads::startAll()
{
    db::Query q(*shared_->options.connection, QStringLiteral("select id from download order by id"));
    if (!q.Open())
        return;
    // Tasks that are complete or running are turned down by start itself, so the loop needs no
    // filter. The closing flag is tested before each task so that shutdown gets no new threads
    // from here.
    for (q.First(); !q.Eof() && !AppClosing; q.Next())
        start(q.asInt(QStringLiteral("id")));
}

bool ResourceDownloads::suspend(qint64 id)
{
    // Only writes the request; the thread stops at its next progress report. The condition on
    // "Start" keeps finished and failed rows unchanged, and makes the result false for them.
    db::Query q(*shared_->options.connection,
                QStringLiteral("update download set status='Pause' where id=:id and status='Start'"));
    q.bind(QStringLiteral("id"), id);
    return q.ExecSQL() && q.rowsAffected() > 0;
}

void ResourceDownloads::suspendAll()
{
    // Uses the same condition as suspend, so the running threads stop one by one at their own next
    // report.
    db::Query(*shared_->options.connection, QStringLiteral("update download set status='Pause' where status='Start'"))
        .ExecSQL();
}

QString ResourceDownloads::savedFile(qint64 id) const
{
    // Empty for an unknown id, an unfinished task or a failed query.
    db::Query q(*shared_->options.connection,
                QStringLiteral("select savedpath from download where id=:id and status=:s"));
    q.bind(QStringLiteral("id"), id);
    q.bind(QStringLiteral("s"), Complete);
    return q.Open() && !q.IsEmpty() ? q.asText(QStringLiteral("savedpath")) : QString();
}

bool ResourceDownloads::isRunning(qint64 id) const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->running.count(id) > 0;
}

bool ResourceDownloads::waitForWorkers(int ms)
{
    // Waits without asking a task to stop. At shutdown AppClosing should be set first, as the
    // progress callback tests it after each piece and ends the transfer.
    return threads_.waitAll(std::chrono::milliseconds(ms));
}
