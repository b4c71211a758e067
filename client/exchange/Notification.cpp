/*
 * Turns an arrival from a peer into a status text, a ring, a visible panel or window and a counter
 * run. The Kinds table holds what differs between arrivals, and ShowNotification reads its row to
 * decide how far to go. The work alternates between threads: texts and colour on the GUI thread,
 * the ring on the calling thread, then the GUI thread again to show the surface. The installed
 * surfaces pointer is the shared state, and it is tested afresh in each GUI step.
 */
#include "client/exchange/Notification.h"

#include "client/core/Globals.h"
#include "client/exchange/Counters.h"
#include "platform/locale/Locale.h"
#include "platform/sound/Sound.h"
#include "platform/thread/GuiThread.h"

#include <QTime>

#include <atomic>
#include <memory>

namespace {

using Effect = NotificationEffect;
using Kind = NotificationKind;

// A kind needs a row here to be announced, since ShowNotification returns at once without one.
// Each suffix starts with a space because nothing else separates it from the sender.
constexpr NotificationKindInfo Kinds[] = {
    {Kind::Chat, false, " find you chat", Effect::ChatLike},
    {Kind::FileOffer, false, " send file to you", Effect::ChatLike},
    {Kind::WorkPlan, false, " send Work Plan to you", Effect::Full},
    {Kind::WorkLog, false, " send Work Log to you", Effect::Full},
    {Kind::Attendance, true, " send to you", Effect::Full},
    {Kind::ExpenseLoan, true, " send to you", Effect::Full},
    {Kind::Evaluation, true, " send to you", Effect::RingOnly},
    {Kind::SupplyPurchase, true, " send to you", Effect::RingOnly},
    {Kind::Leave, true, " send to you", Effect::Full},
    {Kind::BusinessTrip, true, " send to you", Effect::Full},
    {Kind::Document, true, " send to you", Effect::Full},
    {Kind::StaffFile, true, " send to you", Effect::Full},
    {Kind::Salary, true, " send to you", Effect::Full},
    {Kind::Meeting, true, " send to you", Effect::Full},
    {Kind::SupplyRequisition, true, " send to you", Effect::Full},
    {Kind::Asset, true, " send to you", Effect::Full},
    {Kind::Finance, true, " send to you", Effect::Full},
};

// GUI thread only.
NotificationSurfaces *surfaces = nullptr;

}  // namespace

std::optional<NotificationKindInfo> notificationKindInfo(NotificationKind kind)
{
    for (const NotificationKindInfo &info : Kinds) {
        if (info.kind == kind)
            return info;
    }
    return std::nullopt;
}

QString notificationStatusText(NotificationKind kind, const QString &who)
{
    const auto info = notificationKindInfo(kind);
    if (!info)
        return {};
    // Chat from "(Sales)Ann" gives "(Sales)Ann find you chat"; a timed kind gets the time directly
    // in front of the sender, with no separator added here.
    const QString prefix = info->timed ? locale_fmt::TimeToStr(QTime::currentTime()) : QString();
    return prefix + who + QString::fromUtf8(info->suffix);
}

QString RingFileName()
{
    return AppDir + QStringLiteral("app/ring.wav");
}

void setNotificationSurfaces(NotificationSurfaces *newSurfaces)
{
    surfaces = newSurfaces;
}

void ShowNotification(NotificationKind kind, const QString &who)
{
    const auto info = notificationKindInfo(kind);
    if (!info)
        return;
    const QString status = notificationStatusText(kind, who);
    // True for Chat (1) and FileOffer (2), false from WorkPlan (4) upwards, so renumbering the
    // kinds would change the colour.
    const bool chatColour = int(kind) <= 3;

    // The texts are set on the GUI thread while this thread waits. Once shutdown has begun the
    // work is only queued, so the answer is kept in shared state and not waited for.
    auto stopHere = std::make_shared<std::atomic<bool>>(false);
    const bool closing = gui_thread::shuttingDown();
    // Everything is captured by value, because work that is only queued may run after this
    // function has returned.
    gui_thread::runAndWait([info = *info, status, chatColour, stopHere] {
        if (!surfaces)
            return;
        surfaces->setStatusText(status);
        if (info.effect == Effect::ChatLike) {
            // With the chat page already in view, only the status text changes: no label, colour,
            // ring, surface or counter run follows.
            if (surfaces->chatPageShown()) {
                *stopHere = true;
                return;
            }
            surfaces->setChatText(status);
        }
        if (info.effect != Effect::RingOnly)
            surfaces->setChatColour(chatColour);
    });
    // Once shutdown was seen above, the queued texts are the whole announcement.
    if (closing || *stopHere)
        return;

    sound::playAndWait(RingFileName());
    if (info->effect == Effect::RingOnly)
        return;

    // The surfaces may have been removed while the ring played, so the pointer is tested again.
    gui_thread::runAndWait([] {
        if (surfaces)
            surfaces->showSurface();
    });
    StartCounterUpdate();
}
