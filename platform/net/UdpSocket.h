#pragma once
// A UDP socket on the GUI thread: bound to a port on every IPv4 address, read when the event loop
// sees it readable, one datagram per signal.
//
// The socket asks the kernel for the ICMP errors of what it sent (IP_RECVERR). Without that an
// unconnected UDP socket on Linux never learns that a datagram found no listener; with it, a
// "port unreachable" answer to one of its datagrams is reported as `unreachable` with the address
// the datagram was sent to.

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace net {

class UdpSocket : public QObject {
    Q_OBJECT
public:
    // The most that is read of one datagram; the rest of a longer one is dropped.
    static constexpr int MaxDatagram = 2048;

    explicit UdpSocket(QObject *parent = nullptr);
    ~UdpSocket() override;
    UdpSocket(const UdpSocket &) = delete;
    UdpSocket &operator=(const UdpSocket &) = delete;

    // Opens the socket on `port` of every IPv4 address (0: a port chosen by the system). An
    // open socket is closed first. False with `error` set when the port cannot be had.
    bool bind(quint16 port, QString *error = nullptr);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    quint16 localPort() const { return localPort_; }

    // Hands one datagram to the network. Opens the socket on a system port when it is not open.
    // False with `error` set when `ip` is no dotted IPv4 address or the socket refuses it.
    bool sendTo(const QString &ip, quint16 port, const QByteArray &payload, QString *error = nullptr);

signals:
    void datagram(const QByteArray &payload, const QString &fromIp, quint16 fromPort);
    void unreachable(const QString &ip, quint16 port);

private:
    void readReady();
    bool readError();
    bool readDatagram();

    int fd_ = -1;
    quint16 localPort_ = 0;
    QSocketNotifier *notifier_ = nullptr;
};

}  // namespace net
