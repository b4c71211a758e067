#include "conference/rtc/RtcEventSink.h"

#include <QCoreApplication>

std::shared_ptr<CRtcEventSink> CRtcEventSink::create()
{
    return std::shared_ptr<CRtcEventSink>(new CRtcEventSink());
}

bool CRtcEventSink::Advise(CRtcClient &client, QObject *window)
{
    cookie_ = client.advise(shared_from_this());
    window_ = window;
    return cookie_ != 0;
}

bool CRtcEventSink::Unadvise(CRtcClient &client)
{
    if (cookie_ == 0)
        return false;
    // The client may hold the last reference: nothing of this object is touched after it.
    const std::uint32_t cookie = cookie_;
    return client.unadvise(cookie);
}

void CRtcEventSink::Event(rtc::EventKind kind, const std::shared_ptr<CRtcEvent> &event)
{
    if (window_)
        QCoreApplication::postEvent(window_, new RtcEventMessage(kind, event));
}
