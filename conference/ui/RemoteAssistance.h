#pragma once
// "Remote Assistance": the user shares this desktop (the X display) with the colleague of the
// current session. A VNC server (x11vnc) serves the display on the address toward the colleague,
// to the colleague's address alone, for one viewer, with a password made for this share, which
// goes to the colleague over the session together with the port. The colleague's parlex asks its
// user and opens a VNC viewer (TigerVNC) on it. The server ends when its viewer leaves, when
// nobody comes within a minute, or when the colleague says no.
//
// Nothing here waits on the window's thread: the server's port and the ends of the processes
// arrive as events, and the status ("Connecting", "Disconnecting") tells what is under way. An
// offer is asked about in a question that leaves the window and the engine running; while it is
// open a newer offer of the same colleague replaces the one asked about, and offers from anyone
// else are refused, as they are while a viewer runs.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;

class CRemoteAssistance : public QObject {
    Q_OBJECT
public:
    // `send` carries one line to the colleague named by a SIP URI.
    using Send = std::function<void(const QString &peerUri, const QString &line)>;
    // Where the share listens: the address of this machine toward a host (empty when none).
    using LocalAddress = std::function<QString(const QString &host)>;
    CRemoteAssistance(QWidget *window, Send send, LocalAddress localAddress, QObject *parent = nullptr);
    ~CRemoteAssistance() override;

    // Starts serving the display to the colleague; the offer goes out once the server listens.
    // False when it cannot start.
    bool share(const QString &peerUri);
    // A line from a colleague: an offer (the user is asked), the colleague's "no" to our share,
    // or the end of the colleague's share.
    void received(const QString &peerUri, const QString &line);
    // Ends the share, the viewing and the question; the processes end by themselves shortly.
    void stop();
    // A share or a viewer runs (or is still starting or ending).
    bool running() const;
    // The port the share listens on, 0 when none.
    int port() const { return port_; }
    // "Connecting" while the share starts, "Disconnecting" while it or the viewer ends, else empty.
    QString statusText() const { return status_; }
    // The question about an offer, while it is open.
    QMessageBox *question() const { return question_; }

    // How long the server has to tell its port, and a process to end once asked to.
    static constexpr int StartMs = 30000;
    static constexpr int EndMs = 5000;

signals:
    void statusChanged(const QString &text);

private:
    struct Offer {
        QString peerUri;
        int port = 0;
        QString password;
    };
    void ask(const Offer &offer);
    void answered(bool view);
    void view(const Offer &offer);
    void readPort();
    void end(QProcess &process);
    void setStatus(const QString &text);
    void updateStatus();

    QPointer<QWidget> window_;
    Send send_;
    LocalAddress localAddress_;
    QProcess server_;
    QProcess viewer_;
    QTimer startLimit_;
    QByteArray said_;
    QString secretFile_;
    QString password_;
    // The colleague of the share, and of the viewing.
    QString peerUri_;
    QString viewedUri_;
    int port_ = 0;
    std::optional<Offer> pending_;
    QPointer<QMessageBox> question_;
    QString status_;
};
