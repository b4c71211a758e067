#pragma once
// What the engine adapter keeps of the X display beside the engine: the windows of its own that
// the display filters draw into, and the GL context the filters leave current on the GUI thread.

#include <cstdint>
#include <memory>

struct xcb_connection_t;

// A window of the engine's own on the X display that lives as long as the engine: a display
// filter is bound to it for good, and it is lent to the program's window that is to show the
// picture (placed inside it, at its size) and taken back before that window goes. The filter
// never changes windows while it draws (which it does not survive: one X error on its
// connection and it never draws again), never holds a window that the program destroys, and
// never opens a top-level window of its own.
class VideoParking {
public:
    // Null when there is no X display to reach.
    static std::unique_ptr<VideoParking> open();
    ~VideoParking();
    void *window() const { return reinterpret_cast<void *>(std::uintptr_t(window_)); }
    // Shows the window inside `parent`, filling it; 0 takes it back out of sight. Done on the
    // server when this returns, so the parent may be destroyed then.
    void lendTo(std::uintptr_t parent);

private:
    VideoParking() = default;
    void sync();
    xcb_connection_t *connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t window_ = 0;
    std::uintptr_t parent_ = 0;
};

namespace rtc {

// The display filter makes its GL context current on the thread that starts its stream (this
// one) and drops its X connection when the stream stops, leaving that context current here:
// the next context made current on this thread would release it and crash on what was freed.
// Called after every engine call on this thread that may start a stream, while the filter's
// connection is still open.
void releaseGlContext();

}  // namespace rtc
