#include "client/exchange/Chat.h"

#include "client/core/Globals.h"
#include "client/exchange/PeerDirectory.h"
#include "client/exchange/PeerSender.h"
#include "platform/net/UdpSocket.h"
#include "platform/thread/GuiThread.h"

#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// The probes waiting, and whether a worker is draining them. The worker ends (and frees itself)
// when nothing is left.
struct ChatService::Probes : std::enable_shared_from_this<ChatService::Probes> {
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    bool running = false;

    void add(std::function<void()> job)
    {
        std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
        if (running)
            return;
        running = true;
        std::thread([self = shared_from_this()] { self->drain(); }).detach();
    }

    void drain()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::lock_guard lock(mutex);
                if (jobs.empty()) {
                    running = false;
                    idle.notify_all();
                    return;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }

    bool waitIdle(int ms)
    {
        std::unique_lock lock(mutex);
        return idle.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !running; });
    }
};

ChatService::ChatService(const PeerCheck &check, Options options, QObject *parent)
    : QObject(parent), check_(check), options_(options), socket_(new net::UdpSocket(this)),
      probes_(std::make_shared<Probes>())
{
    connect(socket_, &net::UdpSocket::datagram, this,
            [this](const QByteArray &payload, const QString &fromIp, quint16) { UDP1DataReceived(payload, fromIp); });
    connect(socket_, &net::UdpSocket::unreachable, this, [this] { UDP1Unreachable(); });
    socket_->setSourceRateLimit(DatagramsPerSourcePerSecond);
}

ChatService::~ChatService()
{
    close();
}

bool ChatService::bind(QString *error)
{
    return socket_->bind(options_.localPort, error);
}

void ChatService::close(int waitMs)
{
    socket_->close();
    probes_->waitIdle(waitMs);
}

quint16 ChatService::port() const
{
    return socket_->localPort();
}

quint64 ChatService::droppedDatagrams() const
{
    return socket_->droppedDatagrams();
}

void ChatService::send(const ChatContact &contact, const QString &text)
{
    QPointer<ChatService> self(this);
    const quint16 probePort = options_.probePort;
    probes_->add([self, contact, text, probePort] {
        if (AppClosing)
            return;
        // The chat probe: a connect with its short time-out, nothing written or read.
        PeerSender probe(SenderKind::ChatProbe);
        probe.setPeerPort(probePort);
        const bool online = probe.connect(contact.ip);
        probe.disconnect();
        gui_thread::post([self, contact, text, online] {
            if (!self || AppClosing)
                return;
            if (online)
                self->sendDatagram(contact, text);
            else
                emit self->logged(ProbeFailedEntry(text));
        });
    });
}

void ChatService::sendDatagram(const ChatContact &contact, const QString &text)
{
    socket_->sendTo(contact.ip, options_.remotePort,
                    BuildChatDatagram(QDateTime::currentDateTime(), CurrentDepartment, CurrentUserName, text));
}

void ChatService::UDP1DataReceived(const QByteArray &payload, const QString &fromIp)
{
    if (!check_.accepts(fromIp, false, {}))
        return;
    // The line goes under who is at the source address, as short messages do: the header the
    // datagram brings could name anybody.
    const auto sender = check_.senderAt(fromIp);
    if (!sender)
        return;
    const ReceivedChat chat =
        ShownChat(ReadChatDatagram(payload), QDateTime::currentDateTime(), sender->department, sender->name);
    emit logged(PeerChatEntry(chat));
    emit received(chat.header);
}

void ChatService::UDP1Unreachable()
{
    emit logged(NotOnlineEntry());
}
