// Two RTC clients call each other on loopback with real audio: a PulseAudio server of the test's
// own with a null sink and a sine source stands in for the sound card.

#include "conference/rtc/RtcClient.h"
#include "tests/conference/SippPeer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Both ports come from one call because freeUdpPorts keeps them distinct only within a call. Ports
// must stay above PortA and PortB, since globals of one file are initialised from top to bottom.
const std::array<quint16, 2> Ports = freeUdpPorts<2>();
const quint16 PortA = Ports[0];
const quint16 PortB = Ports[1];
constexpr int Patience = 30000;

// Keeps the state events themselves rather than bare state values, so that the test can reach the
// incoming call's Session and answer it.
class RecordingSink : public IRtcEventNotification {
public:
    void Event(rtc::EventKind, const std::shared_ptr<CRtcEvent> &event) override
    {
        if (auto s = std::dynamic_pointer_cast<CRtcSessionStateChangeEvent>(event))
            states.push_back(s);
        if (auto i = std::dynamic_pointer_cast<CRtcIntensityEvent>(event))
            lastLevel[i->Direction] = i->Level;
    }
    // Gives the earliest event with that state, or null. Because events are never removed, a state
    // that the call has already left is still found by the next poll.
    std::shared_ptr<CRtcSessionStateChangeEvent> state(rtc::SessionState want) const
    {
        for (const auto &s : states)
            if (s->State == want)
                return s;
        return nullptr;
    }
    std::vector<std::shared_ptr<CRtcSessionStateChangeEvent>> states;
    // Indexed by the event's Direction. The -1 means nothing reported yet, so a wait for a level
    // above 0 passes neither on the initial value nor on silence.
    int lastLevel[2] = {-1, -1};
};

}  // namespace

class AudioTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    // Declared after dir so that it is destroyed first: the server is gone before the folder
    // holding its socket is removed.
    QProcess pulse;

    // Finds the server through PULSE_SERVER, inherited from this process. A pactl that cannot
    // start, hangs for 10 seconds or exits non-zero counts as false.
    bool pactl(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("pactl"), args);
        return p.waitForFinished(10000) && p.exitCode() == 0;
    }

    // Returns null as soon as one setup step fails. The port in the settings file's name keeps the
    // two clients' settings apart.
    std::unique_ptr<CRtcClient> client(quint16 port, const std::shared_ptr<RecordingSink> &sink)
    {
        RtcClientOptions o;
        o.sipPort = port;
        o.settingsFile = dir.filePath(QStringLiteral("rtc-%1.conf").arg(port));
        auto c = std::make_unique<CRtcClient>(o);
        if (!c->initialize() || !c->setEventFilter(rtc::RTCEF_CONFERENCE) || !c->advise(sink)
            || !c->setListenForIncomingSessions(rtc::RTCLM_BOTH))
            return nullptr;
        return c;
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            QSKIP("pulseaudio is not installed");
        const QString socket = dir.filePath(QStringLiteral("pulse.sock"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Keeps the server's own files in the temporary folder, away from those of the user
        // running the test.
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        pulse.setProcessEnvironment(env);
        pulse.setProcessChannelMode(QProcess::MergedChannels);
        // Without daemonizing, the server stays this QProcess's child, so cleanup can end it; no
        // idle exit lets it survive while no client is connected.
        pulse.start(QStringLiteral("pulseaudio"),
                    {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                     QStringLiteral("--use-pid-file=no"), QStringLiteral("--disallow-exit"), QStringLiteral("-L"),
                     QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket),
                     QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=nullsink"), QStringLiteral("-L"),
                     QStringLiteral("module-sine-source source_name=sine frequency=440")});
        QVERIFY(pulse.waitForStarted(30000));
        qputenv("PULSE_SERVER", QByteArray("unix:") + socket.toUtf8());
        // A started process may not be listening on its socket yet, so this first command is
        // repeated until it succeeds; the next one then needs a single try.
        QTRY_VERIFY_WITH_TIMEOUT(pactl({QStringLiteral("set-default-source"), QStringLiteral("sine")}), 60000);
        QVERIFY(pactl({QStringLiteral("set-default-sink"), QStringLiteral("nullsink")}));
    }
    void cleanupTestCase()
    {
        pulse.terminate();
        if (!pulse.waitForFinished(5000))
            pulse.kill();
    }

    void callCarriesSoundBothWays()
    {
        auto sinkA = std::make_shared<RecordingSink>();
        auto sinkB = std::make_shared<RecordingSink>();
        auto a = client(PortA, sinkA);
        auto b = client(PortB, sinkB);
        QVERIFY(a && b);
        QVERIFY(a->mediaCapabilities() & rtc::RTCMT_AUDIO_SEND);
        QVERIFY(a->mediaCapabilities() & rtc::RTCMT_AUDIO_RECEIVE);

        auto call = a->createSession(rtc::RTCST_PC_TO_PC);
        // The port is spelled out because the second client listens on a port picked at run time.
        QVERIFY(call->addParticipant(QStringLiteral("127.0.0.1:%1").arg(PortB)));
        QTRY_VERIFY_WITH_TIMEOUT(sinkB->state(rtc::RTCSS_INCOMING), Patience);
        QVERIFY(sinkB->state(rtc::RTCSS_INCOMING)->Session->answer());
        QTRY_VERIFY_WITH_TIMEOUT(sinkA->state(rtc::RTCSS_CONNECTED) && sinkB->state(rtc::RTCSS_CONNECTED), Patience);

        // Each side hears the other's tone and measures its own.
        for (auto *sink : {sinkA.get(), sinkB.get()}) {
            QTRY_VERIFY_WITH_TIMEOUT(sink->lastLevel[rtc::RTCAD_MICROPHONE] > 0, Patience);
            QTRY_VERIFY_WITH_TIMEOUT(sink->lastLevel[rtc::RTCAD_SPEAKER] > 0, Patience);
        }

        QVERIFY(call->terminate(rtc::RTCTR_NORMAL));
        // Only the caller hangs up, so the other side's disconnected state shows that the end of
        // the call reached it.
        QTRY_VERIFY_WITH_TIMEOUT(sinkA->state(rtc::RTCSS_DISCONNECTED) && sinkB->state(rtc::RTCSS_DISCONNECTED),
                                 Patience);
    }
};

QTEST_GUILESS_MAIN(AudioTest)
#include "audio_test.moc"
