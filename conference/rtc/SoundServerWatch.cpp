/*
 * Follows the volumes of the default sink and source on a connection run by a libpulse thread, and
 * changes them on request. start() blocks until the connection is ready or has failed; from then
 * on server events lead to queries, whose answers update the two device records and post signals
 * to the owner's thread. Those records are shared between the two threads under the main loop's
 * lock. setVolume() writes its value into the record first, so the server's echo is not reported
 * as a change. stop() ends the thread before it frees anything the callbacks use.
 */
#include "conference/rtc/SoundServerWatch.h"

#include <pulse/pulseaudio.h>

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Averages the channels and scales the server's 100 % to VolumeMax. An average of 32768 gives
// 32767.5, rounded to 32768; a sink amplified above 100 % is held at 65535.
int valueOf(const pa_cvolume &cv)
{
    const double v = double(pa_cvolume_avg(&cv)) * SoundServerWatch::VolumeMax / PA_VOLUME_NORM;
    return int(std::clamp<long long>(std::llround(v), 0, SoundServerWatch::VolumeMax));
}

// The way back from valueOf, with the input clamped first. The rounding on both sides keeps a
// value stable: 32768 becomes 32769 for the server, and valueOf turns that into 32768 again.
pa_volume_t serverVolumeOf(int value)
{
    const int v = std::clamp(value, 0, SoundServerWatch::VolumeMax);
    return pa_volume_t(std::llround(double(v) * PA_VOLUME_NORM / SoundServerWatch::VolumeMax));
}

}  // namespace

// Everything below is touched with the main loop's lock held: libpulse runs its callbacks under
// it, and the owner's calls take it.
struct SoundServerWatch::State {
    QPointer<SoundServerWatch> owner;
    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    // Set by onContextState and waited for in start(). A lost connection clears ready and sets
    // failed for the rest of this State's life, so connecting again takes a stop() and a new
    // start().
    bool ready = false;
    bool failed = false;
    struct DeviceInUse {
        std::string name;  // the server's default sink or source
        pa_cvolume volume{};
        // False until the first volume of the default device has arrived; until then volume() and
        // setVolume() refuse.
        bool known = false;
        // The last value told to the owner or set by it, on the 0 to VolumeMax scale; a report
        // equal to it stays silent.
        int reported = 0;
    } devices[2];

    // A call on the owner's thread, dropped once the owner is gone.
    template <class F>
    void post(F f)
    {
        if (SoundServerWatch *o = owner)
            QMetaObject::invokeMethod(o, std::move(f), Qt::QueuedConnection);
    }

    void deviceVolume(Device device, const char *name, const pa_cvolume &volume)
    {
        DeviceInUse &d = devices[device];
        // Events come for every sink and source, but only the default one's answer matches the
        // stored name; the others end here.
        if (!name || d.name != name)
            return;
        // Kept even when the average is unchanged, because the balance between the channels or
        // their number may differ, and setVolume() builds on this copy.
        d.volume = volume;
        const int value = valueOf(volume);
        if (d.known && value == d.reported)
            return;
        d.known = true;
        d.reported = value;
        QPointer<SoundServerWatch> o = owner;
        post([o, device, value] {
            if (o)
                emit o->volumeChanged(device, value);
        });
    }

    void devicesChanged()
    {
        QPointer<SoundServerWatch> o = owner;
        post([o] {
            if (o)
                emit o->devicesChanged();
        });
    }

    // Letting go of the operation at once does not cancel it: the answer still reaches
    // onServerInfo on the loop's thread.
    void queryDefaults() { pa_operation_unref(pa_context_get_server_info(context, &State::onServerInfo, this)); }

    static void onSinkInfo(pa_context *, const pa_sink_info *info, int eol, void *self)
    {
        // libpulse ends a list with a call whose eol is not zero and whose info is null; a failed
        // query, such as one for a device just removed, ends that way too.
        if (eol == 0 && info)
            static_cast<State *>(self)->deviceVolume(Speaker, info->name, info->volume);
    }

    static void onSourceInfo(pa_context *, const pa_source_info *info, int eol, void *self)
    {
        if (eol == 0 && info)
            static_cast<State *>(self)->deviceVolume(Microphone, info->name, info->volume);
    }

    static void onServerInfo(pa_context *c, const pa_server_info *info, void *self)
    {
        auto *s = static_cast<State *>(self);
        if (!info)
            return;
        const std::string sink = info->default_sink_name ? info->default_sink_name : "";
        const std::string source = info->default_source_name ? info->default_source_name : "";
        // The first answer after connecting is no change: a device counts only once its volume is
        // known, so start() alone raises no devicesChanged.
        const bool changed = (s->devices[Speaker].known && s->devices[Speaker].name != sink)
                             || (s->devices[Microphone].known && s->devices[Microphone].name != source);
        // The names must be stored before the volumes are asked for, as deviceVolume compares each
        // answer with them.
        s->devices[Speaker].name = sink;
        s->devices[Microphone].name = source;
        if (changed)
            s->devicesChanged();
        // An empty name means the server has no default device of that kind, so there is nothing
        // to ask.
        if (!sink.empty())
            pa_operation_unref(pa_context_get_sink_info_by_name(c, sink.c_str(), &State::onSinkInfo, self));
        if (!source.empty())
            pa_operation_unref(pa_context_get_source_info_by_name(c, source.c_str(), &State::onSourceInfo, self));
    }

    static void onEvent(pa_context *c, pa_subscription_event_type_t type, uint32_t index, void *self)
    {
        auto *s = static_cast<State *>(self);
        // The event's type packs two things: which kind of object it concerns, and whether that
        // object is new, changed or removed.
        const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const int what = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            s->queryDefaults();
            return;
        }
        if (facility != PA_SUBSCRIPTION_EVENT_SINK && facility != PA_SUBSCRIPTION_EVENT_SOURCE)
            return;
        if (what == PA_SUBSCRIPTION_EVENT_NEW || what == PA_SUBSCRIPTION_EVENT_REMOVE) {
            s->devicesChanged();
            // A device that goes may have been the one in use.
            s->queryDefaults();
        } else if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
            // What is left is a change to an existing device, perhaps of its volume. The event
            // carries only the index, so the details are fetched.
            pa_operation_unref(pa_context_get_sink_info_by_index(c, index, &State::onSinkInfo, self));
        } else {
            pa_operation_unref(pa_context_get_source_info_by_index(c, index, &State::onSourceInfo, self));
        }
    }

    static void onContextState(pa_context *c, void *self)
    {
        auto *s = static_cast<State *>(self);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY:
            s->ready = true;
            pa_context_set_subscribe_callback(c, &State::onEvent, self);
            pa_operation_unref(
                pa_context_subscribe(c,
                                     pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE
                                                            | PA_SUBSCRIPTION_MASK_SERVER),
                                     nullptr, nullptr));
            s->queryDefaults();
            // Wakes start(), which sleeps on this loop until ready or failed is set.
            pa_threaded_mainloop_signal(s->loop, 0);
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            s->ready = false;
            s->failed = true;
            pa_threaded_mainloop_signal(s->loop, 0);
            break;
        default:
            break;
        }
    }
};

SoundServerWatch::SoundServerWatch(QObject *parent) : QObject(parent)
{
}

SoundServerWatch::~SoundServerWatch()
{
    stop();
}

bool SoundServerWatch::start()
{
    // A second start() makes no new connection; it only tells whether the present one is up.
    if (state_)
        return connected();
    auto state = std::make_shared<State>();
    state->owner = this;
    state->loop = pa_threaded_mainloop_new();
    if (!state->loop)
        return false;
    state->context = pa_context_new(pa_threaded_mainloop_get_api(state->loop), "parlex");
    if (!state->context) {
        pa_threaded_mainloop_free(state->loop);
        return false;
    }
    // Stored before connecting, so that stop() can clean up after each failure below.
    state_ = state;
    pa_context_set_state_callback(state->context, &State::onContextState, state.get());
    // Only a server that already runs: watching must never start one.
    if (pa_context_connect(state->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(state->loop) < 0) {
        stop();
        return false;
    }
    pa_threaded_mainloop_lock(state->loop);
    // The wait gives up the lock while it sleeps, which lets the callbacks run. The flags are
    // tested again after each wake, since a signal alone does not say that the connection is
    // settled.
    while (!state->ready && !state->failed)
        pa_threaded_mainloop_wait(state->loop);
    const bool ok = state->ready;
    pa_threaded_mainloop_unlock(state->loop);
    if (!ok)
        stop();
    return ok;
}

// Must be called without the loop's lock held, because it waits for the loop's thread to end.
// Calling it again does nothing.
void SoundServerWatch::stop()
{
    if (!state_)
        return;
    auto state = std::move(state_);
    state_.reset();
    // Once the thread has ended no callback can run, so the rest needs no lock.
    pa_threaded_mainloop_stop(state->loop);
    // Disconnecting changes the context's state, so the callbacks are taken off first and none is
    // run during the teardown.
    pa_context_set_state_callback(state->context, nullptr, nullptr);
    pa_context_set_subscribe_callback(state->context, nullptr, nullptr);
    pa_context_disconnect(state->context);
    pa_context_unref(state->context);
    pa_threaded_mainloop_free(state->loop);
}

bool SoundServerWatch::connected() const
{
    if (!state_)
        return false;
    pa_threaded_mainloop_lock(state_->loop);
    const bool ok = state_->ready;
    pa_threaded_mainloop_unlock(state_->loop);
    return ok;
}

// Leaves *value untouched when it returns false.
bool SoundServerWatch::volume(Device device, int *value) const
{
    if (!state_ || (device != Speaker && device != Microphone) || !value)
        return false;
    pa_threaded_mainloop_lock(state_->loop);
    const State::DeviceInUse &d = state_->devices[device];
    const bool known = state_->ready && d.known;
    if (known)
        *value = d.reported;
    pa_threaded_mainloop_unlock(state_->loop);
    return known;
}

// True means that the request was sent, not that the server has carried it out.
bool SoundServerWatch::setVolume(Device device, int value)
{
    if (!state_ || (device != Speaker && device != Microphone))
        return false;
    pa_threaded_mainloop_lock(state_->loop);
    State::DeviceInUse &d = state_->devices[device];
    // The channel count comes from the last report, and a volume without channels cannot be sent.
    const bool known = state_->ready && d.known && d.volume.channels > 0;
    if (known) {
        pa_cvolume cv = d.volume;
        pa_cvolume_set(&cv, cv.channels, serverVolumeOf(value));
        // Recorded before the server answers: its change event then brings the same value, and
        // deviceVolume stays silent.
        d.reported = valueOf(cv);
        d.volume = cv;
        pa_operation *op = device == Speaker ? pa_context_set_sink_volume_by_name(state_->context, d.name.c_str(), &cv,
                                                                                  nullptr, nullptr)
                                             : pa_context_set_source_volume_by_name(state_->context, d.name.c_str(),
                                                                                    &cv, nullptr, nullptr);
        if (op)
            pa_operation_unref(op);
    }
    pa_threaded_mainloop_unlock(state_->loop);
    return known;
}
