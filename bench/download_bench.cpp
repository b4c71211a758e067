// Resource downloads over loopback, beside a raw socket copy of the same file in the same run: a
// download task of one workstation asks the other's command server with "DownLoadCMD", receives
// the FileChunkStream into its partial file, records its progress and renames the file, against a
// plain read-send-receive-write of the same bytes between two sockets. The owner's pacing between
// pieces is left out of the comparison (it is a deliberate limit, shown on its own line); the
// download must reach at least 0.8 of the raw copy; the exit code says whether it did.
//
// The raw copy (RawCopy.h) reads the same file, sends it over a plain loopback socket and has a
// thread of its own write it to a new file: the reads, the socket and the writes that the download
// cannot avoid either, with nothing of the program's, so the ratio is the program's own cost.

#include "bench/RawCopy.h"
#include "client/core/Globals.h"
#include "client/exchange/PeerServer.h"
#include "client/exchange/ResourceDownload.h"
#include "client/exchange/SharedResources.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/thread/GuiThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace raw;

struct Workstation {
    explicit Workstation(const QString &folder) : folder(folder)
    {
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/tavdb.db");
        ok = db::applySchema(file, QStringLiteral(TAV_SCHEMA_FILE), nullptr) && connection.open(file);
    }
    QString folder;
    db::Connection connection;
    bool ok = false;
};

// One download of the shared file from `port`; MiB/s from the task's start to its completion.
double downloadMiBps(Workstation &b, quint16 port, qint64 size, bool *complete)
{
    db::Query(b.connection, QStringLiteral("delete from download")).ExecSQL();
    ResourceDownloadOptions o;
    o.connection = &b.connection;
    o.portFor = [port](const QString &) { return port; };
    o.saveFolder = [&b] { return b.folder + QStringLiteral("/save"); };
    ResourceDownloads downloads(o);
    const auto start = Clock::now();
    downloads.add({QStringLiteral("bench.bin"),
                   {},
                   QStringLiteral("Backup"),
                   QStringLiteral("(Office)Owner"),
                   0,
                   QStringLiteral("127.0.0.1")});
    downloads.waitForWorkers(600000);
    const double rate = size / 1048576.0 / seconds(start);
    const QString saved = b.folder + QStringLiteral("/save/bench.bin");
    *complete = QFileInfo(saved).size() == size;
    QFile::remove(saved);
    return rate;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    gui_thread::init();
    CurrentUserName = QStringLiteral("Bench");
    CurrentDepartment = QStringLiteral("Office");
    PublishIdentity();

    QTemporaryDir work(benchFolderTemplate());
    Workstation a(work.filePath(QStringLiteral("a")));
    Workstation b(work.filePath(QStringLiteral("b")));
    QDir().mkpath(b.folder + QStringLiteral("/save"));
    if (!a.ok || !b.ok) {
        std::fprintf(stderr, "cannot make the databases\n");
        return 2;
    }
    const qint64 size = 256 * Piece + 12345;
    const QString source = a.folder + QStringLiteral("/source.bin");
    writeSourceFile(source, size);
    db::Query share(a.connection, QStringLiteral("insert into doc (fname, path, kind, title, share) values "
                                                 "('source.bin', :path, 'Backup', 'bench.bin', 'Shared')"));
    share.bind(QStringLiteral("path"), a.folder);
    share.ExecSQL();

    // The owner: its command server with the download handler, with and without its pacing.
    ResourceOwner fast;
    fast.connection = &a.connection;
    fast.piecePauseMs = 0;
    ResourceOwner paced = fast;
    paced.piecePauseMs = ResourceOwner{}.piecePauseMs;
    PeerDispatchTable fastTable;
    PeerDispatchTable pacedTable;
    fastTable.add("DownLoadCMD", [&](PeerThread &t, const QString &line) { HandleDownLoadCMD(t, line, fast); });
    pacedTable.add("DownLoadCMD", [&](PeerThread &t, const QString &line) { HandleDownLoadCMD(t, line, paced); });
    PeerCommandServer fastServer(fastTable, std::make_shared<NoColleagues>(), PeerCommandServer::Options{0, {}});
    PeerCommandServer pacedServer(pacedTable, std::make_shared<NoColleagues>(), PeerCommandServer::Options{0, {}});
    if (!fastServer.activate() || !pacedServer.activate()) {
        std::fprintf(stderr, "cannot listen\n");
        return 2;
    }

    RawReceiver raw;
    const QString target = b.folder + QStringLiteral("/raw.bin");
    rawCopyMiBps(raw, source, target, size);  // warms the page cache
    QFile::remove(target);

    const int rounds = 9;
    const BestRates best = bestOfRounds(
        rounds,
        [&] {
            bool complete = false;
            const double rate = downloadMiBps(b, fastServer.port(), size, &complete);
            return complete ? rate : -1.0;
        },
        [&] {
            const double rate = rawCopyMiBps(raw, source, target, size);
            const bool whole = QFileInfo(target).size() == size;
            QFile::remove(target);
            return whole ? rate : -1.0;
        });
    if (!best.complete) {
        std::fprintf(stderr, "a copy is incomplete\n");
        return 2;
    }
    bool complete = true;
    const double pacedRate = downloadMiBps(b, pacedServer.port(), size, &complete);
    fastServer.deactivate();
    pacedServer.deactivate();

    const double ratio = best.ours / best.raw;
    std::printf("best of %d rounds, loopback, %lld bytes saved as a new file\n", rounds, static_cast<long long>(size));
    std::printf("download: %7.0f MiB/s   raw socket copy: %7.0f MiB/s   ratio %.2f (%s 0.80)\n", best.ours, best.raw,
                ratio, ratio >= 0.8 ? "meets" : "BELOW");
    std::printf("with the owner's pause of %d ms after each piece: %.1f MiB/s\n", paced.piecePauseMs, pacedRate);
    return ratio >= 0.8 ? 0 : 1;
}
