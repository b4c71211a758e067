/*
 * Builds, sends, receives and stores short messages. On the receiving side the socket's signal
 * leads to UDP2DataReceived, which checks the source address, parses the payload, replaces the
 * claimed sender with the directory's entry, writes the row and then calls `stored_`. The sending
 * functions keep no state and leave the storing of the sent row to their caller.
 */
#include "client/exchange/ShortMessage.h"

#include "client/exchange/PeerDirectory.h"
#include "platform/ansi/Ansi.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/net/UdpSocket.h"

QByteArray BuildShortMessageDatagram(const QString &userName, const QString &ip, const QString &content)
{
    return ansi::encode(userName + QLatin1Char('|') + ip + QLatin1Char('|') + content);
}

std::optional<ShortMessageDatagram> ParseShortMessageDatagram(const QByteArray &payload)
{
    const QString text = ansi::decode(payload);
    const qsizetype first = text.indexOf(QLatin1Char('|'));
    if (first < 0)
        return std::nullopt;
    const qsizetype second = text.indexOf(QLatin1Char('|'), first + 1);
    if (second < 0)
        return std::nullopt;
    return ShortMessageDatagram{text.left(first), text.mid(first + 1, second - first - 1), text.mid(second + 1)};
}

bool StoreReceivedShortMessage(db::Connection &connection, const ShortMessageDatagram &message,
                               const QDateTime &arrived, QString *error)
{
    db::Query q(connection, QStringLiteral("insert into message (name, ip, [time], content, kind, state) "
                                           "values (:name, :ip, :time, :content, :kind, :state)"));
    q.bind(QStringLiteral("name"), message.name);
    q.bind(QStringLiteral("ip"), message.ip);
    q.bind(QStringLiteral("time"), locale_fmt::DateTimeToStr(arrived));
    // The limit is applied here because the parser takes content of any length: of 250 characters
    // the first 200 are stored.
    q.bind(QStringLiteral("content"), message.content.left(ShortMessageContentLimit));
    q.bind(QStringLiteral("kind"), message_text::Received);
    q.bind(QStringLiteral("state"), message_text::New);
    if (q.ExecSQL())
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

bool SendShortMessage(net::UdpSocket &socket, const QStringList &ips, const QByteArray &datagram, quint16 port)
{
    for (const QString &ip : ips) {
        if (!socket.sendTo(ip, port, datagram))
            return false;
    }
    // True means that the socket took every datagram, not that anyone received it; an empty list
    // gives true as well.
    return true;
}

// The connection and the check are kept as references and must outlive the receiver. The socket is
// its child object, so Qt deletes it along with the receiver.
ShortMessageReceiver::ShortMessageReceiver(db::Connection &connection, const PeerCheck &check,
                                           std::function<void()> stored, QObject *parent)
    : QObject(parent), connection_(connection), check_(check), stored_(std::move(stored)),
      socket_(new net::UdpSocket(this))
{
    connect(socket_, &net::UdpSocket::datagram, this,
            [this](const QByteArray &payload, const QString &fromIp, quint16) { UDP2DataReceived(payload, fromIp); });
    socket_->setSourceRateLimit(DatagramsPerSourcePerSecond);
}

ShortMessageReceiver::~ShortMessageReceiver() = default;

bool ShortMessageReceiver::bind(quint16 port, QString *error)
{
    return socket_->bind(port, error);
}

void ShortMessageReceiver::close()
{
    socket_->close();
}

quint16 ShortMessageReceiver::port() const
{
    return socket_->localPort();
}

quint64 ShortMessageReceiver::droppedDatagrams() const
{
    return socket_->droppedDatagrams();
}

void ShortMessageReceiver::UDP2DataReceived(const QByteArray &payload, const QString &fromIp)
{
    // The source is tested before the payload is decoded, so datagrams from strangers cost no
    // parsing.
    if (!check_.accepts(fromIp, false, {}))
        return;
    auto message = ParseShortMessageDatagram(payload);
    const auto sender = check_.senderAt(fromIp);
    if (!message || !sender)
        return;
    // The sender is who sits at the address, not who the datagram says it is.
    message->name = sender->name;
    message->ip = fromIp;
    // A row that cannot be written is dropped without notice, and `stored_` is not called, so it
    // announces only messages that are in the table.
    if (!StoreReceivedShortMessage(connection_, *message, QDateTime::currentDateTime()))
        return;
    if (stored_)
        stored_();
}
