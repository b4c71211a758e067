#include "conference/rtc/VideoParking.h"

#include <QByteArray>

#include <cstdlib>

// Xlib's macros (None, Bool, Status ...) stay in this file.
#include <GL/glx.h>
#include <xcb/xcb.h>

namespace rtc {

void releaseGlContext()
{
    if (glXGetCurrentContext())
        glXMakeCurrent(glXGetCurrentDisplay(), None, nullptr);
}

}  // namespace rtc

std::unique_ptr<VideoParking> VideoParking::open()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return nullptr;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    std::unique_ptr<VideoParking> parking(new VideoParking);
    parking->connection_ = connection;
    parking->root_ = screens.data->root;
    parking->window_ = xcb_generate_id(connection);
    // Black behind the picture; the size of the local picture until it is lent.
    const std::uint32_t black = screens.data->black_pixel;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, parking->window_, parking->root_, 0, 0, 176, 144, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screens.data->root_visual, XCB_CW_BACK_PIXEL, &black);
    // The filters reach the window through connections of their own: it must exist on the
    // server before its id is handed over.
    parking->sync();
    return parking;
}

VideoParking::~VideoParking()
{
    xcb_destroy_window(connection_, window_);
    sync();
    xcb_disconnect(connection_);
}

void VideoParking::sync()
{
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void VideoParking::lendTo(std::uintptr_t parent)
{
    if (parent == parent_)
        return;
    xcb_get_geometry_reply_t *size = nullptr;
    if (parent)
        size = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, xcb_drawable_t(parent)), nullptr);
    if (size) {
        const std::uint32_t geometry[] = {0, 0, size->width, size->height};
        free(size);
        xcb_reparent_window(connection_, window_, xcb_window_t(parent), 0, 0);
        xcb_configure_window(connection_, window_,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                 | XCB_CONFIG_WINDOW_HEIGHT,
                             geometry);
        xcb_map_window(connection_, window_);
        parent_ = parent;
    } else {
        // Taken back (or the parent is no longer there): out of sight on the root.
        xcb_unmap_window(connection_, window_);
        xcb_reparent_window(connection_, window_, root_, 0, 0);
        parent_ = 0;
    }
    sync();
}
