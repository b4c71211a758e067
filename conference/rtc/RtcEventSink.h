#pragma once
// The sink through which the RTC client's events reach the main dialog. It is advised on the
// client's connection point, which then holds it; every event it receives becomes one queued
// WM_RTC_EVENT posted to the dialog, carrying the event itself, so the dialog handles the events
// one at a time on the GUI thread, in the order they came, each alive until it has been handled.

#include "conference/rtc/RtcClient.h"

#include <QEvent>
#include <QPointer>

#include <cstdint>
#include <memory>

// Message 1124 (WM_USER + 100) of the main dialog: one RTC event.
class RtcEventMessage : public QEvent {
public:
    static constexpr QEvent::Type WM_RTC_EVENT = QEvent::Type(1124);

    RtcEventMessage(rtc::EventKind kind, std::shared_ptr<CRtcEvent> event)
        : QEvent(WM_RTC_EVENT), kind_(kind), event_(std::move(event))
    {
    }
    rtc::EventKind kind() const { return kind_; }
    const std::shared_ptr<CRtcEvent> &event() const { return event_; }

private:
    rtc::EventKind kind_;
    std::shared_ptr<CRtcEvent> event_;
};

class CRtcEventSink : public IRtcEventNotification, public std::enable_shared_from_this<CRtcEventSink> {
public:
    // A new sink, held by nobody yet: advising it makes the client its owner.
    static std::shared_ptr<CRtcEventSink> create();

    // Connects the sink to the client and keeps `window` as the receiver of its events (kept
    // even when connecting fails). False when the client refused it.
    bool Advise(CRtcClient &client, QObject *window);
    // Disconnects from the client, which lets the sink go. Does nothing before a successful
    // Advise.
    bool Unadvise(CRtcClient &client);

    void Event(rtc::EventKind kind, const std::shared_ptr<CRtcEvent> &event) override;

    std::uint32_t cookie() const { return cookie_; }

private:
    CRtcEventSink() = default;

    QPointer<QObject> window_;
    std::uint32_t cookie_ = 0;
};
