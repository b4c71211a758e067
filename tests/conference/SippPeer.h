#pragma once
// sipp as an independent SIP peer on loopback: each run has a scenario, its own port and a time
// limit, so a test can never hang on it. The scenarios are made of the steps in tests/data/sipp.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include "tests/support/SocketTestSupport.h"

#include <algorithm>
#include <array>
#include <cstddef>

// Distinct UDP ports that nobody holds now, chosen below the system's ephemeral range (see
// socket_test::freeUdpPort): other tests may run at the same time.
template <std::size_t N>
std::array<quint16, N> freeUdpPorts()
{
    std::array<quint16, N> ports{};
    for (std::size_t i = 0; i < N; ++i) {
        do
            ports[i] = socket_test::freeUdpPort();
        while (std::find(ports.begin(), ports.begin() + i, ports[i]) != ports.begin() + i);
    }
    return ports;
}

class SippPeer {
public:
    SippPeer() = default;
    ~SippPeer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

    // A scenario written to a file of its own.
    QString scenario(const QString &name, const QString &xml)
    {
        const QString path = dir_.filePath(name + QStringLiteral(".xml"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(xml.toUtf8());
        return path;
    }

    // Starts sipp with `args` from local address and port `port`, ended after `limitSeconds` at
    // the latest.
    void start(quint16 port, const QStringList &args, int limitSeconds = 20,
               const QString &localIp = QStringLiteral("127.0.0.1"))
    {
        QStringList all{QStringLiteral("-i"),
                        localIp,
                        QStringLiteral("-p"),
                        QString::number(port),
                        QStringLiteral("-m"),
                        QStringLiteral("1"),
                        QStringLiteral("-timeout"),
                        QStringLiteral("%1s").arg(limitSeconds),
                        QStringLiteral("-timeout_error"),
                        QStringLiteral("-nostdin"),
                        QStringLiteral("-trace_msg"),
                        QStringLiteral("-message_file"),
                        dir_.filePath(QStringLiteral("messages.log"))};
        all += args;
        process_.setWorkingDirectory(dir_.path());
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral("sipp"), all);
        process_.waitForStarted(5000);
        waitUntilBound(port);
    }

    // Waits until sipp's socket holds `port` (it binds before it sends or can receive anything),
    // so that a peer's first request never goes to a port nobody listens on yet. Returns early
    // when sipp ended.
    bool waitUntilBound(quint16 port, int timeoutMs = 20000)
    {
        const QString hexPort = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
            QFile table(QStringLiteral("/proc/net/udp"));
            if (table.open(QIODevice::ReadOnly)) {
                // Each line: "sl local_address rem_address ...", local_address as HEXIP:HEXPORT.
                for (const QByteArray &line : table.readAll().split('\n')) {
                    const QList<QByteArray> fields = line.simplified().split(' ');
                    if (fields.size() > 1 && QString::fromLatin1(fields[1]).endsWith(hexPort))
                        return true;
                }
            }
            QThread::msleep(10);
        }
        return false;
    }

    bool finished() const { return process_.state() == QProcess::NotRunning; }
    // sipp's exit code: 0 when the scenario ran to its end.
    int exitCode() const { return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1; }
    QString messages() const
    {
        QFile f(dir_.filePath(QStringLiteral("messages.log")));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    // A client scenario: INVITE with an audio offer, expecting the final answer `code`; on 200 it
    // acknowledges, holds the call `holdMs` and hangs up.
    static QString inviteExpecting(int code, int holdMs = 0)
    {
        QString steps = scenarioSteps("invite.xml", {{QStringLiteral("code"), QString::number(code)}});
        if (code == 200)
            steps += scenarioSteps("hangup.xml", {{QStringLiteral("hold_ms"), QString::number(holdMs)}});
        return wrapped("invite", steps);
    }

    // The From of sipp's own address.
    static QString ownFrom() { return QStringLiteral("sip:sipp@[local_ip]:[local_port]"); }

    // A client scenario: one SIP MESSAGE with a UTF-8 text body, expecting `code`, with the From
    // `from` (sipp's own address unless told otherwise).
    static QString message(const QString &body, const QString &contentType = QStringLiteral("text/plain;charset=UTF-8"),
                           int code = 200, const QString &from = ownFrom())
    {
        return wrapped("message", messageStep(1, contentType, body, code, from));
    }
    static QString textMessage(const QString &body, int code, const QString &from = ownFrom())
    {
        return message(body, QStringLiteral("text/plain;charset=UTF-8"), code, from);
    }
    // A client scenario: an RFC 3994 typing notice ("active" or "idle"). Every MESSAGE is a
    // scenario (a Call-ID) of its own: a receiver drops a second message with a Call-ID it has
    // seen.
    static QString typing(const QString &state)
    {
        return message(isComposing(state), QStringLiteral("application/im-iscomposing+xml"));
    }
    static QString isComposing(const QString &state)
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<isComposing xmlns=\"urn:ietf:params:xml:ns:im-iscomposing\">"
                              "<state>%1</state><refresh>60</refresh></isComposing>")
            .arg(state);
    }
    // One MESSAGE of a scenario and its answer; `step` keeps the transactions apart.
    static QString messageStep(int step, const QString &contentType, const QString &body, int code = 200,
                               const QString &from = ownFrom())
    {
        return scenarioSteps("message.xml", {{QStringLiteral("from"), from},
                                             {QStringLiteral("step"), QString::number(step)},
                                             {QStringLiteral("content_type"), contentType},
                                             {QStringLiteral("body"), body},
                                             {QStringLiteral("code"), QString::number(code)}});
    }

    // A server scenario: answers an INVITE with `code` and waits for its ACK.
    static QString answerWith(int code)
    {
        return wrapped("answer", scenarioSteps("answer.xml", {{QStringLiteral("code"), QString::number(code)}}));
    }

    // The steps of a file of the scenario folder that the end-to-end tests read too, each
    // "{name}" replaced by its value in one pass (a value is never searched again).
    static QString scenarioSteps(const char *file, const QHash<QString, QString> &values)
    {
        // The build names the folder (tests/data/sipp) for every test that includes this file.
        QFile f(QStringLiteral(TAV_SIPP_STEPS_DIR "/") + QLatin1String(file));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("sipp scenario steps %s are missing", qPrintable(f.fileName()));
        const QString text = QString::fromUtf8(f.readAll());
        static const QRegularExpression placeholder(QStringLiteral(R"(\{(\w+)\})"));
        QString out;
        qsizetype done = 0;
        for (QRegularExpressionMatchIterator it = placeholder.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const auto value = values.constFind(m.captured(1));
            if (value == values.cend())
                qFatal("sipp scenario steps %s: no value for %s", file, qPrintable(m.captured(0)));
            out.append(QStringView(text).mid(done, m.capturedStart() - done));
            out.append(*value);
            done = m.capturedEnd();
        }
        out.append(QStringView(text).mid(done));
        return out;
    }
    static QString wrapped(const char *name, const QString &steps)
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scenario name=\"%1\">\n%2</scenario>\n")
            .arg(QLatin1String(name), steps);
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
};
