// The direct file transfer over loopback, beside a raw socket copy of the same file in the same
// run: the offer, the answer and the FileChunkStream from one FileTransfer to another, which saves
// it as a new file, against a plain read-send-receive-write of the same bytes between two sockets.
// The transfer must reach at least 0.8 of the raw copy; the exit code says whether it did.
//
// The baseline (RawCopy.h) reads the file, sends it over a plain loopback socket and has a thread
// of its own write it to a new file: the same bytes through the same kernel paths, with nothing of
// the program's. The transfer's GUI thread waits in an event loop until the receiver reports the
// file saved, as the program's does, so neither side spends a core on polling while it waits; the
// transfer's time is its offer, its answer, its stream and its save.

#include "bench/RawCopy.h"
#include "client/core/Globals.h"
#include "client/exchange/FileTransfer.h"
#include "client/exchange/PeerSender.h"
#include "client/exchange/PeerServer.h"
#include "platform/thread/GuiThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace raw;

// The receiving chat page of the bench: accepts every offer at once and saves where it is told.
class AcceptingView : public FileTransferView {
public:
    FileTransfer *transfer = nullptr;
    QString target;
    std::atomic<bool> received{false};
    std::atomic<bool> failed{false};
    // The GUI thread's wait for the end of the transfer.
    QEventLoop *waiting = nullptr;

    void log(const QString &text) override
    {
        if (text.startsWith(QLatin1String("Prompted: document has been received")))
            received = true;
        else if (text.contains(QLatin1String("END!")) || text.contains(QLatin1String("failed")))
            failed = true;
        else
            return;
        // Queued, so that it also ends a wait that has not begun yet.
        gui_thread::post([this] {
            if (waiting)
                waiting->quit();
        });
    }
    void setProgress(const QString &) override {}
    void showProgress(bool) override {}
    void showAnswerButtons(bool shown) override
    {
        if (shown)
            transfer->Button221Click();
    }
    void setSendEnabled(bool) override {}
    QString askSavePath(const QString &) override { return target; }
};

double transferMiBps(FileTransfer &sender, AcceptingView &view, const QString &source, const QString &target, qint64 size)
{
    view.target = target;
    view.received = false;
    view.failed = false;
    QEventLoop waiting;
    view.waiting = &waiting;
    const auto start = Clock::now();
    sender.startSend({QStringLiteral("Bench"), QStringLiteral("Office"), QStringLiteral("127.0.0.1")}, source);
    while (!view.received && !view.failed)
        waiting.exec();
    view.waiting = nullptr;
    const double rate = view.received ? size / 1048576.0 / seconds(start) : 0;
    sender.waitForWorkers(60000);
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
    const qint64 size = 256 * Piece + 12345;
    const QString source = work.filePath(QStringLiteral("source.bin"));
    writeSourceFile(source, size);

    // The receiving workstation: its command server with the offer handler.
    PeerSender receiverClient(SenderKind::FileSend);
    FileTransfer receiver(receiverClient, {});
    AcceptingView view;
    view.transfer = &receiver;
    receiver.setView(&view);
    PeerDispatchTable table;
    table.add("SendFileCMD", [&](PeerThread &t, const QString &line) { receiver.HandleSendFileCMD(t, line); });
    PeerCommandServer server(table, std::make_shared<NoColleagues>(), PeerCommandServer::Options{0, {}});
    if (!server.activate()) {
        std::fprintf(stderr, "cannot listen\n");
        return 2;
    }
    // The sending workstation.
    PeerSender client(SenderKind::FileSend);
    client.setPeerPort(server.port());
    FileTransfer sender(client, {});

    RawReceiver raw;
    const QString target = work.filePath(QStringLiteral("received.bin"));
    rawCopyMiBps(raw, source, target, size);  // warms the page cache
    QFile::remove(target);

    // A copy counts only when the whole file arrived.
    auto checked = [&](double rate) {
        const bool whole = QFileInfo(target).size() == size;
        QFile::remove(target);
        return whole ? rate : -1.0;
    };
    const int rounds = 9;
    const BestRates best = bestOfRounds(
        rounds, [&] { return checked(transferMiBps(sender, view, source, target, size)); },
        [&] { return checked(rawCopyMiBps(raw, source, target, size)); });
    if (!best.complete) {
        std::fprintf(stderr, "a copy is incomplete\n");
        return 2;
    }
    server.deactivate();
    receiver.setView(nullptr);

    const double ratio = best.ours / best.raw;
    std::printf("best of %d rounds, loopback, %lld bytes saved as a new file\n", rounds, static_cast<long long>(size));
    std::printf("file transfer: %7.0f MiB/s   raw socket copy: %7.0f MiB/s   ratio %.2f (%s 0.80)\n", best.ours,
                best.raw, ratio, ratio >= 0.8 ? "meets" : "BELOW");
    return ratio >= 0.8 ? 0 : 1;
}
