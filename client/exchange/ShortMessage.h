#pragma once
// Short messages: small texts stored in the table `message` on both ends, travelling as one UDP
// datagram to port 8138 of each recipient, with no reply and no delivery check.
//
// A ShortMessageDatagram is GBK text, exactly: the sender's user name, "|", its dotted IPv4
// address, "|", the content. No terminator. The receiver cuts at the first and the second "|"
// (after decoding: "|" can be a GBK trail byte), so the content may itself hold "|".
//
// Rows of `message`: kind "1" received (state "New", then "Read"), kind "2" sent (state "Sent" or
// "Failure"); `name` is the sender's name or the recipients' text, `ip` the sender's address.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace db {
class Connection;
}
namespace net {
class UdpSocket;
}
class PeerCheck;

inline constexpr quint16 ShortMessagePort = 8138;
// The most characters of content a message holds.
inline constexpr int ShortMessageContentLimit = 200;

namespace message_text {
inline const QString Received = QStringLiteral("1");
inline const QString Sent = QStringLiteral("2");
inline const QString New = QStringLiteral("New");
inline const QString Read = QStringLiteral("Read");
inline const QString SentState = QStringLiteral("Sent");
inline const QString Failure = QStringLiteral("Failure");
}  // namespace message_text

struct ShortMessageDatagram {
    QString name;
    QString ip;
    QString content;
};

QByteArray BuildShortMessageDatagram(const QString &userName, const QString &ip, const QString &content);
// Nothing when the text holds fewer than two "|".
std::optional<ShortMessageDatagram> ParseShortMessageDatagram(const QByteArray &payload);

// Appends the received row (kind "1", state "New", the given arrival time) with at most
// ShortMessageContentLimit characters of content. False with `error` set when the row could not
// be written.
bool StoreReceivedShortMessage(db::Connection &connection, const ShortMessageDatagram &message,
                               const QDateTime &arrived, QString *error = nullptr);

// Hands the datagram to each recipient's port in order. False at the first one the network
// refuses (no address, socket error); the recipients after it get nothing.
bool SendShortMessage(net::UdpSocket &socket, const QStringList &ips, const QByteArray &datagram,
                      quint16 port = ShortMessagePort);

// The receiver of the whole program (UDP2): a datagram from this machine or a colleague is stored
// and announced; one from anybody else, or one that is not a short message, is dropped, and so is
// what one address sends beyond DatagramsPerSourcePerSecond. The row's name and address are
// those of the directory entry at the datagram's source address (the local user at an address of
// this machine), whatever the datagram says. Lives on the GUI thread.
class ShortMessageReceiver : public QObject {
    Q_OBJECT
public:
    // `stored` runs on the GUI thread after each stored message.
    ShortMessageReceiver(db::Connection &connection, const PeerCheck &check, std::function<void()> stored,
                         QObject *parent = nullptr);
    ~ShortMessageReceiver() override;

    bool bind(quint16 port = ShortMessagePort, QString *error = nullptr);
    void close();
    quint16 port() const;
    // Datagrams dropped for their source's rate so far.
    quint64 droppedDatagrams() const;

    // UDP2DataReceived: one datagram from `fromIp`.
    void UDP2DataReceived(const QByteArray &payload, const QString &fromIp);

private:
    db::Connection &connection_;
    const PeerCheck &check_;
    std::function<void()> stored_;
    net::UdpSocket *socket_;
};
