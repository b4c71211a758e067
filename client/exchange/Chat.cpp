#include "client/exchange/Chat.h"

#include "client/core/Globals.h"
#include "client/exchange/PeerDirectory.h"
#include "client/exchange/PeerSender.h"
#include "platform/net/UdpSocket.h"
#include "platform/thread/GuiThread.h"
#include "platform/thread/WorkerGroup.h"

#include <QPointer>

#include <chrono>
#include <deque>
#include <mutex>

// The probes waiting, and the worker that drains them: it ends when nothing is left, and the
// next probe starts another. The group is the last member, so that it joins the worker before
// the queue goes.
struct ChatService::Probes {
    std::mutex mutex;
    std::deque<std::function<void()>> jobs;
    bool draining = false;
    workers::Group worker;

    void add(std::function<void()> job)
    {
        std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
        if (draining)
            return;
        draining = worker.start([this] { drain(); });
    }

    void drain()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::lock_guard lock(mutex);
                if (jobs.empty()) {
                    draining = false;
                    return;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }
};

ChatService::ChatService(const PeerCheck &check, Options options, QObject *parent)
    : QObject(parent), check_(check), options_(options), socket_(new net::UdpSocket(this)),
      probes_(std::make_unique<Probes>())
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
    probes_->worker.waitAll(std::chrono::milliseconds(waitMs));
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
    const ReceivedChat chat = ShownChat(ReadChatDatagram(payload), QDateTime::currentDateTime(), sender->department,
                                        sender->name);
    emit logged(PeerChatEntry(chat));
    emit received(chat.header);
}

void ChatService::UDP1Unreachable()
{
    emit logged(NotOnlineEntry());
}
