#include "client/exchange/FileTransfer.h"

#include "client/core/Globals.h"
#include "client/core/Helpers.h"
#include "client/core/ReceiveFolder.h"
#include "client/exchange/PeerSender.h"
#include "client/exchange/PeerWire.h"
#include "platform/locale/Locale.h"
#include "platform/net/ReceivedFile.h"
#include "platform/thread/GuiThread.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace {

const QString CRCR = QStringLiteral("\r\r");

QString percent(qint64 value)
{
    return QString::number(value) + QLatin1Char('%');
}

}  // namespace

QString FileOfferLine(const QString &senderLabel, const QString &fileName, qint32 size)
{
    QString name = fileName;
    for (QChar &c : name) {
        if (c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char('_');
    }
    return PeerCommandLine::join({QStringLiteral("SendFileCMD"), senderLabel, name, QString::number(size)});
}

std::optional<FileOffer> ParseFileOffer(const QString &line)
{
    QString rest = line;
    CutField(rest);
    FileOffer offer;
    offer.sender = CutField(rest);
    offer.name = CutField(rest);
    if (!FileChunkStream::parseSize(rest, offer.size))
        return std::nullopt;
    return offer;
}

struct FileTransfer::Shared : std::enable_shared_from_this<FileTransfer::Shared> {
    Shared(PeerSender &c, Options o) : client(c), options(std::move(o)) {}

    PeerSender &client;
    Options options;
    FileTransferView *view = nullptr;  // GUI thread only

    // The answer to the waiting offer: set by the buttons, cleared by the handler.
    mutable std::mutex offerMutex;
    std::condition_variable answered;
    bool accepted = false;
    bool refused = false;
    bool pending = false;

    // One send at a time on the one client.
    std::mutex sendMutex;

    // Work for the view, handed to the GUI thread.
    void show(std::function<void(FileTransferView &)> work)
    {
        gui_thread::post([self = shared_from_this(), work = std::move(work)] {
            if (self->view)
                work(*self->view);
        });
    }
    void log(const QString &text)
    {
        show([text](FileTransferView &v) { v.log(text); });
    }
    void progress(const QString &text)
    {
        show([text](FileTransferView &v) { v.setProgress(text); });
    }

    // The save dialog on the GUI thread; empty when cancelled or when the program is closing.
    QString askSavePath(const QString &suggested)
    {
        struct Answer {
            std::mutex mutex;
            QString path;
        };
        auto answer = std::make_shared<Answer>();
        gui_thread::runAndWait([self = shared_from_this(), answer, suggested] {
            if (AppClosing || !self->view)
                return;
            const QString path = self->view->askSavePath(suggested);
            std::lock_guard lock(answer->mutex);
            answer->path = path;
        });
        std::lock_guard lock(answer->mutex);
        return AppClosing ? QString() : answer->path;
    }

    void send(const FileContact &contact, const QString &path);
    void receive(PeerThread &AThread, const FileOffer &offer, const QString &name);
    void receiveInto(PeerThread &AThread, const FileOffer &offer, const QString &path);
};

FileTransfer::FileTransfer(PeerSender &client, Options options)
    : shared_(std::make_shared<Shared>(client, std::move(options)))
{
}

FileTransfer::~FileTransfer()
{
    shared_->view = nullptr;
}

void FileTransfer::setView(FileTransferView *view)
{
    shared_->view = view;
}

bool FileTransfer::sending() const
{
    return shared_->client.isConnected();
}

void FileTransfer::disconnect()
{
    shared_->client.disconnect();
}

void FileTransfer::startSend(const FileContact &contact, const QString &path)
{
    threads_.start([shared = shared_, contact, path] { shared->send(contact, path); });
}

void FileTransfer::Shared::send(const FileContact &contact, const QString &path)
{
    // A send broken by the disconnect question may still be ending: it goes first.
    std::lock_guard one(sendMutex);
    const QFileInfo info(path);
    if (info.size() > std::numeric_limits<qint32>::max()) {
        // The format carries sizes below 2 GiB only.
        log(QStringLiteral("Prompted: can not send this file, please compressed") + CRCR);
        return;
    }
    const auto size = qint32(info.size());
    if (!client.connect(contact.ip)) {
        log(QStringLiteral("Prompted: the current user is not online, Send failed!") + CRCR);
        return;
    }
    client.writeLine(FileOfferLine(PeerLabel(), info.fileName(), size));
    log(QStringLiteral("Prompted: send file to (") + contact.department + QStringLiteral(")") + contact.name
        + QStringLiteral(". the file \"") + info.fileName() + QStringLiteral("\", Waiting for response ...") + CRCR);
    QString reply;
    const auto result = client.readReply(reply);
    if (result == net::TcpConnection::LineResult::TimedOut || !client.accepts(reply)) {
        log(result == net::TcpConnection::LineResult::TimedOut
                ? QStringLiteral("Prompted: the other side did not respond for a long time, the system automatically "
                                 "disconnected")
                      + CRCR
                : QStringLiteral("Prompted: the other side refused to accept, Send failed!") + CRCR);
        client.disconnect();
        return;
    }
    log(QStringLiteral("Prompted: the other side agreed to receive, file is being sent ...") + CRCR);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("Prompted: can not send this file, please compressed") + CRCR);
        client.disconnect();
        return;
    }
    show([](FileTransferView &v) {
        v.setSendEnabled(false);
        v.setProgress(QStringLiteral("File has been sent 0%"));
        v.showProgress(true);
    });
    const qint64 pieces = FileChunkStream::pieceCount(size);
    const auto connection = client.connection();
    const bool sent = connection && FileChunkStream::send(*connection, file, size, 0, [&](qint64 piece, qint64) {
                          if (AppClosing)
                              return false;
                          if (piece < pieces)
                              progress(QStringLiteral("File has been sent ")
                                       + percent((piece + 1) * FileChunkStream::PieceSize / (size / 100)));
                          return true;
                      });
    // Written is not sent: up to megabytes may still wait in the kernel when the link dies. The
    // file counts as sent once the receiver's side has acknowledged its last byte.
    const bool delivered = sent && connection->waitAcknowledged();
    client.disconnect();
    log(delivered ? QStringLiteral("Prompted: file has been sent successfully!") + CRCR
                  : QStringLiteral("Prompted: disconnect connection, Send failed!") + CRCR);
    file.close();
    show([](FileTransferView &v) {
        v.setSendEnabled(true);
        v.showProgress(false);
    });
}

void FileTransfer::HandleSendFileCMD(PeerThread &AThread, const QString &Line)
{
    const auto offer = ParseFileOffer(Line);
    const QString name = offer ? net::ReceivedFileName(offer->name) : QString();
    if (!offer || name.isEmpty()) {
        AThread.writeLine(FileRefused);
        return;
    }
    {
        // The page has one pair of buttons: a second offer is refused while one is pending.
        std::lock_guard lock(shared_->offerMutex);
        if (shared_->pending) {
            AThread.writeLine(FileRefused);
            return;
        }
        shared_->pending = true;
        shared_->accepted = false;
        shared_->refused = false;
    }
    const workers::Group::Member handler(threads_);
    shared_->receive(AThread, *offer, name);
    std::lock_guard lock(shared_->offerMutex);
    shared_->pending = false;
}

void FileTransfer::Shared::receive(PeerThread &AThread, const FileOffer &offer, const QString &name)
{
    if (options.announce)
        options.announce(locale_fmt::TimeToStr(QTime::currentTime()) + offer.sender);
    log(QStringLiteral("Prompted: ") + offer.sender + QStringLiteral(" send file to you. \"") + offer.name
        + QStringLiteral("\" file size: ") + SizeText(QString::number(offer.size)) + CRCR);
    show([](FileTransferView &v) {
        v.showAnswerButtons(true);
        v.showProgress(true);
    });
    auto hideAll = [this] {
        show([](FileTransferView &v) {
            v.showAnswerButtons(false);
            v.showProgress(false);
        });
    };

    for (int n = options.answerTurns; n >= 1; --n) {
        if (AppClosing)
            break;
        progress(QStringLiteral("Response time: ") + QString::number(n / 2) + QStringLiteral(" seconds"));
        std::unique_lock lock(offerMutex);
        if (refused) {
            refused = false;
            lock.unlock();
            AThread.writeLine(FileRefused);
            hideAll();
            return;
        }
        if (accepted) {
            accepted = false;
            lock.unlock();
            show([](FileTransferView &v) { v.showAnswerButtons(false); });
            QString folder = ReceiveFolder(options.saveFolder ? options.saveFolder() : QString());
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            const QString path = askSavePath(folder + name);
            if (path.isEmpty()) {
                AThread.writeLine(FileRefused);
                hideAll();
                return;
            }
            receiveInto(AThread, offer, path);
            return;
        }
        // A click or the exit ends the turn at once; otherwise it lasts its time.
        answered.wait_for(lock, std::chrono::milliseconds(options.turnMs),
                          [this] { return accepted || refused || AppClosing; });
    }
    if (AppClosing)
        AThread.writeLine(FileRefused);
    else
        log(QStringLiteral("Prompted: response timeout, has been rejected by the system automatically!") + CRCR);
    hideAll();
}

void FileTransfer::Shared::receiveInto(PeerThread &AThread, const FileOffer &offer, const QString &path)
{
    // The bytes have no name in the folder until every announced one is there: a receive that
    // breaks off leaves nothing behind.
    const QFileInfo chosen(path);
    // Whatever folder was picked, the program's own folders never receive the file.
    net::ReceivedFileWriter file(ReceiveFolder(chosen.absolutePath()), chosen.fileName());
    if (!file.isOpen()) {
        // Nothing could be created there: the offer is refused as if the dialog was cancelled.
        AThread.writeLine(FileRefused);
        show([](FileTransferView &v) { v.showProgress(false); });
        log(QStringLiteral("Prompted: the document can not be saved in ") + chosen.absolutePath() + QStringLiteral(": ")
            + file.errorString() + CRCR);
        return;
    }
    AThread.writeLine(FileAccepted);
    const qint64 pieces = FileChunkStream::pieceCount(offer.size);
    bool writeFailed = false;
    const bool received = FileChunkStream::receive(
        AThread.connection(),
        [&](const char *bytes, qint64 count) {
            writeFailed = !file.write(bytes, count);
            return !writeFailed;
        },
        offer.size, 0, net::NoTimeout,
        [&](qint64 piece, qint64 done) {
            progress(QStringLiteral("Has been receiving ") + percent(piece < pieces ? done * 100 / offer.size : 100));
            return true;
        });
    const QString saved = received ? file.commit() : QString();
    show([](FileTransferView &v) {
        v.showAnswerButtons(false);
        v.showProgress(false);
    });
    if (!received && !writeFailed) {
        log(QStringLiteral("Prompted: disconnect connection, the document does not receive END!") + CRCR);
        return;
    }
    if (saved.isEmpty()) {
        log(QStringLiteral("Prompted: the document can not be saved, save path: ") + path + QStringLiteral(": ")
            + file.errorString() + CRCR);
        return;
    }
    log(QStringLiteral("Prompted: document has been received, save path: ") + saved + CRCR);
}

void FileTransfer::Button221Click()
{
    std::lock_guard lock(shared_->offerMutex);
    shared_->accepted = true;
    shared_->answered.notify_all();
}

void FileTransfer::Button222Click()
{
    std::lock_guard lock(shared_->offerMutex);
    shared_->refused = true;
    shared_->answered.notify_all();
}

bool FileTransfer::offerPending() const
{
    std::lock_guard lock(shared_->offerMutex);
    return shared_->pending;
}

bool FileTransfer::waitForWorkers(int ms)
{
    return threads_.waitAll(std::chrono::milliseconds(ms));
}

void RegisterFileTransferCommands(const std::weak_ptr<FileTransfer> &transfer)
{
    PeerCommands().add("SendFileCMD", [transfer](PeerThread &AThread, const QString &Line) {
        if (const auto t = transfer.lock())
            t->HandleSendFileCMD(AThread, Line);
    });
}

void UnregisterFileTransferCommands()
{
    PeerCommands().remove("SendFileCMD");
}
