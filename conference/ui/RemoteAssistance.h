#pragma once
// "Remote Assistance": the user shares this desktop (the X display) with the colleague of the
// current session. A VNC server (x11vnc) serves the display to the colleague's address alone,
// with a password made for this share, which goes to the colleague over the session together
// with the port. The colleague's parlex asks its user and opens a VNC viewer (TigerVNC) on it.
// The server serves one viewer and ends when it leaves; stop() ends either side at once.

#include <QObject>
#include <QPointer>
#include <QProcess>

#include <functional>

class QWidget;

class CRemoteAssistance : public QObject {
    Q_OBJECT
public:
    // `send` carries one line to the colleague named by a SIP URI.
    using Send = std::function<void(const QString &peerUri, const QString &line)>;
    CRemoteAssistance(QWidget *window, Send send, QObject *parent = nullptr);
    ~CRemoteAssistance() override;

    // Starts serving the display to the colleague and offers the share. False when it cannot.
    bool share(const QString &peerUri);
    // A line from a colleague: an offer (the user is asked) or the end of the colleague's share.
    void received(const QString &peerUri, const QString &line);
    // Ends the share or the viewing; nothing listens afterwards.
    void stop();
    bool running() const;
    // The port the share listens on, 0 when none.
    int port() const { return port_; }

private:
    void view(const QString &peerUri, int port, const QString &password);

    QPointer<QWidget> window_;
    Send send_;
    QProcess server_;
    QProcess viewer_;
    QString peerUri_;
    int port_ = 0;
};
