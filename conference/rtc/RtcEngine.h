#pragma once
// The engine adapter beneath CRtcClient: one liblinphone core and what parlex keeps of it (its
// sessions' calls and rooms, the sinks, the volumes, the devices), driven on the thread that
// created the client. Only the client and its sessions use it.

#include "conference/rtc/RtcClient.h"
#include "conference/rtc/SoundServerWatch.h"
#include "conference/rtc/VideoParking.h"

#include <QFileSystemWatcher>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <linphone++/linphone.hh>
#include <linphone/core.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What the adapter shares with the client and its sessions.
namespace rtc {

inline constexpr int VolumeMax = 65535;

std::string utf8(const QString &s);

QString qs(const std::string &s);

// A call target is an IP address (optionally with a port) or already a SIP address.
QString sipAddressOf(const QString &target);

// The address of this machine that a peer's packets reach: the source address the kernel picks
// for a datagram to `host` (connecting a datagram socket sends nothing). Empty when `host` is no
// IPv4 address or there is no route to it.
QString localAddressToward(const std::string &host);

}  // namespace rtc

// What a session holds of the engine: the call or the chat room behind it, and what has been
// reported of its media.
struct CRtcSession::Link {
    std::weak_ptr<RtcEngine> engine;
    std::shared_ptr<linphone::Call> call;
    std::shared_ptr<linphone::ChatRoom> room;
    std::shared_ptr<CRtcParticipant> peer;
    bool incoming = false;
    bool mediaStarted = false;
    int startedMedia = 0;  // rtc::MediaType bits reported as started
};

class RtcEngine : public std::enable_shared_from_this<RtcEngine> {
public:
    class Listener;

    explicit RtcEngine(RtcClientOptions options) : options_(std::move(options)) {}
    ~RtcEngine() { stop(); }

    bool start();
    void stop();
    // One turn of the engine: its timers, its network and its streams.
    void iterate();
    bool running() const { return core_ != nullptr; }

    void fire(rtc::EventKind kind, const std::shared_ptr<CRtcEvent> &event)
    {
        if (!(filter_ & rtc::eventFilterBit(kind)))
            return;
        // A sink may unadvise while it handles the event.
        const auto sinks = sinks_;
        for (const auto &entry : sinks)
            entry.second->Event(kind, event);
    }

    void setState(const std::shared_ptr<CRtcSession> &session, rtc::SessionState state, int code = 0,
                  const QString &text = {})
    {
        if (session->state_ == state)
            return;
        session->state_ = state;
        auto ev = std::make_shared<CRtcSessionStateChangeEvent>();
        ev->State = state;
        ev->StatusCode = code;
        ev->StatusText = text;
        ev->Session = session;
        fire(rtc::RTCE_SESSION_STATE_CHANGE, ev);
    }

    void fireMedia(int type, rtc::MediaEventType what)
    {
        auto ev = std::make_shared<CRtcMediaEvent>();
        ev->MediaType = type;
        ev->EventType = what;
        fire(rtc::RTCE_MEDIA, ev);
    }

    std::shared_ptr<CRtcSession> newSession(rtc::SessionType type)
    {
        auto link = std::make_unique<CRtcSession::Link>();
        link->engine = weak_from_this();
        auto session = std::shared_ptr<CRtcSession>(new CRtcSession(type, std::move(link)));
        std::erase_if(sessions_, [](const std::weak_ptr<CRtcSession> &s) { return s.expired(); });
        sessions_.push_back(session);
        return session;
    }

    // Whether a request from `source` ("host:port", empty when unknown) is taken.
    bool admits(const QString &source) const { return !sourceFilter_ || sourceFilter_(source); }
    // The incoming-message hook of the engine: every SIP MESSAGE (texts and typing notices) passes
    // it before it is taken; one from a source that is not admitted is answered 603 there.
    void installMessageGate();
    static int gateMessage(LinphoneImEncryptionEngine *gate, LinphoneChatRoom *room, LinphoneChatMessage *message);
    // The chat with the party at `source`: its session, or a new incoming one. The session's room
    // is the engine's room for the message when that room's peer is the source's host, else a
    // room toward the source itself, so that a reply goes where the message came from.
    std::shared_ptr<CRtcSession> chatWith(const QString &source, const std::shared_ptr<linphone::ChatRoom> &room,
                                          std::shared_ptr<CRtcParticipant> peer);
    // A one-to-one chat room of plain SIP MESSAGEs toward `peer`.
    std::shared_ptr<linphone::ChatRoom> basicRoomTo(const std::shared_ptr<linphone::Address> &peer);

    void onCallState(const std::shared_ptr<linphone::Call> &call, linphone::Call::State state);
    void onMessage(const std::shared_ptr<linphone::ChatRoom> &room, const std::shared_ptr<linphone::ChatMessage> &msg);
    void onComposing(const std::shared_ptr<linphone::ChatRoom> &room);
    // A chat the far side opened: a new incoming session for its room.
    std::shared_ptr<CRtcSession> incomingChat(const std::shared_ptr<linphone::ChatRoom> &room,
                                              std::shared_ptr<CRtcParticipant> peer);
    void onGlobalState(linphone::GlobalState state);

    void registerCall(const std::shared_ptr<linphone::Call> &call, const std::shared_ptr<CRtcSession> &s)
    {
        calls_[call.get()] = s;
    }
    void registerRoom(const std::shared_ptr<linphone::ChatRoom> &room, const std::shared_ptr<CRtcSession> &s)
    {
        rooms_[roomKey(room)] = s;
    }
    void forgetRoom(const std::shared_ptr<linphone::ChatRoom> &room) { rooms_.erase(roomKey(room)); }

    static std::string roomKey(const std::shared_ptr<linphone::ChatRoom> &room)
    {
        // By the peer's host: a reply from the colleague comes from its own identity, which is
        // not the address the chat was opened to.
        auto peer = room->getPeerAddress();
        return peer ? peer->getDomain() : std::string();
    }

    // The volume of a device is the sound server's, when it tells it; the engine's own gain
    // then stays at unity. Without a sound server the volume is the engine's gain.
    bool serverVolume(rtc::AudioDevice device, int *value) const
    {
        return sound_ && sound_->volume(SoundServerWatch::Device(device), value);
    }
    float gain(rtc::AudioDevice device) const
    {
        int ignored = 0;
        return serverVolume(device, &ignored) ? 1.0f : float(volume_[device]) / rtc::VolumeMax;
    }

    void fireClient(rtc::ClientEventType type)
    {
        auto ev = std::make_shared<CRtcClientEvent>();
        ev->EventType = type;
        fire(rtc::RTCE_CLIENT, ev);
    }
    void watchDevices();

    void applyAudio(const std::shared_ptr<linphone::Call> &call)
    {
        call->setSpeakerVolumeGain(gain(rtc::RTCAD_SPEAKER));
        call->setMicrophoneVolumeGain(gain(rtc::RTCAD_MICROPHONE));
        call->setSpeakerMuted(muted_[rtc::RTCAD_SPEAKER]);
        call->setMicrophoneMuted(muted_[rtc::RTCAD_MICROPHONE]);
    }
    void applyAudioToCalls()
    {
        if (!core_)
            return;
        for (const auto &call : core_->getCalls())
            applyAudio(call);
    }

    void reportIntensity();
    bool sendAppletData(const QString &peerUri, int applet, const QString &data);

    std::function<void(int applet, const QString &peerUri, const QString &data)> onAppletData_;
    std::map<std::string, std::shared_ptr<linphone::ChatRoom>> appletRooms_;

    RtcClientOptions options_;
    std::shared_ptr<linphone::Core> core_;
    std::shared_ptr<Listener> listener_;
    std::unique_ptr<QTemporaryDir> dataDir_;
    QTimer iterateTimer_;
    QTimer intensityTimer_;
    int filter_ = 0;
    int preferredMedia_ = rtc::RTCMT_ALL;
    std::map<std::uint32_t, std::shared_ptr<IRtcEventNotification>> sinks_;
    std::uint32_t nextCookie_ = 1;
    std::map<const linphone::Call *, std::weak_ptr<CRtcSession>> calls_;
    std::map<std::string, std::weak_ptr<CRtcSession>> rooms_;
    // Every session still held somewhere: each lets go of its call and room when the engine stops.
    std::vector<std::weak_ptr<CRtcSession>> sessions_;
    int volume_[2] = {rtc::VolumeMax / 2, rtc::VolumeMax / 2};
    bool muted_[2] = {false, false};
    // The windows that asked for a picture of a device, the latest last: the engine draws into
    // the latest, and into the parking window when none is left.
    std::vector<WId> videoHolders_[2];
    void showVideoIn(rtc::VideoDevice device);

    bool shuttingDown_ = false;
    bool iterating_ = false;
    bool videoCapture_ = false;
    CRtcClient::SourceFilter sourceFilter_;
    // The source of the last message that passed the gate, by room (typing notices tell only
    // their room).
    std::map<std::string, QString> lastSource_;
    // The windows the preview and the received picture are drawn into, by rtc::VideoDevice.
    std::unique_ptr<VideoParking> parking_[2];
    std::unique_ptr<SoundServerWatch> sound_;
    std::unique_ptr<QFileSystemWatcher> videoDevices_;
    QStringList videoDeviceFiles_;
};
