#pragma once
// parlex's RTC layer: one client object that places and takes audio-video calls and text chats
// between two parlex instances addressed by IP, and reports what happens as events of five kinds
// to the sinks advised on it. It runs over liblinphone: SIP over UDP (port 5060 unless told
// otherwise), no registrar, no STUN, no DNS. The engine lives on the thread that created the
// client (the GUI thread) and is iterated there every 20 ms, so every event arrives on it.

#include "conference/rtc/RtcTypes.h"
#include "conference/rtc/SipText.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <qwindowdefs.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class RtcEngine;
class CRtcSession;

// One party of a session. `UserURI` and `Name` are what the party says of itself (the From of
// its request); `Source` is where it really is: "sip:host:port" of the address its request came
// from, or for an outgoing session the address called.
struct CRtcParticipant {
    QString UserURI;
    QString Name;
    QString Source;
};

// Events: one base and one class for each kind. They are shared, so a posted event stays alive
// until the last handler has let it go.
struct CRtcEvent {
    virtual ~CRtcEvent() = default;
};

struct CRtcClientEvent : CRtcEvent {
    rtc::ClientEventType EventType = rtc::RTCCET_VOLUME_CHANGE;
};

struct CRtcSessionStateChangeEvent : CRtcEvent {
    rtc::SessionState State = rtc::RTCSS_IDLE;
    int StatusCode = 0;  // the SIP status that ended the session, 0 when none
    QString StatusText;
    std::shared_ptr<CRtcSession> Session;
};

struct CRtcMediaEvent : CRtcEvent {
    int MediaType = 0;  // one rtc::MediaType
    rtc::MediaEventType EventType = rtc::RTCMET_STOPPED;
    rtc::MediaEventReason EventReason = rtc::RTCMER_NORMAL;
};

struct CRtcIntensityEvent : CRtcEvent {
    rtc::AudioDevice Direction = rtc::RTCAD_SPEAKER;
    int Level = 0;
    int Min = 0;
    int Max = 100;
};

struct CRtcMessagingEvent : CRtcEvent {
    rtc::MessagingEventType EventType = rtc::RTCMSET_MESSAGE;
    std::shared_ptr<CRtcSession> Session;
    std::shared_ptr<CRtcParticipant> Participant;
    QString MessageHeader;
    QString Message;
    rtc::MessagingUserStatus UserStatus = rtc::RTCMUS_IDLE;
};

// What a sink implements: the client calls Event on its own thread for every event that the
// event filter lets through.
class IRtcEventNotification {
public:
    virtual ~IRtcEventNotification() = default;
    virtual void Event(rtc::EventKind kind, const std::shared_ptr<CRtcEvent> &event) = 0;
};

// One audio-video call or text chat. Results are true on success.
class CRtcSession : public std::enable_shared_from_this<CRtcSession> {
public:
    ~CRtcSession();
    CRtcSession(const CRtcSession &) = delete;
    CRtcSession &operator=(const CRtcSession &) = delete;

    rtc::SessionType type() const { return type_; }
    rtc::SessionState state() const { return state_; }

    // Outgoing: the peer's address ("192.168.0.5", or a full "sip:" address). A call is placed
    // at once; a chat opens its room. Only one participant per session.
    bool addParticipant(const QString &address, const QString &name = {});
    std::vector<std::shared_ptr<CRtcParticipant>> participants() const;

    // Incoming call: take it.
    bool answer();
    // Ends the session: an incoming call not yet taken is declined (busy gives 486, refused and
    // the rest 603); otherwise the call is hung up. A chat only ends locally.
    bool terminate(rtc::TerminateReason reason);
    // Chat: sends `body` as one message. `header` and `cookie` are kept for callers; SIP MESSAGE
    // carries the body alone.
    bool sendMessage(const QString &header, const QString &body, long cookie = 0);
    // Chat: tells the far side that the local user is typing (RFC 3994 is-composing).
    bool setComposing();

private:
    friend class RtcEngine;
    struct Link;
    CRtcSession(rtc::SessionType type, std::unique_ptr<Link> link);

    rtc::SessionType type_;
    rtc::SessionState state_ = rtc::RTCSS_IDLE;
    std::unique_ptr<Link> link_;
};

struct RtcClientOptions {
    quint16 sipPort = 5060;
    // The engine's settings file (devices chosen in the tuning wizard); empty: the user's
    // configuration folder, parlex/rtc.conf.
    QString settingsFile;
};

class CRtcClient : public QObject {
    Q_OBJECT
public:
    explicit CRtcClient(RtcClientOptions options = {}, QObject *parent = nullptr);
    ~CRtcClient() override;

    // Creates and starts the engine. False when it cannot start.
    bool initialize();
    bool setPreferredMediaTypes(int types, bool persistent);
    int preferredMediaTypes() const;
    bool setEventFilter(int filter);
    int eventFilter() const;
    // RTCLM_BOTH/RTCLM_DYNAMIC listen on the SIP port; false when the port cannot be bound.
    bool setListenForIncomingSessions(rtc::ListenMode mode);
    // Who may reach us: called with the "host:port" an incoming call or message came from (empty
    // when that is not known). A call it refuses is declined (603), a message answered 603; no
    // event tells of either. Without a filter every request is taken.
    using SourceFilter = std::function<bool(const QString &source)>;
    void setSourceFilter(SourceFilter filter);

    // A new outgoing session; null before initialize or after shutdown.
    std::shared_ptr<CRtcSession> createSession(rtc::SessionType type, const QString &localUri = {}, int flags = 0);

    // The connection point: a cookie (never 0) for an advised sink, 0 when it could not be.
    std::uint32_t advise(const std::shared_ptr<IRtcEventNotification> &sink);
    bool unadvise(std::uint32_t cookie);

    // Bits of rtc::MediaType the devices allow.
    int mediaCapabilities() const;
    // 0 to 65535.
    bool volume(rtc::AudioDevice device, int *value) const;
    bool setVolume(rtc::AudioDevice device, int value);
    bool audioMuted(rtc::AudioDevice device, bool *muted) const;
    bool setAudioMuted(rtc::AudioDevice device, bool muted);

    // Video renders into a native window: the received picture or the local preview. The
    // picture goes into the window handed over last; a null window lets go of every window.
    bool setVideoWindow(rtc::VideoDevice device, WId window);
    // A window that goes lets go of the picture first: the picture moves back to the window
    // handed over before it that still holds it (or out of sight when none does). The engine has
    // let go of the window when this returns, so it may be destroyed then.
    bool releaseVideoWindow(rtc::VideoDevice device, WId window);

    // The camera's picture outside a call, drawn into the preview window (the tuning wizard's).
    bool setVideoPreview(bool on);

    bool playRing(rtc::RingType type, bool play);

    // The T.120 applets are windows of the program's own, hooked in here: the client asks them
    // whether they run, starts and stops them. An applet without hooks never runs.
    struct AppletHooks {
        std::function<bool()> running;
        std::function<bool()> start;
        std::function<void()> stop;
    };
    void setAppletHooks(rtc::T120Applet applet, AppletHooks hooks);
    bool isT120AppletRunning(rtc::T120Applet applet) const;
    bool startT120Applet(rtc::T120Applet applet);
    void stopT120Applets();
    // What an applet says to the same applet of a colleague travels as messages of a content
    // type of its own, which no chat ever shows. `peerUri` names the colleague ("sip:...", or
    // an IP address).
    bool sendAppletData(const QString &peerUri, rtc::T120Applet applet, const QString &data);

    // Devices the engine lists, for the tuning dialog; "" for none chosen.
    QStringList audioCaptureDevices() const;
    QStringList audioPlaybackDevices() const;
    QStringList videoCaptureDevices() const;
    QString audioCaptureDevice() const;
    QString audioPlaybackDevice() const;
    QString videoCaptureDevice() const;
    bool setAudioCaptureDevice(const QString &id);
    bool setAudioPlaybackDevice(const QString &id);
    bool setVideoCaptureDevice(const QString &id);

    // Ends every session and begins stopping the engine; RTCCET_ASYNC_CLEANUP_DONE follows.
    bool prepareForShutdown();
    // Stops the engine at once; every later call fails.
    void shutdown();

    bool isRunning() const;

    // The address of this machine that packets to `host` (an IPv4 address) leave from; empty
    // when there is no route to it.
    static QString localAddressToward(const QString &host);

signals:
    void appletData(int applet, const QString &peerUri, const QString &data);

private:
    std::shared_ptr<RtcEngine> engine_;
    std::map<int, AppletHooks> applets_;
};
