#pragma once
// The intranet chat's engine (UDP1): one datagram per text to the contact's chat port, after a
// short probe of the contact's command port so that a colleague whose velbo is not running is
// reported at once; received datagrams from this machine or a colleague go to the log, under the
// name of the directory entry at their source address and the time they arrived.
//
// Lives on the GUI thread, which owns the socket. The probe runs on a worker of its own so that
// the window never waits for it; probes run one after the other, so texts leave in the order
// they were sent.

#include "client/exchange/ChatDatagram.h"
#include "client/exchange/PeerServer.h"

#include <QObject>

#include <functional>
#include <memory>

namespace net {
class UdpSocket;
}
class PeerCheck;

// The chat partner: a row of the staff directory.
struct ChatContact {
    QString name;
    QString department;
    QString ip;
};

class ChatService : public QObject {
    Q_OBJECT
public:
    struct Options {
        quint16 localPort = ChatPort;                        // UDP1's own port
        quint16 remotePort = ChatPort;                       // the peers' chat port
        quint16 probePort = PeerCommandServer::DefaultPort;  // the peers' command port
    };

    ChatService(const PeerCheck &check, Options options, QObject *parent = nullptr);
    ~ChatService() override;

    // Opens UDP1 on the chat port.
    bool bind(QString *error = nullptr);
    // Closes UDP1 and waits (at most `waitMs`) for a running probe.
    void close(int waitMs = 2000);
    quint16 port() const;
    // Datagrams dropped for their source's rate so far (DatagramsPerSourcePerSecond).
    quint64 droppedDatagrams() const;

    // Steps after the own text is in the log: the probe, then the datagram with a freshly taken
    // date and time, or the not-online line when the probe fails.
    void send(const ChatContact &contact, const QString &text);

    // UDP1DataReceived: a datagram, or (negative byte count) a refusal of the peer's chat port.
    void UDP1DataReceived(const QByteArray &payload, const QString &fromIp);
    void UDP1Unreachable();

signals:
    // Every line for the log, on the GUI thread.
    void logged(const ChatLogEntry &entry);
    // A chat line arrived (after it is in the log): the header for the notification.
    void received(const QString &header);

private:
    struct Probes;
    void sendDatagram(const ChatContact &contact, const QString &text);

    const PeerCheck &check_;
    Options options_;
    net::UdpSocket *socket_;
    std::unique_ptr<Probes> probes_;
};
