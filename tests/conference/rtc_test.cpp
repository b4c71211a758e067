// The RTC layer against sipp, a SIP peer of its own, on loopback.

#include "conference/rtc/RtcClient.h"
#include "conference/rtc/RtcEventSink.h"
#include "tests/conference/SippPeer.h"

#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

#include <vector>

namespace {

// Picked once while the program starts and shared by every test. The constants below copy from
// this array, so it must stay above them: objects at namespace scope in one file are initialised
// in the order they are written.
const std::array<quint16, 3> Ports = freeUdpPorts<3>();
const quint16 ParlexPort = Ports[0];
const quint16 SippPort = Ports[1];
// A port that a test holds itself.
const quint16 TakenPort = Ports[2];
// In milliseconds, the upper limit of a single wait. The QTRY macros run the event loop and go on
// as soon as their condition holds, so a large value costs time only when a test fails.
constexpr int Patience = 30000;

// Keeps every event the client fires, in order.
class RecordingSink : public IRtcEventNotification {
public:
    // Keeping the shared pointer lets tests look at an event long after the callback has returned.
    // No lock guards the list, so this relies on events arriving on the thread that runs the test.
    void Event(rtc::EventKind kind, const std::shared_ptr<CRtcEvent> &event) override
    {
        events.push_back({kind, event});
    }
    // Selects by the event's real class, not by the kind stored beside it, and keeps the order of
    // arrival. The result is a snapshot: a wait has to call this again to see newer events.
    template <class T>
    std::vector<std::shared_ptr<T>> all() const
    {
        std::vector<std::shared_ptr<T>> out;
        for (const auto &e : events)
            if (auto t = std::dynamic_pointer_cast<T>(e.second))
                out.push_back(t);
        return out;
    }
    // Messaging events also carry typing notices, so these are filtered out and the count is that
    // of texts alone.
    std::vector<std::shared_ptr<CRtcMessagingEvent>> messages() const
    {
        std::vector<std::shared_ptr<CRtcMessagingEvent>> out;
        for (const auto &m : all<CRtcMessagingEvent>())
            if (m->EventType == rtc::RTCMSET_MESSAGE)
                out.push_back(m);
        return out;
    }
    // Gives the earliest event with this state, or null when there is none yet, so tests use it
    // both as the condition of a wait and to fetch the event afterwards.
    std::shared_ptr<CRtcSessionStateChangeEvent> firstState(rtc::SessionState state) const
    {
        for (const auto &e : all<CRtcSessionStateChangeEvent>())
            if (e->State == state)
                return e;
        return nullptr;
    }
    std::vector<std::pair<rtc::EventKind, std::shared_ptr<CRtcEvent>>> events;
};

// Receives what CRtcEventSink posts.
class Receiver : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() != RtcEventMessage::WM_RTC_EVENT)
            return QObject::event(e);
        // The cast rests on the type check above. Qt deletes a posted event once it is handled, so
        // the kind and the shared pointer are copied out of it here.
        auto *m = static_cast<RtcEventMessage *>(e);
        received.push_back({m->kind(), m->event()});
        // A single delivery on a thread other than the one this object lives in turns the flag
        // false for good.
        onGuiThread = onGuiThread && QThread::currentThread() == thread();
        return true;
    }
    std::vector<std::pair<rtc::EventKind, std::shared_ptr<CRtcEvent>>> received;
    bool onGuiThread = true;
};

}  // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so client and sink
// are new every time, while the one temporary directory lasts as long as this object.
class RtcTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    std::unique_ptr<CRtcClient> client;
    std::shared_ptr<RecordingSink> sink;

    // The port is part of the file name, so two clients in one test keep separate settings: port
    // 5060 gives rtc-5060.conf. Clients made in turn for the same port are given the same path.
    std::unique_ptr<CRtcClient> makeClient(quint16 port)
    {
        RtcClientOptions o;
        o.sipPort = port;
        o.settingsFile = dir.filePath(QStringLiteral("rtc-%1.conf").arg(port));
        return std::make_unique<CRtcClient>(o);
    }

private slots:
    void init()
    {
        client = makeClient(ParlexPort);
        QVERIFY(client->initialize());
        QVERIFY(client->setEventFilter(rtc::RTCEF_CONFERENCE));
        sink = std::make_shared<RecordingSink>();
        // The sink is in place before listening starts, so no incoming session can come up
        // unrecorded.
        QVERIFY(client->advise(sink) != 0);
        QVERIFY(client->setListenForIncomingSessions(rtc::RTCLM_BOTH));
    }
    void cleanup()
    {
        // The client has to be gone before the next init(), which listens on ParlexPort again.
        client.reset();
        sink.reset();
    }

    // Each row pairs what this side does with the final SIP status the caller must get: 200 for an
    // answer, 486 for busy, 603 for a refusal.
    void incomingCallIsAnsweredOrDeclined_data()
    {
        QTest::addColumn<int>("how");  // -1 answer, else a terminate reason
        QTest::addColumn<int>("sipCode");
        QTest::newRow("answer") << -1 << 200;
        QTest::newRow("busy") << int(rtc::RTCTR_BUSY) << 486;
        QTest::newRow("refused") << int(rtc::RTCTR_REJECT) << 603;
    }
    void incomingCallIsAnsweredOrDeclined()
    {
        QFETCH(int, how);
        QFETCH(int, sipCode);
        SippPeer sipp;
        // The last argument is the address sipp calls. The expected status is built into the
        // scenario, so sipp's exit code tells whether the client sent it.
        sipp.start(SippPort, {QStringLiteral("-sf"),
                              sipp.scenario(QStringLiteral("call"), SippPeer::inviteExpecting(sipCode, 500)),
                              QStringLiteral("127.0.0.1:%1").arg(ParlexPort)});
        QTRY_VERIFY_WITH_TIMEOUT(sink->firstState(rtc::RTCSS_INCOMING), Patience);
        auto incoming = sink->firstState(rtc::RTCSS_INCOMING);
        auto session = incoming->Session;
        QCOMPARE(session->type(), rtc::RTCST_PC_TO_PC);
        const auto people = session->participants();
        QCOMPARE(people.size(), std::size_t(1));
        // Only the start is compared, so whatever follows the host, such as a port, does not
        // matter.
        QVERIFY2(people[0]->UserURI.startsWith(QStringLiteral("sip:sipp@127.0.0.1")), qPrintable(people[0]->UserURI));
        QCOMPARE(people[0]->Name, QStringLiteral("sipp"));

        if (how < 0)
            QVERIFY(session->answer());
        else
            QVERIFY(session->terminate(rtc::TerminateReason(how)));
        QTRY_VERIFY_WITH_TIMEOUT(sipp.finished(), Patience);
        QVERIFY2(sipp.exitCode() == 0, qPrintable(sipp.messages()));
        // sipp is a separate process and may end before the client has reported the end of the
        // call, so this is a wait of its own.
        QTRY_VERIFY_WITH_TIMEOUT(sink->firstState(rtc::RTCSS_DISCONNECTED), Patience);
        if (how < 0) {
            QVERIFY(sink->firstState(rtc::RTCSS_CONNECTED));
            // The audio stream ran: started, then stopped, each once.
            int started = 0, stopped = 0;
            // Nothing is awaited after DISCONNECTED, so the stop must have been reported by then.
            // Only the receive direction counts, and any event on it other than STARTED is taken
            // as a stop: a stream that restarted during the call would give 2 starts and fail.
            for (const auto &m : sink->all<CRtcMediaEvent>()) {
                if (m->MediaType == rtc::RTCMT_AUDIO_RECEIVE)
                    (m->EventType == rtc::RTCMET_STARTED ? started : stopped)++;
            }
            QCOMPARE(started, 1);
            QCOMPARE(stopped, 1);
        } else {
            // A declined call must go to DISCONNECTED without passing CONNECTED, and no media of
            // any type may have started.
            QVERIFY(!sink->firstState(rtc::RTCSS_CONNECTED));
            QVERIFY(sink->all<CRtcMediaEvent>().empty());
        }
    }

    void incomingMessageOpensAChat()
    {
        SippPeer sipp;
        // The whole text is compared on arrival, so the Chinese characters, the brackets and the
        // semicolon must all come through unchanged.
        const QString body = QStringLiteral("(销售部)张三;你好 hello");
        sipp.start(SippPort, {QStringLiteral("-sf"), sipp.scenario(QStringLiteral("msg"), SippPeer::message(body)),
                              QStringLiteral("127.0.0.1:%1").arg(ParlexPort)});
        QTRY_VERIFY_WITH_TIMEOUT(!sink->messages().empty(), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(sipp.finished(), Patience);
        QCOMPARE(sipp.exitCode(), 0);

        // First the new chat, then its message, on the same session.
        QCOMPARE(sink->events.front().first, rtc::RTCE_SESSION_STATE_CHANGE);
        auto incoming = sink->firstState(rtc::RTCSS_INCOMING);
        QVERIFY(incoming);
        QCOMPARE(incoming->Session->type(), rtc::RTCST_IM);
        auto message = sink->messages().front();
        QCOMPARE(message->Message, body);
        // Compares pointers: the message must belong to the very session object that was announced
        // as incoming.
        QCOMPARE(message->Session, incoming->Session);
        QVERIFY(message->Participant->UserURI.startsWith(QStringLiteral("sip:sipp@127.0.0.1")));

        // A second message from the same peer stays in the chat.
        SippPeer again;
        // SippPort can be used again because the first peer was waited for until it finished.
        again.start(SippPort, {QStringLiteral("-sf"),
                               again.scenario(QStringLiteral("msg"), SippPeer::message(QStringLiteral("x;y"))),
                               QStringLiteral("127.0.0.1:%1").arg(ParlexPort)});
        QTRY_COMPARE_WITH_TIMEOUT(sink->messages().size(), std::size_t(2), Patience);
        QCOMPARE(sink->messages().back()->Session, incoming->Session);
        QCOMPARE(sink->messages().back()->Message, QStringLiteral("x;y"));
        // The only state change is still the INCOMING of the first message, which shows that the
        // second opened no session.
        QCOMPARE(sink->all<CRtcSessionStateChangeEvent>().size(), std::size_t(1));
    }

    void typingReachesTheOtherClientAndEndsByItself()
    {
        // Chat rooms address a peer by its host alone, so the other client listens on the SIP
        // port itself.
        auto other = makeClient(5060);
        QVERIFY(other->initialize());
        QVERIFY(other->setEventFilter(rtc::RTCEF_CONFERENCE));
        auto otherSink = std::make_shared<RecordingSink>();
        QVERIFY(other->advise(otherSink) != 0);
        QVERIFY(other->setListenForIncomingSessions(rtc::RTCLM_BOTH));
        auto chat = client->createSession(rtc::RTCST_IM);
        QVERIFY(chat && chat->addParticipant(QStringLiteral("127.0.0.1")));
        // Builds the list anew from the other client's sink on each call, so the waits below see
        // notices that arrive while they run.
        auto statuses = [&otherSink] {
            std::vector<int> out;
            for (const auto &m : otherSink->all<CRtcMessagingEvent>())
                if (m->EventType == rtc::RTCMSET_STATUS)
                    out.push_back(m->UserStatus);
            return out;
        };
        QVERIFY(chat->setComposing());
        // The notice opens the chat there and says "typing"; once the typing pauses, "idle".
        QTRY_VERIFY_WITH_TIMEOUT(!statuses().empty(), Patience);
        QCOMPARE(statuses().front(), int(rtc::RTCMUS_TYPING));
        QVERIFY(otherSink->firstState(rtc::RTCSS_INCOMING));
        // Nothing more is called on the chat after setComposing(), so the idle notice has to come
        // from a timeout within the RTC layer.
        QTRY_COMPARE_WITH_TIMEOUT(statuses().back(), int(rtc::RTCMUS_IDLE), Patience);
    }

    void outgoingCallEndsWithThePeersAnswer_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("busy") << 486;
        QTest::newRow("declined") << 603;
    }
    void outgoingCallEndsWithThePeersAnswer()
    {
        QFETCH(int, code);
        SippPeer sipp;
        // No target address is given this time: sipp takes the called side and answers with the
        // row's code.
        sipp.start(SippPort, {QStringLiteral("-sf"), sipp.scenario(QStringLiteral("uas"), SippPeer::answerWith(code))});
        auto session = client->createSession(rtc::RTCST_PC_TO_PC);
        QVERIFY(session);
        QVERIFY(session->addParticipant(QStringLiteral("127.0.0.1:%1").arg(SippPort)));
        // For this session type, adding the participant is what places the call. The state is read
        // before the event loop runs again, so it must change within addParticipant().
        QCOMPARE(session->state(), rtc::RTCSS_INPROGRESS);
        QTRY_VERIFY_WITH_TIMEOUT(sink->firstState(rtc::RTCSS_DISCONNECTED), Patience);
        QCOMPARE(sink->firstState(rtc::RTCSS_DISCONNECTED)->StatusCode, code);
        QCOMPARE(sink->firstState(rtc::RTCSS_DISCONNECTED)->Session, session);
        QTRY_VERIFY_WITH_TIMEOUT(sipp.finished(), Patience);
        QVERIFY2(sipp.exitCode() == 0, qPrintable(sipp.messages()));
        // The offer names the address the callee reaches us on, not that of the default route.
        QVERIFY2(sipp.messages().contains(QStringLiteral("c=IN IP4 127.0.0.1")), qPrintable(sipp.messages()));
    }

    // A null string and one of spaces alone must both be refused by the return value of
    // addParticipant(), with no event to wait for.
    void addressesThatCannotBeCalled()
    {
        for (const QString &bad : {QString(), QStringLiteral("   ")}) {
            auto session = client->createSession(rtc::RTCST_PC_TO_PC);
            QVERIFY(!session->addParticipant(bad));
        }
    }

    void aTakenPortFailsTheListening()
    {
        // Holds the port until the test returns. It is not ParlexPort, so the clash is with this
        // socket and not with the client from init().
        QUdpSocket holder;
        QVERIFY(holder.bind(QHostAddress::AnyIPv4, TakenPort));
        auto other = makeClient(TakenPort);
        // Initialising succeeds even though the port is taken; the failure shows only once
        // listening starts.
        QVERIFY(other->initialize());
        QVERIFY(!other->setListenForIncomingSessions(rtc::RTCLM_BOTH));
    }

    void filterLetsOnlyItsKindsThrough()
    {
        // Replaces the filter set in init(). An incoming message also opens a session, as
        // incomingMessageOpensAChat shows, so there is a state change here for the filter to hold
        // back.
        QVERIFY(client->setEventFilter(rtc::eventFilterBit(rtc::RTCE_MESSAGING)));
        SippPeer sipp;
        sipp.start(SippPort, {QStringLiteral("-sf"),
                              sipp.scenario(QStringLiteral("msg"), SippPeer::message(QStringLiteral("a;b"))),
                              QStringLiteral("127.0.0.1:%1").arg(ParlexPort)});
        // At least one event must arrive first, or the loop below would pass without checking
        // anything.
        QTRY_VERIFY_WITH_TIMEOUT(!sink->events.empty(), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(sipp.finished(), Patience);
        for (const auto &e : sink->events)
            QCOMPARE(e.first, rtc::RTCE_MESSAGING);
    }

    // Two sinks are advised on one client: the recording one is called directly, the other posts
    // to a window. Both must end up with the same events in the same order.
    void sinkPostsInOrderAndLetsGoWhenUnadvised()
    {
        Receiver window;
        std::weak_ptr<CRtcEventSink> weak;
        {
            auto eventSink = CRtcEventSink::create();
            // Before it was ever advised, Unadvise does nothing.
            QVERIFY(!eventSink->Unadvise(*client));
            QVERIFY(eventSink->Advise(*client, &window));
            // The weak pointer watches the sink without owning it. When this scope ends the test's
            // own reference is gone, so only the one taken by Advise() can keep the sink alive.
            weak = eventSink;
        }
        QVERIFY(!weak.expired());  // the client holds it now

        SippPeer sipp;
        sipp.start(SippPort,
                   {QStringLiteral("-sf"), sipp.scenario(QStringLiteral("call"), SippPeer::inviteExpecting(603)),
                    QStringLiteral("127.0.0.1:%1").arg(ParlexPort)});
        QTRY_VERIFY_WITH_TIMEOUT(sink->firstState(rtc::RTCSS_INCOMING), Patience);
        sink->firstState(rtc::RTCSS_INCOMING)->Session->terminate(rtc::RTCTR_REJECT);
        QTRY_VERIFY_WITH_TIMEOUT(sink->firstState(rtc::RTCSS_DISCONNECTED), Patience);
        // Posted events reach the window only when the event loop runs, so it can lag behind the
        // recording sink. The sizes match only if no event was fired between the two being
        // advised.
        QTRY_COMPARE_WITH_TIMEOUT(window.received.size(), sink->events.size(), Patience);
        for (std::size_t i = 0; i < sink->events.size(); ++i)
            QCOMPARE(window.received[i].second, sink->events[i].second);
        QVERIFY(window.onGuiThread);
        QTRY_VERIFY_WITH_TIMEOUT(sipp.finished(), Patience);

        // The temporary from lock() keeps the sink alive while Unadvise() gives up the client's
        // reference. It goes at the end of this statement, so the sink must then be destroyed.
        QVERIFY(weak.lock()->Unadvise(*client));
        QVERIFY(weak.expired());
    }

    void appletsAreNeverAvailable()
    {
        // Asked before and after the attempt: a refused start must leave the applet reported as
        // not running.
        QVERIFY(!client->isT120AppletRunning(rtc::RTCTA_WHITEBOARD));
        QVERIFY(!client->startT120Applet(rtc::RTCTA_WHITEBOARD));
        QVERIFY(!client->isT120AppletRunning(rtc::RTCTA_WHITEBOARD));
    }

    void volumeAndMuteKeepTheirValues()
    {
        // Values above the top of the range are clamped, not refused: 70000 succeeds and reads
        // back as 65535. The microphone's 1234 lies within the range and comes back exactly.
        QVERIFY(client->setVolume(rtc::RTCAD_SPEAKER, 70000));
        int v = 0;
        QVERIFY(client->volume(rtc::RTCAD_SPEAKER, &v));
        QCOMPARE(v, 65535);
        QVERIFY(client->setVolume(rtc::RTCAD_MICROPHONE, 1234));
        QVERIFY(client->volume(rtc::RTCAD_MICROPHONE, &v));
        QCOMPARE(v, 1234);
        bool muted = false;
        QVERIFY(client->setAudioMuted(rtc::RTCAD_MICROPHONE, true));
        QVERIFY(client->audioMuted(rtc::RTCAD_MICROPHONE, &muted));
        QVERIFY(muted);
        // The variable is still true from the microphone, so reading false shows both that the
        // speaker's own state was written to it and that muting one device leaves the other alone.
        QVERIFY(client->audioMuted(rtc::RTCAD_SPEAKER, &muted));
        QVERIFY(!muted);
    }

    void shutdownReportsCleanUpDone()
    {
        // This only begins the clean-up; its end is reported by an event, and shutdown() is called
        // after that event has come. cleanup() later destroys the client in its shut-down state.
        QVERIFY(client->prepareForShutdown());
        QTRY_VERIFY_WITH_TIMEOUT(!sink->all<CRtcClientEvent>().empty(), Patience);
        QCOMPARE(sink->all<CRtcClientEvent>().front()->EventType, rtc::RTCCET_ASYNC_CLEANUP_DONE);
        client->shutdown();
        QVERIFY(!client->isRunning());
        QVERIFY(!client->createSession(rtc::RTCST_IM));
    }
};

// Creates a QCoreApplication, so the tests need no display but still have the event loop that the
// waits and the posted events depend on.
QTEST_GUILESS_MAIN(RtcTest)
#include "rtc_test.moc"
