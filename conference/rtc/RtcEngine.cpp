#include "conference/rtc/RtcEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace rtc;

namespace rtc {

std::string utf8(const QString &s)
{
    return s.toStdString();
}

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

// A call target is an IP address (optionally with a port) or already a SIP address.
QString sipAddressOf(const QString &target)
{
    QString t = target.trimmed();
    if (t.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive))
        return t;
    return QStringLiteral("sip:") + t;
}

// The address of this machine that a peer's packets reach: the source address the kernel picks
// for a datagram to `host` (connecting a datagram socket sends nothing). Empty when `host` is no
// IPv4 address or there is no route to it.
QString localAddressToward(const std::string &host)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(9);
    if (inet_pton(AF_INET, host.c_str(), &peer.sin_addr) != 1)
        return {};
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    QString out;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&peer), sizeof peer) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) == 0) {
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &local.sin_addr, text, sizeof text))
            out = QString::fromLatin1(text);
    }
    ::close(fd);
    return out;
}

}  // namespace rtc

namespace {

constexpr int IterateMs = 20;
constexpr int IntensityMs = 250;
constexpr int ComposingIdleSeconds = 5;
// The level meters show the measured power between silence (-90 dBm0) and full scale (0).
constexpr float LevelFloorDb = -90.0f;
// mediastreamer's picture source that stands in for a camera.
const std::string StaticCamera = "StaticImage: Static picture";
// The content type of an applet's messages: "<applet number>;<data>".
const std::string AppletContentType = "application/x-parlex-applet";

// The host part of our own SIP identity: the first IPv4 address of an interface that is up and
// not loopback, so that a peer's answer to a chat goes back to this machine.
QString localSipHost()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (!(iface.flags() & QNetworkInterface::IsUp) || (iface.flags() & QNetworkInterface::IsLoopBack))
            continue;
        const auto entries = iface.addressEntries();
        for (const QNetworkAddressEntry &e : entries)
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback())
                return e.ip().toString();
    }
    return QStringLiteral("127.0.0.1");
}

// The host of a "host:port" source.
std::string hostOfSource(const QString &source)
{
    return utf8(source.section(QLatin1Char(':'), 0, 0));
}

// The party of a received request: what it says of itself, and where it is.
std::shared_ptr<CRtcParticipant> partyOf(const std::shared_ptr<const linphone::Address> &said, const QString &source)
{
    auto party = std::make_shared<CRtcParticipant>();
    if (said) {
        party->UserURI = qs(said->asStringUriOnly());
        party->Name = qs(said->getDisplayName());
    }
    party->Source = source.isEmpty() ? party->UserURI : QStringLiteral("sip:") + source;
    return party;
}

int levelOf(float db)
{
    if (!std::isfinite(db) || db <= LevelFloorDb)
        return 0;
    if (db >= 0)
        return 100;
    return int((db - LevelFloorDb) * 100.0f / -LevelFloorDb);
}

}  // namespace

class RtcEngine::Listener : public linphone::CoreListener {
public:
    explicit Listener(std::weak_ptr<RtcEngine> engine) : engine_(std::move(engine)) {}

    void onCallStateChanged(const std::shared_ptr<linphone::Core> &, const std::shared_ptr<linphone::Call> &call,
                            linphone::Call::State state, const std::string &) override
    {
        if (auto e = engine_.lock())
            e->onCallState(call, state);
    }
    void onMessageReceived(const std::shared_ptr<linphone::Core> &, const std::shared_ptr<linphone::ChatRoom> &room,
                           const std::shared_ptr<linphone::ChatMessage> &message) override
    {
        if (auto e = engine_.lock())
            e->onMessage(room, message);
    }
    void onIsComposingReceived(const std::shared_ptr<linphone::Core> &,
                               const std::shared_ptr<linphone::ChatRoom> &room) override
    {
        if (auto e = engine_.lock())
            e->onComposing(room);
    }
    void onGlobalStateChanged(const std::shared_ptr<linphone::Core> &, linphone::GlobalState state,
                              const std::string &) override
    {
        if (auto e = engine_.lock())
            e->onGlobalState(state);
    }

private:
    std::weak_ptr<RtcEngine> engine_;
};

bool RtcEngine::start()
{
    if (core_)
        return true;
    dataDir_ = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("parlex-rtc-XXXXXX")));
    if (!dataDir_->isValid())
        return false;
    const QString data = dataDir_->path();

    QString settings = options_.settingsFile;
    if (settings.isEmpty())
        settings = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                       .filePath(QStringLiteral("parlex/rtc.conf"));
    QDir().mkpath(QFileInfo(settings).absolutePath());

    // The engine reports only its errors: parlex keeps no log of its own.
    linphone::LoggingService::get()->setLogLevel(linphone::LogLevel::Error);
    auto factory = linphone::Factory::get();
    // mediastreamer would load the Qt 5 video plugin of the system from its default folder; an
    // empty folder keeps every plugin out of this Qt 6 process.
    const QString plugins = QDir(data).filePath(QStringLiteral("plugins"));
    QDir().mkpath(plugins);
    factory->setMspluginsDir(utf8(plugins));
    factory->setDataDir(utf8(data));
    factory->setConfigDir(utf8(data));
    factory->setDownloadDir(utf8(data));

    auto config = factory->createConfig(utf8(settings));
    if (!config)
        return false;
    // Chat messages pass through the engine's store on their way in; it lives in a private
    // temporary folder for the run only, as parlex keeps no history.
    config->setString("storage", "uri", utf8(QDir(data).filePath(QStringLiteral("rtc.db"))));
    config->setInt("sip", "ipv6", 0);
    // Typing notices: "idle" goes out a few seconds after the last key, and a far side that
    // stopped refreshing its "active" state counts as idle after the standard 120 s.
    config->setInt("sip", "composing_idle_timeout", ComposingIdleSeconds);

    core_ = factory->createCoreWithConfig(config, nullptr);
    if (!core_)
        return false;
    listener_ = std::make_shared<Listener>(weak_from_this());
    core_->addListener(listener_);
    installMessageGate();
    core_->setCallLogsDatabasePath(utf8(QDir(data).filePath(QStringLiteral("calls.db"))));
    core_->setFriendsDatabasePath(utf8(QDir(data).filePath(QStringLiteral("friends.db"))));
    core_->setZrtpSecretsFile(utf8(QDir(data).filePath(QStringLiteral("zrtp"))));
    core_->enableIpv6(false);
    core_->setGuessHostname(false);
    core_->enableDnsSrv(false);
    core_->enableDnsSearch(false);
    core_->setStunServer("");
    core_->setPrimaryContact(utf8(QStringLiteral("sip:parlex@") + localSipHost()));
    core_->addContentTypeSupport(AppletContentType);
    // parlex rings itself (playRing); the engine's own ring stays silent.
    core_->setRing("");
    core_->setMaxCalls(16);
    // Typing notices go both ways.
    if (auto policy = core_->getImNotifPolicy()) {
        policy->setSendIsComposing(true);
        policy->setRecvIsComposing(true);
    }
    // Media ports are chosen per call and carried in the offer, so two engines never clash.
    core_->setAudioPort(-1);
    core_->setVideoPort(-1);
    core_->setTextPort(-1);

    // No SIP port until listening is asked for; outgoing requests use a free one meanwhile.
    auto transports = factory->createTransports();
    transports->setUdpPort(-1);
    transports->setTcpPort(0);
    transports->setTlsPort(0);
    transports->setDtlsPort(0);
    core_->setTransports(transports);

    // Video: a real camera when there is one, the picture source only when chosen in the
    // settings; the picture renders into a native X window when the session has one.
    const auto cams = core_->getVideoDevicesList();
    const std::string chosen = config->getString("video", "device", "");
    const bool realCamera = std::any_of(cams.begin(), cams.end(), [](const std::string &c) { return c != StaticCamera; });
    videoCapture_ = realCamera || chosen == StaticCamera;
    core_->enableVideoCapture(videoCapture_);
    const bool x11 = !qEnvironmentVariable("DISPLAY").isEmpty();
    core_->enableVideoDisplay(x11);
    // The local picture goes into a window of its own (the call window's "Local" area), not
    // into a corner of the far side's picture. Each picture is drawn into a window of the
    // engine's own, lent to the program's window that shows it and out of sight while none does
    // (an answered call starts its media before its window exists): left without one, the
    // display would open a top-level window of its own.
    core_->enableSelfView(false);
    if (x11) {
        parking_[RTCVD_PREVIEW] = VideoParking::open();
        parking_[RTCVD_RECEIVE] = VideoParking::open();
    }
    if (parking_[RTCVD_PREVIEW] && parking_[RTCVD_RECEIVE]) {
        core_->usePreviewWindow(true);
        core_->setNativePreviewWindowId(parking_[RTCVD_PREVIEW]->window());
        core_->setNativeVideoWindowId(parking_[RTCVD_RECEIVE]->window());
    } else {
        for (auto &parking : parking_)
            parking.reset();
    }
    if (x11)
        core_->setVideoDisplayFilter("MSGLXVideo");
    auto policy = core_->getVideoActivationPolicy();
    policy->setAutomaticallyInitiate(true);
    policy->setAutomaticallyAccept(true);
    core_->setVideoActivationPolicy(policy);

    if (core_->start() != 0) {
        core_->removeListener(listener_);
        core_.reset();
        return false;
    }
    core_->enableMic(!muted_[RTCAD_MICROPHONE]);
    watchDevices();

    iterateTimer_.setInterval(IterateMs);
    QObject::connect(&iterateTimer_, &QTimer::timeout, &iterateTimer_, [this] { iterate(); });
    iterateTimer_.start();
    intensityTimer_.setInterval(IntensityMs);
    QObject::connect(&intensityTimer_, &QTimer::timeout, &intensityTimer_, [this] { reportIntensity(); });
    return true;
}

namespace {

QStringList videoDeviceFiles()
{
    return QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files, QDir::Name);
}

}  // namespace

// Devices that change outside parlex: the sound server's volumes and devices, and cameras that
// are plugged in or out. The engine lists its devices again before the event goes out, so that
// the handlers see what is there now.
void RtcEngine::watchDevices()
{
    sound_ = std::make_unique<SoundServerWatch>();
    QObject::connect(sound_.get(), &SoundServerWatch::volumeChanged, sound_.get(), [this](int, int) {
        applyAudioToCalls();
        fireClient(RTCCET_VOLUME_CHANGE);
    });
    QObject::connect(sound_.get(), &SoundServerWatch::devicesChanged, sound_.get(), [this] {
        if (core_)
            core_->reloadSoundDevices();
        fireClient(RTCCET_DEVICE_CHANGE);
    });
    if (!sound_->start())
        sound_.reset();

    videoDeviceFiles_ = videoDeviceFiles();
    videoDevices_ = std::make_unique<QFileSystemWatcher>(QStringList{QStringLiteral("/dev")});
    QObject::connect(videoDevices_.get(), &QFileSystemWatcher::directoryChanged, videoDevices_.get(), [this] {
        const QStringList now = videoDeviceFiles();
        if (now == videoDeviceFiles_ || !core_)
            return;
        videoDeviceFiles_ = now;
        core_->reloadVideoDevices();
        fireClient(RTCCET_DEVICE_CHANGE);
    });
}

void RtcEngine::stop()
{
    iterateTimer_.stop();
    intensityTimer_.stop();
    sound_.reset();
    videoDevices_.reset();
    // Our handles on the engine's calls and rooms go before the engine does: a session the
    // program still holds keeps no call or room of a stopped engine, and its later calls fail.
    appletRooms_.clear();
    for (const auto &weak : sessions_)
        if (auto session = weak.lock()) {
            session->link_->call.reset();
            session->link_->room.reset();
        }
    sessions_.clear();
    calls_.clear();
    rooms_.clear();
    if (!core_)
        return;
    auto core = std::move(core_);
    core_.reset();
    // The message gate points at this engine; it goes before the engine does.
    linphone_core_set_im_encryption_engine(static_cast<LinphoneCore *>(linphone::Object::sharedPtrToCPtr(core)), nullptr);
    if (core->getGlobalState() != linphone::GlobalState::Off)
        core->stop();
    core->removeListener(listener_);
    listener_.reset();
    // The filters that drew into the parking window went with the engine's streams.
    core.reset();
    for (auto &holders : videoHolders_)
        holders.clear();
    for (auto &parking : parking_)
        parking.reset();
}

void RtcEngine::iterate()
{
    // Never from inside the engine's own turn (a handler of one of its callbacks).
    if (!core_ || iterating_)
        return;
    iterating_ = true;
    core_->iterate();
    iterating_ = false;
    releaseGlContext();
}

void RtcEngine::showVideoIn(VideoDevice device)
{
    if (!core_)
        return;
    const auto &holders = videoHolders_[device];
    const WId window = holders.empty() ? 0 : holders.back();
    if (parking_[device]) {
        // The filter keeps its window; the window moves.
        parking_[device]->lendTo(window);
        return;
    }
    // Without windows of the engine's own the filter is handed the window itself.
    void *id = reinterpret_cast<void *>(window);
    if (device == RTCVD_PREVIEW)
        core_->setNativePreviewWindowId(id);
    else
        core_->setNativeVideoWindowId(id);
}

void RtcEngine::onCallState(const std::shared_ptr<linphone::Call> &call, linphone::Call::State state)
{
    using S = linphone::Call::State;
    std::shared_ptr<CRtcSession> session;
    if (auto it = calls_.find(call.get()); it != calls_.end())
        session = it->second.lock();

    if (state == S::IncomingReceived) {
        if (session)
            return;
        auto params = call->getRemoteParams();
        const QString source = params ? SourceOfVia(qs(params->getCustomHeader("Via"))) : QString();
        if (!admits(source)) {
            // Declined before anybody hears of it; the call is never a session.
            call->decline(linphone::Reason::Declined);
            return;
        }
        session = newSession(RTCST_PC_TO_PC);
        session->link_->call = call;
        session->link_->incoming = true;
        session->link_->peer = partyOf(call->getRemoteAddress(), source);
        registerCall(call, session);
        applyAudio(call);
        setState(session, RTCSS_INCOMING);
        return;
    }
    if (!session) {
        if (state == S::Released)
            calls_.erase(call.get());
        return;
    }
    auto &link = *session->link_;
    switch (state) {
    case S::OutgoingInit:
    case S::OutgoingProgress:
    case S::OutgoingRinging:
    case S::OutgoingEarlyMedia:
        setState(session, RTCSS_INPROGRESS);
        break;
    case S::Connected:
        setState(session, RTCSS_CONNECTED);
        break;
    case S::StreamsRunning: {
        setState(session, RTCSS_CONNECTED);
        applyAudio(call);
        if (link.mediaStarted)
            break;
        link.mediaStarted = true;
        auto params = call->getCurrentParams();
        int media = 0;
        if (params && params->audioEnabled())
            media |= RTCMT_AUDIO_SEND | RTCMT_AUDIO_RECEIVE;
        if (params && params->videoEnabled()) {
            const auto dir = params->getVideoDirection();
            if (videoCapture_ && (dir == linphone::MediaDirection::SendOnly || dir == linphone::MediaDirection::SendRecv))
                media |= RTCMT_VIDEO_SEND;
            if (dir == linphone::MediaDirection::RecvOnly || dir == linphone::MediaDirection::SendRecv)
                media |= RTCMT_VIDEO_RECEIVE;
        }
        link.startedMedia = media;
        intensityTimer_.start();
        for (int bit : {RTCMT_AUDIO_SEND, RTCMT_AUDIO_RECEIVE, RTCMT_VIDEO_SEND, RTCMT_VIDEO_RECEIVE})
            if (media & bit)
                fireMedia(bit, RTCMET_STARTED);
        break;
    }
    case S::End:
    case S::Error: {
        if (link.mediaStarted) {
            for (int bit : {RTCMT_AUDIO_SEND, RTCMT_AUDIO_RECEIVE, RTCMT_VIDEO_SEND, RTCMT_VIDEO_RECEIVE})
                if (link.startedMedia & bit)
                    fireMedia(bit, RTCMET_STOPPED);
            link.startedMedia = 0;
        }
        auto info = call->getErrorInfo();
        setState(session, RTCSS_DISCONNECTED, info ? info->getProtocolCode() : 0,
                 info ? qs(info->getPhrase()) : QString());
        break;
    }
    case S::Released:
        calls_.erase(call.get());
        break;
    default:
        break;
    }
    if (core_ && core_->getCallsNb() == 0)
        intensityTimer_.stop();
}

void RtcEngine::installMessageGate()
{
    LinphoneImEncryptionEngine *gate = linphone_im_encryption_engine_new();
    linphone_im_encryption_engine_set_user_data(gate, this);
    linphone_im_encryption_engine_cbs_set_process_incoming_message(linphone_im_encryption_engine_get_callbacks(gate),
                                                                   &RtcEngine::gateMessage);
    linphone_core_set_im_encryption_engine(static_cast<LinphoneCore *>(linphone::Object::sharedPtrToCPtr(core_)), gate);
    linphone_im_encryption_engine_unref(gate);
}

int RtcEngine::gateMessage(LinphoneImEncryptionEngine *gate, LinphoneChatRoom *room, LinphoneChatMessage *message)
{
    auto *engine = static_cast<RtcEngine *>(linphone_im_encryption_engine_get_user_data(gate));
    if (!engine)
        return -1;
    const char *via = linphone_chat_message_get_custom_header(message, "Via");
    const QString source = SourceOfVia(QString::fromUtf8(via ? via : ""));
    if (!engine->admits(source))
        return 603;
    const LinphoneAddress *peer = linphone_chat_room_get_peer_address(room);
    const char *domain = peer ? linphone_address_get_domain(peer) : nullptr;
    engine->lastSource_[domain ? domain : ""] = source;
    // -1: the message goes on unchanged.
    return -1;
}

std::shared_ptr<CRtcSession> RtcEngine::chatWith(const QString &source, const std::shared_ptr<linphone::ChatRoom> &room,
                                                 std::shared_ptr<CRtcParticipant> peer)
{
    const std::string host = source.isEmpty() ? roomKey(room) : hostOfSource(source);
    if (auto it = rooms_.find(host); it != rooms_.end())
        if (auto session = it->second.lock(); session && session->state_ != RTCSS_DISCONNECTED)
            return session;
    auto replyRoom = room;
    if (roomKey(room) != host && core_)
        replyRoom = basicRoomTo(core_->createAddress(utf8(sipAddressOf(QString::fromStdString(host)))));
    if (!replyRoom)
        return nullptr;
    return incomingChat(replyRoom, std::move(peer));
}

std::shared_ptr<linphone::ChatRoom> RtcEngine::basicRoomTo(const std::shared_ptr<linphone::Address> &peer)
{
    if (!core_ || !peer)
        return nullptr;
    auto params = core_->createDefaultChatRoomParams();
    params->setBackend(linphone::ChatRoomBackend::Basic);
    params->enableGroup(false);
    params->enableEncryption(false);
    auto local = core_->createPrimaryContactParsed();
    // The engine keeps its basic rooms itself: asked again for the same two addresses it hands
    // out the room it has, and it never gives the caller a reference of its own. linphone++'s
    // createChatRoom counts the result as the caller's (as for anything "created"), so its
    // handle would hold no reference, and each later request for the same room (the chat's and
    // the applets' to one colleague are one room) would drop one of the engine's until the room
    // is freed under the handles still kept. So the room is asked for through the C call and the
    // handle takes a reference of its own.
    using linphone::Object;
    bctbx_list_t *peers = bctbx_list_append(nullptr, Object::sharedPtrToCPtr(peer));
    LinphoneChatRoom *room =
        linphone_core_create_chat_room_6(static_cast<LinphoneCore *>(Object::sharedPtrToCPtr(core_)),
                                         static_cast<const LinphoneChatRoomParams *>(Object::sharedPtrToCPtr(params)),
                                         static_cast<const LinphoneAddress *>(Object::sharedPtrToCPtr(local)), peers);
    bctbx_list_free(peers);
    return Object::cPtrToSharedPtr<linphone::ChatRoom>(room, true);
}

void RtcEngine::onMessage(const std::shared_ptr<linphone::ChatRoom> &room,
                          const std::shared_ptr<linphone::ChatMessage> &msg)
{
    // The gate has answered a message from elsewhere already; it never shows.
    const QString source = SourceOfVia(qs(msg->getCustomHeader("Via")));
    if (!admits(source))
        return;
    auto sender = partyOf(msg->getFromAddress(), source);
    if (msg->getContentType() == AppletContentType) {
        // An applet's message opens no chat: it goes to the applet alone, named by the address
        // it came from.
        const std::optional<AppletMessage> applet = ReadAppletMessage(qs(msg->getUtf8Text()));
        if (applet && onAppletData_)
            onAppletData_(applet->applet, sender->Source, applet->data);
        return;
    }
    // A message with no chat open opens one, then the message follows.
    auto session = chatWith(source, room, sender);
    if (!session)
        return;
    auto ev = std::make_shared<CRtcMessagingEvent>();
    ev->EventType = RTCMSET_MESSAGE;
    ev->Session = session;
    ev->Participant = sender;
    ev->MessageHeader = QStringLiteral("Content-Type: ") + qs(msg->getContentType());
    ev->Message = qs(msg->getUtf8Text());
    fire(RTCE_MESSAGING, ev);
}

std::shared_ptr<CRtcSession> RtcEngine::incomingChat(const std::shared_ptr<linphone::ChatRoom> &room,
                                                     std::shared_ptr<CRtcParticipant> peer)
{
    auto session = newSession(RTCST_IM);
    session->link_->room = room;
    session->link_->incoming = true;
    session->link_->peer = std::move(peer);
    registerRoom(room, session);
    setState(session, RTCSS_INCOMING);
    return session;
}

void RtcEngine::onComposing(const std::shared_ptr<linphone::ChatRoom> &room)
{
    QString source;
    if (auto it = lastSource_.find(roomKey(room)); it != lastSource_.end())
        source = it->second;
    if (!admits(source))
        return;
    std::shared_ptr<CRtcSession> session;
    if (auto it = rooms_.find(source.isEmpty() ? roomKey(room) : hostOfSource(source)); it != rooms_.end())
        session = it->second.lock();
    if (!session || session->state_ == RTCSS_DISCONNECTED) {
        // A colleague who starts typing to us opens the chat, as a first message would.
        if (!room->isRemoteComposing())
            return;
        session = chatWith(source, room, partyOf(room->getPeerAddress(), source));
        if (!session)
            return;
    }
    auto ev = std::make_shared<CRtcMessagingEvent>();
    ev->EventType = RTCMSET_STATUS;
    ev->Session = session;
    ev->Participant = session->link_->peer;
    ev->UserStatus = room->isRemoteComposing() ? RTCMUS_TYPING : RTCMUS_IDLE;
    fire(RTCE_MESSAGING, ev);
}

void RtcEngine::onGlobalState(linphone::GlobalState state)
{
    if (state != linphone::GlobalState::Off || !shuttingDown_)
        return;
    shuttingDown_ = false;
    fireClient(RTCCET_ASYNC_CLEANUP_DONE);
}

void RtcEngine::reportIntensity()
{
    if (!core_)
        return;
    auto call = core_->getCurrentCall();
    if (!call || call->getState() != linphone::Call::State::StreamsRunning)
        return;
    // The player keeps its last level while no audio arrives (a muted or silent far side may
    // send nothing), and a muted microphone sends nothing: both read as silence then.
    auto stats = call->getAudioStats();
    const bool receiving = stats && stats->getDownloadBandwidth() > 0.5f;
    const std::pair<AudioDevice, int> levels[] = {
        {RTCAD_SPEAKER, receiving ? levelOf(call->getPlayVolume()) : 0},
        {RTCAD_MICROPHONE, muted_[RTCAD_MICROPHONE] ? 0 : levelOf(call->getRecordVolume())},
    };
    for (const auto &[direction, level] : levels) {
        auto ev = std::make_shared<CRtcIntensityEvent>();
        ev->Direction = direction;
        ev->Level = level;
        fire(RTCE_INTENSITY, ev);
    }
}

bool RtcEngine::sendAppletData(const QString &peerUri, int applet, const QString &data)
{
    if (!core_)
        return false;
    auto peer = core_->createAddress(utf8(sipAddressOf(peerUri)));
    if (!peer)
        return false;
    // The colleague's room, kept for the next message: the engine's one room toward that
    // address, which a chat with the same colleague shares.
    auto &room = appletRooms_[peer->getDomain()];
    if (!room)
        room = basicRoomTo(peer);
    if (!room)
        return false;
    auto content = core_->createContent();
    content->setType("application");
    content->setSubtype("x-parlex-applet");
    content->setUtf8Text(utf8(QString::number(applet) + QLatin1Char(';') + data));
    auto message = room->createEmptyMessage();
    message->addContent(content);
    message->send();
    return true;
}
