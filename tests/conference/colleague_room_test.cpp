// The chat and the applets toward one colleague travel through the engine's one room for that
// address: each keeps its handle on it while the other comes and goes, and a handle still held
// when the client stops does not outlive the engine.

#include "conference/rtc/RtcClient.h"
#include "tests/conference/SippPeer.h"
#include "tests/conference/EventLoopWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The clients' timers and the engine's iteration need an event loop.
QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "conference_engine_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The texts of the chat messages a client receives.
class MessageSink : public IRtcEventNotification {
public:
    void Event(rtc::EventKind, const std::shared_ptr<CRtcEvent> &event) override
    {
        if (auto m = std::dynamic_pointer_cast<CRtcMessagingEvent>(event); m && m->EventType == rtc::RTCMSET_MESSAGE)
            texts.push_back(m->Message);
    }
    QStringList texts;
};

class ColleagueRoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        ASSERT_TRUE(dir.isValid());
        // Chat rooms address a colleague by host alone: the colleague listens on the SIP port.
        const std::array<quint16, 2> ports{freeUdpPorts<1>()[0], 5060};
        for (std::size_t i = 0; i < 2; ++i) {
            RtcClientOptions o;
            o.sipPort = ports[i];
            o.settingsFile = dir.filePath(QStringLiteral("rtc-%1.conf").arg(i));
            clients[i] = std::make_unique<CRtcClient>(o);
            ASSERT_TRUE(clients[i]->initialize());
            ASSERT_TRUE(clients[i]->setListenForIncomingSessions(rtc::RTCLM_BOTH));
        }
        colleague = QStringLiteral("127.0.0.1");
        ASSERT_TRUE(clients[1]->setEventFilter(rtc::eventFilterBit(rtc::RTCE_MESSAGING)));
        ASSERT_NE(clients[1]->advise(received), 0u);
        QObject::connect(clients[1].get(), &CRtcClient::appletData, clients[1].get(),
                         [this](int applet, const QString &, const QString &data) {
                             if (applet == rtc::RTCTA_WHITEBOARD)
                                 strokes << data;
                         });
    }

    std::shared_ptr<CRtcSession> chat()
    {
        auto session = clients[0]->createSession(rtc::RTCST_IM);
        return session && session->addParticipant(colleague) ? session : nullptr;
    }
    bool stroke(const QString &line) { return clients[0]->sendAppletData(colleague, rtc::RTCTA_WHITEBOARD, line); }

    QTemporaryDir dir;
    // Declared before the clients, so that it is let go only after they are gone.
    std::shared_ptr<CRtcSession> keptChat;
    std::unique_ptr<CRtcClient> clients[2];
    QString colleague;
    std::shared_ptr<MessageSink> received = std::make_shared<MessageSink>();
    QStringList strokes;
};

TEST_F(ColleagueRoom, ChatAndAppletsKeepTheirRoomWhileTheOtherComesAndGoes)
{
    // The applets ask for the room the chat opened, and both go on using it.
    auto first = chat();
    ASSERT_TRUE(first);
    ASSERT_TRUE(stroke(QStringLiteral("1")));
    ASSERT_TRUE(first->sendMessage({}, QStringLiteral("hello")));
    ASSERT_TRUE(stroke(QStringLiteral("2")));
    ASSERT_TRUE(waitFor([this] { return strokes.size() == 2 && received->texts.size() == 1; }))
        << strokes.join(u',').toStdString() << " / " << received->texts.join(u',').toStdString();

    // The chat ends and its session goes: the applets still have the room.
    first->terminate(rtc::RTCTR_NORMAL);
    first.reset();
    ASSERT_TRUE(stroke(QStringLiteral("3")));
    ASSERT_TRUE(waitFor([this] { return strokes.size() == 3; }));

    // A new chat to the same colleague is handed the same room again, beside the applets'.
    keptChat = chat();
    ASSERT_TRUE(keptChat);
    ASSERT_TRUE(keptChat->sendMessage({}, QStringLiteral("again")));
    ASSERT_TRUE(stroke(QStringLiteral("4")));
    ASSERT_TRUE(waitFor([this] { return strokes.size() == 4 && received->texts.size() == 2; }));
    EXPECT_EQ(strokes, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(received->texts, QStringList({QStringLiteral("hello"), QStringLiteral("again")}));

    // The chat is still held when the clients stop: it outlives them, and fails from then on.
    clients[0]->shutdown();
    EXPECT_FALSE(keptChat->sendMessage({}, QStringLiteral("late")));
}

}  // namespace
