/*
 * Offers calls and instant messages on top of the linphone library. CRtcClient holds the RtcEngine
 * and forwards settings, devices, windows and event sinks to it; what needs the linphone core
 * tests engine_->core_ first and reports failure without it. A CRtcSession reaches the engine
 * through a weak link and stands for one call or one chat room. The usual order is initialize,
 * advise, createSession and then addParticipant, which registers the session so that engine events
 * can find it. prepareForShutdown begins the end and shutdown completes it.
 */
#include "conference/rtc/RtcClient.h"

#include "conference/rtc/RtcEngine.h"

#include <algorithm>

using namespace rtc;

// --- CRtcSession ---------------------------------------------------------------------------------

CRtcSession::CRtcSession(SessionType type, std::unique_ptr<Link> link) : type_(type), link_(std::move(link))
{
}

// Defined here, where Link is a complete type, as the unique_ptr needs that to delete it.
CRtcSession::~CRtcSession() = default;

bool CRtcSession::addParticipant(const QString &address, const QString &name)
{
    auto engine = link_->engine.lock();
    // A session has one far end: once a call or room is set, a further participant is refused. The
    // weak link also makes this fail when the engine is already gone.
    if (!engine || !engine->core_ || link_->call || link_->room || address.trimmed().isEmpty())
        return false;
    auto core = engine->core_;
    auto peer = core->createAddress(utf8(sipAddressOf(address)));
    if (!peer)
        return false;
    if (!name.isEmpty())
        peer->setDisplayName(utf8(name));
    auto participant = std::make_shared<CRtcParticipant>();
    participant->UserURI = qs(peer->asStringUriOnly());
    participant->Name = name;
    participant->Source = participant->UserURI;

    // The session is found again from the engine's callbacks by its call or room.
    const auto self = shared_from_this();
    // A chat has no ringing or answer to wait for, so the session counts as connected as soon as
    // its room is registered.
    if (type_ == RTCST_IM) {
        auto room = engine->basicRoomTo(peer);
        if (!room)
            return false;
        link_->room = room;
        link_->peer = participant;
        engine->registerRoom(room, self);
        state_ = RTCSS_CONNECTED;
        return true;
    }
    auto params = core->createCallParams(nullptr);
    if (!params)
        return false;
    // Either bit is enough, so a client that only receives pictures still has video enabled for
    // the call.
    params->enableVideo((engine->preferredMedia_ & (RTCMT_VIDEO_SEND | RTCMT_VIDEO_RECEIVE)) != 0);
    link_->peer = participant;
    // The call's media sockets are bound to, and its offer carries, the address the callee
    // reaches us on. Left to itself the engine offers the address of its default route, which on
    // a network without one is 127.0.0.1: the callee would then send its sound and picture to
    // itself. The address is set for this call only (unless the settings fix one).
    auto config = core->getConfig();
    const bool fixedMediaAddress = !config->getString("rtp", "bind_address", "").empty();
    // Stays empty when the settings already fix an address. The two steps guarded by it then leave
    // that entry alone; otherwise the clean-up would erase the user's setting.
    const QString media = fixedMediaAddress ? QString() : localAddressToward(peer->getDomain());
    if (!media.isEmpty())
        config->setString("rtp", "bind_address", utf8(media));
    // inviteAddressWithParams reports OutgoingInit before it returns, when the call is not yet
    // known here; the state is set from the call once it is registered.
    auto call = core->inviteAddressWithParams(peer, params);
    // Comes before the test of `call`, so that the temporary address is also removed when the
    // invitation fails and cannot leak into a later call.
    if (!media.isEmpty())
        config->cleanEntry("rtp", "bind_address");
    if (!call)
        return false;
    link_->call = call;
    engine->registerCall(call, self);
    using S = linphone::Call::State;
    const S now = call->getState();
    // The call may have failed already inside the invitation, before the session was registered
    // and could hear of it. Its end is therefore reported here, with the protocol's code and
    // phrase, or 0 and an empty text when there is no error information.
    if (now == S::End || now == S::Error || now == S::Released) {
        auto info = call->getErrorInfo();
        engine->setState(self, RTCSS_DISCONNECTED, info ? info->getProtocolCode() : 0,
                         info ? qs(info->getPhrase()) : QString());
    } else {
        engine->setState(self, RTCSS_INPROGRESS);
    }
    return true;
}

// Holds one participant at most, and none before a far end is known.
std::vector<std::shared_ptr<CRtcParticipant>> CRtcSession::participants() const
{
    if (!link_->peer)
        return {};
    return {link_->peer};
}

bool CRtcSession::answer()
{
    auto engine = link_->engine.lock();
    if (!engine || !engine->core_ || !link_->call || !link_->incoming)
        return false;
    // Only a call that is still ringing can be answered; a second answer, or one after the caller
    // gave up, returns false.
    if (link_->call->getState() != linphone::Call::State::IncomingReceived)
        return false;
    // Made from the incoming call, where addParticipant passes null because no call exists yet.
    auto params = engine->core_->createCallParams(link_->call);
    if (!params)
        return false;
    params->enableVideo((engine->preferredMedia_ & (RTCMT_VIDEO_SEND | RTCMT_VIDEO_RECEIVE)) != 0);
    // The answer starts the call's streams on this thread.
    const bool answered = link_->call->acceptWithParams(params) == 0;
    // Runs whether or not the call was accepted, as the result is returned only afterwards.
    releaseGlContext();
    return answered;
}

// Ends a chat or a call. A chat always reports success, even without a room or when repeated,
// while a call that has already ended, or was never made, returns false.
bool CRtcSession::terminate(TerminateReason reason)
{
    if (type_ == RTCST_IM) {
        if (auto engine = link_->engine.lock(); engine && link_->room)
            engine->forgetRoom(link_->room);
        state_ = RTCSS_DISCONNECTED;
        return true;
    }
    if (!link_->call)
        return false;
    using S = linphone::Call::State;
    const S s = link_->call->getState();
    if (s == S::End || s == S::Released || s == S::Error)
        return false;
    // An incoming call that still rings is declined, and the caller learns whether the line is
    // busy or the call refused. In other states the call is terminated and `reason` plays no part.
    if (link_->incoming && s == S::IncomingReceived) {
        const auto why = reason == RTCTR_BUSY ? linphone::Reason::Busy : linphone::Reason::Declined;
        return link_->call->decline(why) == 0;
    }
    return link_->call->terminate() == 0;
}

// The first and last arguments are ignored. True means that the message was handed to the room,
// not that it arrived.
bool CRtcSession::sendMessage(const QString &, const QString &body, long)
{
    if (type_ != RTCST_IM || !link_->room || state_ == RTCSS_DISCONNECTED)
        return false;
    auto message = link_->room->createMessageFromUtf8(utf8(body));
    if (!message)
        return false;
    message->send();
    return true;
}

bool CRtcSession::setComposing()
{
    if (type_ != RTCST_IM || !link_->room || state_ == RTCSS_DISCONNECTED)
        return false;
    // The engine sends "active" now and "idle" by itself once the typing pauses (or the message
    // goes out), so the far side's notice never stays for good.
    link_->room->compose();
    return true;
}

// --- CRtcClient ----------------------------------------------------------------------------------

CRtcClient::CRtcClient(RtcClientOptions options, QObject *parent)
    : QObject(parent), engine_(std::make_shared<RtcEngine>(std::move(options)))
{
    engine_->onAppletData_ = [this](int applet, const QString &peer, const QString &data) {
        emit appletData(applet, peer, data);
    };
}

CRtcClient::~CRtcClient()
{
    // The hook captures this object and the sinks belong to listeners, so both go before the
    // engine stops; events raised while it stops then reach neither.
    engine_->onAppletData_ = nullptr;
    engine_->sinks_.clear();
    engine_->stop();
}

bool CRtcClient::initialize()
{
    return engine_->start();
}

bool CRtcClient::setPreferredMediaTypes(int types, bool persistent)
{
    // Bits outside RTCMT_ALL are dropped. The value is read when a call is placed or answered, so
    // a running call does not change. It can be set before the core exists, but then it is not
    // saved, even with `persistent`, and the result is still true.
    engine_->preferredMedia_ = types & RTCMT_ALL;
    if (persistent && engine_->core_) {
        engine_->core_->getConfig()->setInt("parlex", "preferred_media_types", engine_->preferredMedia_);
        engine_->core_->configSync();
    }
    return true;
}

int CRtcClient::preferredMediaTypes() const
{
    return engine_->preferredMedia_;
}

bool CRtcClient::setEventFilter(int filter)
{
    if (!engine_->core_)
        return false;
    engine_->filter_ = filter;
    return true;
}

int CRtcClient::eventFilter() const
{
    return engine_->filter_;
}

// Opens or closes the fixed SIP port. Success with listening on means that the port is really
// held, not just that it was asked for.
bool CRtcClient::setListenForIncomingSessions(ListenMode mode)
{
    auto &core = engine_->core_;
    if (!core)
        return false;
    auto transports = linphone::Factory::get()->createTransports();
    // In linphone a port of 0 switches a transport off, which leaves UDP as the only one.
    transports->setTcpPort(0);
    transports->setTlsPort(0);
    transports->setDtlsPort(0);
    // Here -1 asks linphone for a random port: outgoing calls still have a transport, but the
    // client is no longer found on the configured port.
    transports->setUdpPort(mode == RTCLM_NONE ? -1 : engine_->options_.sipPort);
    if (core->setTransports(transports) != 0)
        return false;
    if (mode == RTCLM_NONE)
        return true;
    // The engine keeps running when the port is taken; only the port it really holds tells.
    auto used = core->getTransportsUsed();
    return used && used->getUdpPort() == engine_->options_.sipPort;
}

void CRtcClient::setSourceFilter(SourceFilter filter)
{
    engine_->sourceFilter_ = std::move(filter);
}

// Only these two types are supported; others give null, and the second and third arguments are
// ignored. The new session has no far end until addParticipant is called.
std::shared_ptr<CRtcSession> CRtcClient::createSession(SessionType type, const QString &, int)
{
    if (!engine_->core_ || (type != RTCST_PC_TO_PC && type != RTCST_IM))
        return nullptr;
    return engine_->newSession(type);
}

// Returns the cookie that unadvise needs later; 0 stands for a refused sink.
std::uint32_t CRtcClient::advise(const std::shared_ptr<IRtcEventNotification> &sink)
{
    if (!sink || !engine_->core_)
        return 0;
    const std::uint32_t cookie = engine_->nextCookie_++;
    engine_->sinks_[cookie] = sink;
    return cookie;
}

bool CRtcClient::unadvise(std::uint32_t cookie)
{
    // A cookie that is unknown or was already given back erases nothing and yields false.
    return engine_->sinks_.erase(cookie) == 1;
}

int CRtcClient::mediaCapabilities() const
{
    auto &core = engine_->core_;
    if (!core)
        return 0;
    int caps = 0;
    // The bits add up over all devices: a headset that records and plays sets both audio flags, as
    // do a separate microphone and speaker.
    for (const auto &device : core->getExtendedAudioDevices()) {
        const int c = int(device->getCapabilities());
        if (c & int(linphone::AudioDevice::Capabilities::CapabilityRecord))
            caps |= RTCMT_AUDIO_SEND;
        if (c & int(linphone::AudioDevice::Capabilities::CapabilityPlay))
            caps |= RTCMT_AUDIO_RECEIVE;
    }
    // Follows the choice made in setVideoCaptureDevice, so a camera that is present but switched
    // off does not count.
    if (engine_->videoCapture_)
        caps |= RTCMT_VIDEO_SEND;
    if (core->videoDisplayEnabled())
        caps |= RTCMT_VIDEO_RECEIVE;
    return caps;
}

namespace {

// Checked before volume_ and muted_ are indexed, so that a video device is not used as an index
// into them.
bool isAudioDevice(AudioDevice device)
{
    return device == RTCAD_SPEAKER || device == RTCAD_MICROPHONE;
}

}  // namespace

bool CRtcClient::volume(AudioDevice device, int *value) const
{
    if (!engine_->core_ || !isAudioDevice(device) || !value)
        return false;
    // The sound server's value comes first, as the volume can be changed outside this program; the
    // stored one serves when the server gives none.
    if (!engine_->serverVolume(device, value))
        *value = engine_->volume_[device];
    return true;
}

bool CRtcClient::setVolume(AudioDevice device, int value)
{
    if (!engine_->core_ || !isAudioDevice(device))
        return false;
    // Kept within 0 to VolumeMax, so -5 becomes 0. It is stored even without a sound server, so
    // that volume can still answer and applyAudioToCalls has a value.
    engine_->volume_[device] = std::clamp(value, 0, VolumeMax);
    if (engine_->sound_)
        engine_->sound_->setVolume(SoundServerWatch::Device(device), engine_->volume_[device]);
    engine_->applyAudioToCalls();
    return true;
}

bool CRtcClient::audioMuted(AudioDevice device, bool *muted) const
{
    if (!engine_->core_ || !isAudioDevice(device) || !muted)
        return false;
    *muted = engine_->muted_[device];
    return true;
}

bool CRtcClient::setAudioMuted(AudioDevice device, bool muted)
{
    if (!engine_->core_ || !isAudioDevice(device))
        return false;
    engine_->muted_[device] = muted;
    // The microphone is also switched at the core itself; the speaker's state is passed on only
    // through applyAudioToCalls.
    if (device == RTCAD_MICROPHONE)
        engine_->core_->enableMic(!muted);
    engine_->applyAudioToCalls();
    return true;
}

bool CRtcClient::setVideoWindow(VideoDevice device, WId window)
{
    if (!engine_->core_ || (device != RTCVD_PREVIEW && device != RTCVD_RECEIVE))
        return false;
    // A list of windows that want the picture, the latest at the back. With A and B in it, setting
    // A again gives B, A, since the window is removed before it is added. A zero window empties
    // the list.
    auto &holders = engine_->videoHolders_[device];
    if (window) {
        std::erase(holders, window);
        holders.push_back(window);
    } else {
        holders.clear();
    }
    engine_->showVideoIn(device);
    return true;
}

bool CRtcClient::releaseVideoWindow(VideoDevice device, WId window)
{
    if (!engine_->core_ || (device != RTCVD_PREVIEW && device != RTCVD_RECEIVE))
        return false;
    auto &holders = engine_->videoHolders_[device];
    // Tested before the removal, which would change the back. If B, A is held and A goes, the
    // display is updated with B left in the list; if B goes, the picture in A is not disturbed.
    const bool shown = !holders.empty() && holders.back() == window;
    std::erase(holders, window);
    if (shown)
        engine_->showVideoIn(device);
    return true;
}

bool CRtcClient::setVideoPreview(bool on)
{
    auto &core = engine_->core_;
    // Turning the preview on needs a chosen camera; turning it off is accepted without one.
    if (!core || (on && !engine_->videoCapture_))
        return false;
    core->enableVideoPreview(on);
    // The engine would keep the preview on for its next start too.
    core->getConfig()->cleanEntry("video", "show_local");
    // The engine stops the picture at its next turn; it stops now, so that its display and
    // everything it made of the window are gone when the caller goes on.
    if (!on)
        engine_->iterate();
    return true;
}

bool CRtcClient::playRing(RingType type, bool play)
{
    auto &core = engine_->core_;
    if (!core)
        return false;
    if (!play)
        return true;
    auto factory = linphone::Factory::get();
    // Types other than RTCRT_MESSAGE get the telephone ring. Both files lie in linphone's resource
    // directories and must be installed with it.
    const std::string file = type == RTCRT_MESSAGE ? factory->getSoundResourcesDir() + "/incoming_chat.wav"
                                                   : factory->getRingResourcesDir() + "/oldphone-mono.wav";
    return core->playLocal(file) == 0;
}

void CRtcClient::setAppletHooks(T120Applet applet, AppletHooks hooks)
{
    // Replaces hooks set earlier for the same applet.
    applets_[applet] = std::move(hooks);
}

bool CRtcClient::isT120AppletRunning(T120Applet applet) const
{
    const auto it = applets_.find(applet);
    // An applet without hooks, or without this one, counts as not running; an empty function is
    // not called, since that would throw.
    return it != applets_.end() && it->second.running && it->second.running();
}

bool CRtcClient::startT120Applet(T120Applet applet)
{
    const auto it = applets_.find(applet);
    // Unlike the query above, starting also needs the core.
    return engine_->core_ && it != applets_.end() && it->second.start && it->second.start();
}

void CRtcClient::stopT120Applets()
{
    // Calls each stop hook without asking whether the applet runs, so a hook must cope with being
    // called when there is nothing to stop.
    for (auto &entry : applets_)
        if (entry.second.stop)
            entry.second.stop();
}

bool CRtcClient::sendAppletData(const QString &peerUri, T120Applet applet, const QString &data)
{
    return engine_->sendAppletData(peerUri, applet, data);
}

namespace {

// Lists the ids of devices with the wanted capability. One that both records and plays appears in
// both lists, and without a core the list is empty.
QStringList audioDevices(const std::shared_ptr<linphone::Core> &core, linphone::AudioDevice::Capabilities want)
{
    QStringList out;
    if (!core)
        return out;
    for (const auto &device : core->getExtendedAudioDevices())
        if (int(device->getCapabilities()) & int(want))
            out << qs(device->getId());
    return out;
}

}  // namespace

QStringList CRtcClient::audioCaptureDevices() const
{
    return audioDevices(engine_->core_, linphone::AudioDevice::Capabilities::CapabilityRecord);
}

QStringList CRtcClient::audioPlaybackDevices() const
{
    return audioDevices(engine_->core_, linphone::AudioDevice::Capabilities::CapabilityPlay);
}

QStringList CRtcClient::videoCaptureDevices() const
{
    QStringList out;
    if (engine_->core_)
        for (const auto &d : engine_->core_->getVideoDevicesList())
            out << qs(d);
    return out;
}

QString CRtcClient::audioCaptureDevice() const
{
    return engine_->core_ ? qs(engine_->core_->getCaptureDevice()) : QString();
}

QString CRtcClient::audioPlaybackDevice() const
{
    return engine_->core_ ? qs(engine_->core_->getPlaybackDevice()) : QString();
}

QString CRtcClient::videoCaptureDevice() const
{
    // Empty while capture is off, even if the core still names a camera, so that an empty id means
    // "no camera" here as it does in setVideoCaptureDevice.
    return engine_->core_ && engine_->videoCapture_ ? qs(engine_->core_->getVideoDevice()) : QString();
}

bool CRtcClient::setAudioCaptureDevice(const QString &id)
{
    return engine_->core_ && engine_->core_->setCaptureDevice(utf8(id)) == 0;
}

bool CRtcClient::setAudioPlaybackDevice(const QString &id)
{
    return engine_->core_ && engine_->core_->setPlaybackDevice(utf8(id)) == 0;
}

bool CRtcClient::setVideoCaptureDevice(const QString &id)
{
    auto &core = engine_->core_;
    if (!core)
        return false;
    // An empty id is the choice of no camera. The stored device entry is not touched here.
    if (id.isEmpty()) {
        engine_->videoCapture_ = false;
        core->enableVideoCapture(false);
        releaseGlContext();
        return true;
    }
    // Tried first, so a refused camera leaves the stored choice and the capture flag as they were.
    if (core->setVideoDevice(utf8(id)) != 0)
        return false;
    // The engine keeps every camera in its settings but the static picture, whose entry it
    // removes; the choice is the user's, so it is kept whatever it is.
    core->getConfig()->setString("video", "device", utf8(id));
    engine_->videoCapture_ = true;
    core->enableVideoCapture(true);
    // A new camera restarts a running stream on this thread.
    releaseGlContext();
    return true;
}

bool CRtcClient::prepareForShutdown()
{
    auto &core = engine_->core_;
    if (!core)
        return false;
    // Set before the calls are ended, so that events raised by their ending already find it.
    engine_->shuttingDown_ = true;
    core->terminateAllCalls();
    // Returns at once and finishes over later turns of the engine, which must therefore keep
    // running until the stop is complete.
    core->stopAsync();
    return true;
}

void CRtcClient::shutdown()
{
    engine_->stop();
}

bool CRtcClient::isRunning() const
{
    return engine_->running();
}

QString CRtcClient::localAddressToward(const QString &host)
{
    // The qualifier is needed: inside this member the plain name would find the member itself, not
    // the free function.
    return rtc::localAddressToward(utf8(host));
}
