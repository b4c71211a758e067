#include "conference/ui/RemoteAssistance.h"

#include "conference/rtc/SipText.h"
#include "conference/ui/CConferenceDlg.h"
#include "platform/ui/MessageBox.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QWidget>

namespace {

// VNC authentication takes eight characters.
constexpr int PasswordLength = 8;
constexpr int FirstPort = 5900;
// x11vnc tells its port once it listens; on a loaded machine that can take a while.
constexpr int StartMs = 30000;
const QString Server = QStringLiteral("x11vnc");
const QString Viewer = QStringLiteral("xtigervncviewer");

QString newPassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString out;
    for (int i = 0; i < PasswordLength; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return out;
}

void end(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

}  // namespace

CRemoteAssistance::CRemoteAssistance(QWidget *window, Send send, QObject *parent)
    : QObject(parent), window_(window), send_(std::move(send))
{
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&server_, &QProcess::finished, this, [this] {
        if (!peerUri_.isEmpty())
            send_(peerUri_, QStringLiteral("end"));
        peerUri_.clear();
        port_ = 0;
    });
}

CRemoteAssistance::~CRemoteAssistance()
{
    stop();
}

bool CRemoteAssistance::running() const
{
    return server_.state() != QProcess::NotRunning || viewer_.state() != QProcess::NotRunning;
}

bool CRemoteAssistance::share(const QString &peerUri)
{
    const QString host = CConferenceDlg::hostOfUri(peerUri);
    const QString display = qEnvironmentVariable("DISPLAY");
    if (host.isEmpty() || display.isEmpty() || running())
        return false;
    // The password reaches the server in a file that only this user reads and that the server
    // removes once it has read it.
    QTemporaryFile secret;
    secret.setAutoRemove(false);
    if (!secret.open())
        return false;
    const QString password = newPassword();
    secret.write(password.toLatin1() + '\n');
    secret.close();
    // Only the colleague's address is let in, for one viewer; the server ends when it leaves.
    server_.start(Server, {QStringLiteral("-display"), display, QStringLiteral("-allow"), host,
                           QStringLiteral("-passwdfile"), QStringLiteral("rm:") + secret.fileName(),
                           QStringLiteral("-autoport"), QString::number(FirstPort), QStringLiteral("-once"),
                           QStringLiteral("-noxdamage"), QStringLiteral("-nowf"), QStringLiteral("-quiet")});
    if (!server_.waitForStarted()) {
        QFile::remove(secret.fileName());
        return false;
    }
    // "PORT=5900" on its output once it listens.
    static const QRegularExpression portLine(QStringLiteral("PORT=(\\d+)"));
    QByteArray said;
    QDeadlineTimer deadline(StartMs);
    while (!deadline.hasExpired() && server_.state() == QProcess::Running) {
        server_.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
        said += server_.readAllStandardOutput();
        const auto match = portLine.match(QString::fromLatin1(said));
        if (match.hasMatch()) {
            port_ = match.captured(1).toInt();
            break;
        }
    }
    if (port_ == 0) {
        end(server_);
        return false;
    }
    peerUri_ = peerUri;
    send_(peerUri, QStringLiteral("offer;%1;%2").arg(port_).arg(password));
    return true;
}

void CRemoteAssistance::received(const QString &peerUri, const QString &line)
{
    const std::optional<AssistanceMessage> m = ReadAssistanceMessage(line);
    if (m && m->kind == AssistanceMessage::Kind::End) {
        if (CConferenceDlg::hostOfUri(peerUri) == CConferenceDlg::hostOfUri(peerUri_))
            end(viewer_);
        return;
    }
    if (!m || running())
        return;
    view(peerUri, m->port, m->password);
}

void CRemoteAssistance::view(const QString &peerUri, int port, const QString &password)
{
    const QString host = CConferenceDlg::hostOfUri(peerUri);
    if (!ui::confirm(window_, QStringLiteral("%1 offers to share the screen with you. View it?").arg(host),
                     QStringLiteral("Remote Assistance")))
        return;
    // The viewer takes the password from its environment, never from its command line.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VNC_PASSWORD"), password);
    viewer_.setProcessEnvironment(env);
    peerUri_ = peerUri;
    viewer_.start(Viewer, {QStringLiteral("%1::%2").arg(host).arg(port)});
}

void CRemoteAssistance::stop()
{
    end(viewer_);
    end(server_);
}
