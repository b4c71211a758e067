#pragma once
// Values of parlex's RTC layer. They keep the numbers the conference client has always used for
// its sessions, events and devices, so that handlers and tables read the same everywhere.

namespace rtc {

enum SessionType { RTCST_PC_TO_PC = 0, RTCST_IM = 3 };

enum SessionState {
    RTCSS_IDLE = 0,
    RTCSS_INCOMING = 1,
    RTCSS_ANSWERING = 2,
    RTCSS_INPROGRESS = 3,
    RTCSS_CONNECTED = 4,
    RTCSS_DISCONNECTED = 5,
};

// The kinds of event; the event filter has bit (1 << kind) for each kind it lets through.
enum EventKind {
    RTCE_CLIENT = 0,
    RTCE_SESSION_STATE_CHANGE = 2,
    RTCE_MEDIA = 5,
    RTCE_INTENSITY = 6,
    RTCE_MESSAGING = 7,
};
inline constexpr int eventFilterBit(EventKind kind)
{
    return 1 << kind;
}
// Client, session state change, media, intensity, messaging.
inline constexpr int RTCEF_CONFERENCE = 0xE5;

enum ClientEventType {
    RTCCET_VOLUME_CHANGE = 0,
    RTCCET_DEVICE_CHANGE = 1,
    RTCCET_NETWORK_QUALITY_CHANGE = 2,
    RTCCET_ASYNC_CLEANUP_DONE = 3,
};

// Media types, also the bits of the media capabilities and preferred media types.
enum MediaType {
    RTCMT_AUDIO_SEND = 1,
    RTCMT_AUDIO_RECEIVE = 2,
    RTCMT_VIDEO_SEND = 4,
    RTCMT_VIDEO_RECEIVE = 8,
    RTCMT_T120_SENDRECV = 16,
};
// Audio and video both ways and T.120.
inline constexpr int RTCMT_ALL = 31;

enum MediaEventType { RTCMET_STOPPED = 0, RTCMET_STARTED = 1, RTCMET_FAILED = 2 };
enum MediaEventReason { RTCMER_NORMAL = 0, RTCMER_HOLD = 1, RTCMER_TIMEOUT = 2, RTCMER_BAD_DEVICE = 3 };

enum AudioDevice { RTCAD_SPEAKER = 0, RTCAD_MICROPHONE = 1 };
enum VideoDevice { RTCVD_RECEIVE = 0, RTCVD_PREVIEW = 1 };

enum MessagingEventType { RTCMSET_MESSAGE = 0, RTCMSET_STATUS = 1 };
enum MessagingUserStatus { RTCMUS_IDLE = 0, RTCMUS_TYPING = 1 };

enum ListenMode { RTCLM_NONE = 0, RTCLM_DYNAMIC = 1, RTCLM_BOTH = 2 };

enum TerminateReason {
    RTCTR_NORMAL = 0,
    RTCTR_DND = 1,
    RTCTR_BUSY = 2,
    RTCTR_REJECT = 3,
    RTCTR_TIMEOUT = 4,
    RTCTR_SHUTDOWN = 5,
};

enum RingType { RTCRT_PHONE = 0, RTCRT_MESSAGE = 1 };

enum T120Applet { RTCTA_WHITEBOARD = 0, RTCTA_APPSHARING = 1 };

}  // namespace rtc
