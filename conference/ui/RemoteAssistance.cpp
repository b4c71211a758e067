#include "conference/ui/RemoteAssistance.h"

#include "conference/rtc/SipText.h"
#include "conference/ui/CConferenceDlg.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QWidget>

namespace {

// VNC authentication takes eight characters.
constexpr int PasswordLength = 8;
constexpr int FirstPort = 5900;
// The share ends when no viewer has come within this many seconds.
constexpr int IdleSeconds = 60;
// At the program's end the processes get this long to end before they are killed.
constexpr int LastEndMs = 1000;
const QString Server = QStringLiteral("x11vnc");
const QString Viewer = QStringLiteral("xtigervncviewer");
const QString Connecting = QStringLiteral("Connecting");
const QString Disconnecting = QStringLiteral("Disconnecting");

QString newPassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString out;
    for (int i = 0; i < PasswordLength; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return out;
}

bool sameHost(const QString &a, const QString &b)
{
    return !a.isEmpty() && CConferenceDlg::hostOfUri(a) == CConferenceDlg::hostOfUri(b);
}

}  // namespace

CRemoteAssistance::CRemoteAssistance(QWidget *window, Send send, LocalAddress localAddress, QObject *parent)
    : QObject(parent), window_(window), send_(std::move(send)), localAddress_(std::move(localAddress))
{
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&server_, &QProcess::readyReadStandardOutput, this, &CRemoteAssistance::readPort);
    connect(&server_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            QFile::remove(secretFile_);
            peerUri_.clear();
            updateStatus();
        }
    });
    connect(&server_, &QProcess::finished, this, [this] {
        startLimit_.stop();
        // The server removes its password file once it has read it; one that never got so far
        // leaves it behind.
        if (!secretFile_.isEmpty())
            QFile::remove(secretFile_);
        if (!peerUri_.isEmpty() && port_ != 0)
            send_(peerUri_, QStringLiteral("end"));
        peerUri_.clear();
        port_ = 0;
        said_.clear();
        updateStatus();
    });
    connect(&viewer_, &QProcess::finished, this, [this] {
        viewedUri_.clear();
        updateStatus();
    });
    connect(&viewer_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            viewedUri_.clear();
            updateStatus();
        }
    });
    // A server that has not told its port in time is ended.
    startLimit_.setSingleShot(true);
    startLimit_.setInterval(StartMs);
    connect(&startLimit_, &QTimer::timeout, this, [this] {
        if (port_ != 0)
            return;
        peerUri_.clear();
        end(server_);
    });
}

CRemoteAssistance::~CRemoteAssistance()
{
    // What ends now is told to nobody: the window that shows the status may be gone already.
    server_.disconnect();
    viewer_.disconnect();
    blockSignals(true);
    delete question_;
    // The program ends: nothing may listen afterwards.
    for (QProcess *p : {&viewer_, &server_}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(LastEndMs)) {
            p->kill();
            p->waitForFinished(LastEndMs);
        }
    }
    if (!secretFile_.isEmpty())
        QFile::remove(secretFile_);
}

bool CRemoteAssistance::running() const
{
    return server_.state() != QProcess::NotRunning || viewer_.state() != QProcess::NotRunning;
}

void CRemoteAssistance::setStatus(const QString &text)
{
    if (text == status_)
        return;
    status_ = text;
    emit statusChanged(status_);
}

void CRemoteAssistance::updateStatus()
{
    // What was asked to end and has not yet ended is ending; a server without a port starts.
    const bool ending = (server_.state() != QProcess::NotRunning && peerUri_.isEmpty())
                        || (viewer_.state() != QProcess::NotRunning && viewedUri_.isEmpty());
    if (ending)
        setStatus(Disconnecting);
    else if (server_.state() != QProcess::NotRunning && port_ == 0)
        setStatus(Connecting);
    else
        setStatus(QString());
}

bool CRemoteAssistance::share(const QString &peerUri)
{
    const QString host = CConferenceDlg::hostOfUri(peerUri);
    const QString display = qEnvironmentVariable("DISPLAY");
    if (host.isEmpty() || display.isEmpty() || running())
        return false;
    // The server listens on the address the colleague reaches, not on every address.
    const QString local = localAddress_ ? localAddress_(host) : QString();
    if (local.isEmpty())
        return false;
    // The password reaches the server in a file that only this user reads and that the server
    // removes once it has read it.
    QTemporaryFile secret;
    secret.setAutoRemove(false);
    if (!secret.open())
        return false;
    password_ = newPassword();
    secret.write(password_.toLatin1() + '\n');
    secret.close();
    secretFile_ = secret.fileName();
    peerUri_ = peerUri;
    port_ = 0;
    said_.clear();
    // Only the colleague's address is let in, for one viewer (a second is refused, never let in
    // beside the first); the server ends when that viewer leaves or when none comes in time. It
    // listens on that one IPv4 address and on no IPv6 address at all: left to itself, its VNC
    // library listens on port 5900 of every IPv6 address too, whatever -noipv6 says.
    server_.start(Server, {QStringLiteral("-display"),
                           display,
                           QStringLiteral("-listen"),
                           local,
                           QStringLiteral("-noipv6"),
                           QStringLiteral("-rfbportv6"),
                           QStringLiteral("-1"),
                           QStringLiteral("-allow"),
                           host,
                           QStringLiteral("-passwdfile"),
                           QStringLiteral("rm:") + secretFile_,
                           QStringLiteral("-autoport"),
                           QString::number(FirstPort),
                           QStringLiteral("-once"),
                           QStringLiteral("-nevershared"),
                           QStringLiteral("-dontdisconnect"),
                           QStringLiteral("-timeout"),
                           QString::number(IdleSeconds),
                           QStringLiteral("-noxdamage"),
                           QStringLiteral("-nowf"),
                           QStringLiteral("-quiet")});
    startLimit_.start();
    updateStatus();
    return true;
}

void CRemoteAssistance::readPort()
{
    said_ += server_.readAllStandardOutput();
    if (port_ != 0 || peerUri_.isEmpty())
        return;
    // "PORT=5900" on its output once it listens.
    static const QRegularExpression portLine(QStringLiteral("PORT=(\\d+)"));
    const auto match = portLine.match(QString::fromLatin1(said_));
    if (!match.hasMatch())
        return;
    port_ = match.captured(1).toInt();
    startLimit_.stop();
    said_.clear();
    send_(peerUri_, QStringLiteral("offer;%1;%2").arg(port_).arg(password_));
    password_.clear();
    updateStatus();
}

void CRemoteAssistance::received(const QString &peerUri, const QString &line)
{
    const std::optional<AssistanceMessage> message = ReadAssistanceMessage(line);
    if (!message)
        return;
    if (message->kind == AssistanceMessage::Kind::End) {
        // The colleague ended its share: the question about it goes, or the viewing ends.
        if (pending_ && sameHost(pending_->peerUri, peerUri)) {
            pending_.reset();
            delete question_;
        }
        if (sameHost(viewedUri_, peerUri)) {
            viewedUri_.clear();
            end(viewer_);
        }
        return;
    }
    if (message->kind == AssistanceMessage::Kind::Refuse) {
        // The colleague will not view our share: nobody is to come.
        if (sameHost(peerUri_, peerUri)) {
            peerUri_.clear();
            end(server_);
        }
        return;
    }
    const Offer offer{peerUri, message->port, message->password};
    // The colleague asked about offers again: the newest is the one the answer takes.
    if (question_ && pending_ && sameHost(pending_->peerUri, peerUri)) {
        pending_ = offer;
        return;
    }
    // One question, one viewer, one share at a time; anything else is refused at once.
    if (question_ || running()) {
        send_(peerUri, QStringLiteral("refuse"));
        return;
    }
    ask(offer);
}

void CRemoteAssistance::ask(const Offer &offer)
{
    pending_ = offer;
    const QString host = CConferenceDlg::hostOfUri(offer.peerUri);
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Remote Assistance"),
                                QStringLiteral("%1 offers to share the screen with you. View it?").arg(host),
                                QMessageBox::Yes | QMessageBox::No, window_);
    box->setObjectName(QStringLiteral("RemoteAssistanceQuestion"));
    box->button(QMessageBox::Yes)->setObjectName(QStringLiteral("Yes"));
    box->button(QMessageBox::No)->setObjectName(QStringLiteral("No"));
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    // The question leaves every window working, and the engine with them.
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box](int result) {
        if (question_ == box)
            answered(result == QMessageBox::Yes);
    });
    question_ = box;
    box->show();
}

void CRemoteAssistance::answered(bool yes)
{
    question_ = nullptr;
    const std::optional<Offer> offer = std::exchange(pending_, std::nullopt);
    if (!offer)
        return;
    if (!yes || running()) {
        send_(offer->peerUri, QStringLiteral("refuse"));
        return;
    }
    view(*offer);
}

void CRemoteAssistance::view(const Offer &offer)
{
    const QString host = CConferenceDlg::hostOfUri(offer.peerUri);
    // The viewer takes the password from its environment, never from its command line.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VNC_PASSWORD"), offer.password);
    viewer_.setProcessEnvironment(env);
    viewedUri_ = offer.peerUri;
    viewer_.start(Viewer, {QStringLiteral("%1::%2").arg(host).arg(offer.port)});
    updateStatus();
}

void CRemoteAssistance::end(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    // One that does not end when asked is killed; its end arrives as an event either way.
    const qint64 pid = p.processId();
    QTimer::singleShot(EndMs, &p, [&p, pid] {
        if (p.state() != QProcess::NotRunning && p.processId() == pid)
            p.kill();
    });
    updateStatus();
}

void CRemoteAssistance::stop()
{
    pending_.reset();
    delete question_;
    // The colleague's viewer goes with the share.
    if (!peerUri_.isEmpty() && port_ != 0)
        send_(peerUri_, QStringLiteral("end"));
    viewedUri_.clear();
    peerUri_.clear();
    end(viewer_);
    end(server_);
    updateStatus();
}
