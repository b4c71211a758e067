#pragma once
// A UDP socket on the GUI thread: bound to a port on every IPv4 address, read when the event loop
// sees it readable, one datagram per signal.
//
// The socket asks the kernel for the ICMP errors of what it sent (IP_RECVERR). Without that an
// unconnected UDP socket on Linux never learns that a datagram found no listener; with it, a
// "port unreachable" answer to one of its datagrams is reported as `unreachable` with the address
// the datagram was sent to.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>

class QSocketNotifier;

namespace net {

class UdpSocket : public QObject {
    Q_OBJECT
public:
    // The most that is read of one datagram; the rest of a longer one is dropped.
    static constexpr int MaxDatagram = 2048;
    // The most datagrams read at one wake of the event loop; the rest wait for the next, so that
    // a flood never holds the thread that owns the socket.
    static constexpr int MaxDatagramsPerWake = 64;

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

    // At most `perSecond` datagrams of one source address are passed on within a second (a
    // window that opens with the first datagram after the last one closed); the others are read
    // and dropped unseen, and counted. 0, the default, passes everything.
    void setSourceRateLimit(int perSecond);
    quint64 droppedDatagrams() const { return dropped_; }

signals:
    void datagram(const QByteArray &payload, const QString &fromIp, quint16 fromPort);
    void unreachable(const QString &ip, quint16 port);

private:
    void readReady();
    bool readError();
    bool readDatagram();
    bool admit(quint32 source);

    int fd_ = -1;
    int perSecond_ = 0;
    std::chrono::steady_clock::time_point windowStart_{};
    QHash<quint32, int> windowCounts_;
    quint64 dropped_ = 0;
    quint16 localPort_ = 0;
    QSocketNotifier *notifier_ = nullptr;
};

}  // namespace net
