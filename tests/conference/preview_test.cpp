// The local preview on an X display of its own: started in a new window, stopped, the window
// destroyed, and started again in the next one, five times in a row. Each time the picture
// source's picture is on the screen in the window of that round.

#include "conference/rtc/RtcClient.h"
#include "tests/conference/EventLoopWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// The GL display filter beneath the previews keeps a display context for each window it drew into,
// with the GL driver's own state below it in a module that is already unloaded when the program
// ends: leak checking is off for this program. AddressSanitizer's checks of every access stay on.
extern "C" __attribute__((used)) int __lsan_is_turned_off()
{
    return 1;
}

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Patience = 60000;
const char *const PictureFile = "/usr/share/mediastreamer2/images/nowebcamCIF.jpg";
const QString StaticCamera = QStringLiteral("StaticImage: Static picture");

// An X server of the test's own (Xvfb), which tells its display number once it takes clients.
class XServer {
public:
    XServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        pid_ = fork();
        if (pid_ == 0) {
            // The server goes with the test, however the test ends, and keeps none of its output.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            close(fds[0]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            pid_ = 0;
            close(fds[0]);
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char buffer[32];
        while (pid_ && number.find('\n') == std::string::npos && poll(&p, 1, Patience) > 0) {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, std::size_t(n));
        }
        close(fds[0]);
        if (const auto end = number.find('\n'); end != std::string::npos)
            display_ = ":" + number.substr(0, end);
    }
    ~XServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string &display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

// The mean colour of a picture, channel by channel.
struct Colour {
    double r = 0, g = 0, b = 0;
    bool near(const Colour &o, double within) const
    {
        return std::abs(r - o.r) < within && std::abs(g - o.g) < within && std::abs(b - o.b) < within;
    }
};

Colour meanOf(const QImage &image)
{
    Colour c;
    const double n = double(image.width()) * image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            c.r += qRed(p) / n;
            c.g += qGreen(p) / n;
            c.b += qBlue(p) / n;
        }
    return c;
}

// What a user would see of the screen: a rectangle of the root window, as the server shows it.
class Screen {
public:
    explicit Screen(const std::string &display) : connection_(xcb_connect(display.c_str(), nullptr))
    {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    }
    ~Screen() { xcb_disconnect(connection_); }
    bool ok() const { return !xcb_connection_has_error(connection_); }

    // A mapped window of the size of the local picture, as a dialog's preview area is.
    xcb_window_t newWindow(int x, int y)
    {
        const xcb_window_t w = xcb_generate_id(connection_);
        const uint32_t values[] = {screen_->black_pixel, 1};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, w, screen_->root, std::int16_t(x), std::int16_t(y), Width,
                          Height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(connection_, w);
        sync();
        return w;
    }
    void destroy(xcb_window_t w)
    {
        xcb_destroy_window(connection_, w);
        sync();
    }
    // The mean colour of the middle of a window's place on the screen.
    Colour middleOf(int x, int y)
    {
        auto cookie = xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, std::int16_t(x + Width / 4),
                                    std::int16_t(y + Height / 4), Width / 2, Height / 2, ~0u);
        xcb_get_image_reply_t *reply = xcb_get_image_reply(connection_, cookie, nullptr);
        Colour c;
        if (!reply)
            return c;
        // 24-bit depth travels as 32 bits a pixel: blue, green, red, unused.
        const std::uint8_t *data = xcb_get_image_data(reply);
        const int n = (Width / 2) * (Height / 2);
        for (int i = 0; i < n && (i + 1) * 4 <= xcb_get_image_data_length(reply); ++i) {
            c.b += data[i * 4] / double(n);
            c.g += data[i * 4 + 1] / double(n);
            c.r += data[i * 4 + 2] / double(n);
        }
        free(reply);
        return c;
    }

    static constexpr int Width = 176;
    static constexpr int Height = 144;

private:
    void sync() { free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    xcb_connection_t *connection_;
    xcb_screen_t *screen_ = nullptr;
};

TEST(Preview, StartsStopsAndStartsAgainInANewWindowEachTime)
{
    if (!QFile::exists(QString::fromLatin1(PictureFile)))
        GTEST_SKIP() << "no picture source";
    // parlex's windows share its X connections between threads, as Qt sets Xlib up for them.
    XInitThreads();
    XServer server;
    if (server.display().empty())
        GTEST_SKIP() << "no Xvfb";
    setenv("DISPLAY", server.display().c_str(), 1);
    static int argc = 1;
    static char name[] = "conference_preview_tests";
    static char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RtcClientOptions options;
    options.settingsFile = dir.filePath(QStringLiteral("rtc.conf"));
    {
        QFile settings(options.settingsFile);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[video]\ndevice=" + StaticCamera.toUtf8() + "\n");
    }
    const Colour expected = meanOf(QImage(QString::fromLatin1(PictureFile)));
    Screen screen(server.display());
    ASSERT_TRUE(screen.ok());
    {
        CRtcClient client(options);
        ASSERT_TRUE(client.initialize());
        ASSERT_EQ(client.videoCaptureDevice(), StaticCamera);
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(round);
            // Each round in a window of its own, at a place of its own.
            const int x = 20 + 60 * round, y = 20 + 40 * round;
            const xcb_window_t window = screen.newWindow(x, y);
            ASSERT_TRUE(client.setVideoWindow(rtc::RTCVD_PREVIEW, window));
            ASSERT_TRUE(client.setVideoPreview(true));
            Colour seen;
            EXPECT_TRUE(waitFor(
                [&] {
                    seen = screen.middleOf(x, y);
                    return seen.near(expected, 60);
                },
                Patience))
                << "seen " << seen.r << "," << seen.g << "," << seen.b << "; expected about " << expected.r << ","
                << expected.g << "," << expected.b;
            // The dialog's way out: the picture stops, the window is let go, then destroyed.
            ASSERT_TRUE(client.setVideoPreview(false));
            ASSERT_TRUE(client.releaseVideoWindow(rtc::RTCVD_PREVIEW, window));
            screen.destroy(window);
        }
    }
}

}  // namespace
