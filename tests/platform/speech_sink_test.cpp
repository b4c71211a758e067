// The PCM sink against a real PulseAudio daemon with a null sink, started by the test with a home
// and runtime folder of its own, and against no server at all.

#include "platform/speech/PcmSink.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using namespace std::chrono_literals;

constexpr int Rate = 22050;

std::vector<std::int16_t> tone(double seconds)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * Rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440.0 * double(i) / Rate));
    return samples;
}

sockaddr_un unixAddress(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    return address;
}

bool canConnect(const std::string &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = unixAddress(path);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

// Points this process's PulseAudio clients at `server`, with a cookie and client configuration
// inside the test's folder so that nothing of the user's own set-up is read or written.
void useServer(const QTemporaryDir &dir, const std::string &server)
{
    QFile(dir.filePath(QStringLiteral("client.conf"))).open(QIODevice::WriteOnly);
    ::setenv("PULSE_SERVER", server.c_str(), 1);
    ::setenv("PULSE_CLIENTCONFIG", dir.filePath(QStringLiteral("client.conf")).toLocal8Bit().constData(), 1);
    ::setenv("PULSE_COOKIE", dir.filePath(QStringLiteral("cookie")).toLocal8Bit().constData(), 1);
}

// A PulseAudio daemon with one null sink named "null" and a native socket in `dir`. It dies with
// the test process, and is stopped by the destructor at the latest.
class PulseServer {
public:
    explicit PulseServer(const QTemporaryDir &dir)
        : socket_(dir.filePath(QStringLiteral("pa.sock")).toStdString())
    {
        const std::string home = dir.filePath(QStringLiteral("home")).toStdString();
        const std::string runtime = dir.filePath(QStringLiteral("run")).toStdString();
        const std::string log = dir.filePath(QStringLiteral("pulse.log")).toStdString();
        ::mkdir(home.c_str(), 0700);
        ::mkdir(runtime.c_str(), 0700);

        std::vector<std::string> env;
        for (char **e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 &&
                entry.rfind("PULSE_", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("HOME=" + home);
        env.push_back("XDG_RUNTIME_DIR=" + runtime);
        const std::vector<std::string> args = {
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
            "-L", "module-null-sink sink_name=null",
            "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket_};
        std::vector<char *> argv, envp;
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto &e : env)
            envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);

        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            ::execvpe(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }

    ~PulseServer() { stop(); }

    // Waits, bounded, until the daemon accepts connections.
    bool waitReady()
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (pid_ <= 0 || ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            if (canConnect(socket_))
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    std::string address() const { return "unix:" + socket_; }

    void stop(int signal = SIGTERM)
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, signal);
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (::waitpid(pid_, nullptr, WNOHANG) != pid_) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        pid_ = -1;
    }

private:
    std::string socket_;
    pid_t pid_ = -1;
};

// Records the null sink's monitor on a thread of its own and keeps the loudest sample heard.
class MonitorRecorder {
public:
    ~MonitorRecorder() { join(); }

    bool start()
    {
        pa_sample_spec spec{PA_SAMPLE_S16NE, Rate, 1};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(Rate / 20 * 2);
        int error = 0;
        stream_ = pa_simple_new(nullptr, "sink test", PA_STREAM_RECORD, "null.monitor", "monitor", &spec, nullptr,
                                &attr, &error);
        if (!stream_)
            return false;
        thread_ = std::thread([this] {
            std::vector<std::int16_t> buffer(Rate / 20);
            int error = 0;
            while (!stop_ && pa_simple_read(stream_, buffer.data(), buffer.size() * 2, &error) >= 0) {
                for (const std::int16_t s : buffer)
                    peak_ = std::max(peak_.load(), std::abs(int(s)));
            }
        });
        return true;
    }

    int peak() const { return peak_; }

    // Call after the server has gone, so that a read waiting for data returns.
    void join()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (stream_)
            pa_simple_free(stream_);
        stream_ = nullptr;
    }

private:
    pa_simple *stream_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> peak_{0};
};

// Each case gets a daemon of its own, and this process's clients are pointed at it.
class PcmSinkOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.waitReady());
        useServer(dir, server.address());
    }

    QTemporaryDir dir;
    PulseServer server{dir};
};

TEST_F(PcmSinkOnServer, Plays)
{
    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.start());

    auto sink = pcm::openSink({Rate, 1}, QStringLiteral("test tone"));
    ASSERT_TRUE(sink->playing());
    const auto samples = tone(0.6);
    sink->write(samples.data(), samples.size());
    sink->drain();
    EXPECT_TRUE(sink->playing());

    // What was drained has been played; the monitor hears it soon after.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (recorder.peak() < 1000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    sink.reset();
    server.stop();
    recorder.join();
    EXPECT_GE(recorder.peak(), 1000);
}

TEST_F(PcmSinkOnServer, StreamGoesOnAfterADiscard)
{
    auto sink = pcm::openSink({Rate, 1}, QStringLiteral("test tone"));
    ASSERT_TRUE(sink->playing());
    const auto samples = tone(0.2);
    sink->write(samples.data(), samples.size());
    sink->discard();
    EXPECT_TRUE(sink->playing());
    sink->write(samples.data(), samples.size());
    sink->drain();
    EXPECT_TRUE(sink->playing());
}

TEST_F(PcmSinkOnServer, AServerThatDiesMidStreamLeavesASilentSink)
{
    auto sink = pcm::openSink({Rate, 1}, QStringLiteral("test tone"));
    ASSERT_TRUE(sink->playing());
    server.stop(SIGKILL);

    const auto chunk = tone(0.05);
    for (int i = 0; i < 400 && sink->playing(); ++i)
        sink->write(chunk.data(), chunk.size());
    EXPECT_FALSE(sink->playing());
    sink->drain();
    sink->discard();
}

TEST(PcmSink, WithoutAServerTheAudioIsDropped)
{
    QTemporaryDir dir;
    // A socket path nobody ever made, and a socket that was bound but never listened on.
    const std::string missing = dir.filePath(QStringLiteral("missing.sock")).toStdString();
    const std::string dead = dir.filePath(QStringLiteral("dead.sock")).toStdString();
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = unixAddress(dead);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    const auto samples = tone(10.0);
    for (const std::string &path : {missing, dead}) {
        SCOPED_TRACE(path);
        useServer(dir, "unix:" + path);
        auto sink = pcm::openSink({Rate, 1}, QStringLiteral("test tone"));
        ASSERT_TRUE(sink);
        EXPECT_FALSE(sink->playing());
        // Ten seconds of audio go nowhere, without waiting for them to "play".
        sink->write(samples.data(), samples.size());
        sink->drain();
        sink->discard();
        EXPECT_FALSE(sink->playing());
    }
}

TEST(PcmSink, FactoryReplacesTheServer)
{
    struct Counting : pcm::Sink {
        std::size_t *written;
        explicit Counting(std::size_t *w) : written(w) {}
        void write(const std::int16_t *, std::size_t count) override { *written += count; }
        void drain() override {}
        void discard() override {}
        bool playing() const override { return true; }
    };
    std::size_t written = 0;
    pcm::Format seen;
    pcm::setSinkFactory([&](const pcm::Format &format, const QString &) {
        seen = format;
        return std::make_unique<Counting>(&written);
    });
    auto sink = pcm::openSink({16000, 2}, QStringLiteral("test"));
    const std::int16_t samples[4] = {1, 2, 3, 4};
    sink->write(samples, 4);
    pcm::setSinkFactory({});
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(seen.sampleRate, 16000);
    EXPECT_EQ(seen.channels, 2);
}

}  // namespace
