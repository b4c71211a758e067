#pragma once
// PulseAudio for the audio tests: a daemon of the test's own with one null sink "null" and a
// native socket in a temporary folder, this process's clients pointed at it, and a recorder of
// what reaches the sink.

#include <QFile>
#include <QTemporaryDir>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace pulse_test {

using namespace std::chrono_literals;

// The recorder's sample rate (mono).
inline constexpr int MonitorRate = 22050;

inline sockaddr_un unixAddress(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    return address;
}

inline bool canConnect(const std::string &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = unixAddress(path);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

// Points this process's PulseAudio clients at `server`, with a cookie and client configuration
// inside the test's folder so that nothing of the user's own set-up is read or written.
inline void useServer(const QTemporaryDir &dir, const std::string &server)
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
    explicit PulseServer(const QTemporaryDir &dir) : socket_(dir.filePath(QStringLiteral("pa.sock")).toStdString())
    {
        const std::string home = dir.filePath(QStringLiteral("home")).toStdString();
        const std::string runtime = dir.filePath(QStringLiteral("run")).toStdString();
        const std::string log = dir.filePath(QStringLiteral("pulse.log")).toStdString();
        ::mkdir(home.c_str(), 0700);
        ::mkdir(runtime.c_str(), 0700);

        std::vector<std::string> env;
        for (char **e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 && entry.rfind("PULSE_", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("HOME=" + home);
        env.push_back("XDG_RUNTIME_DIR=" + runtime);
        const std::vector<std::string> args = {"pulseaudio",
                                               "-n",
                                               "--daemonize=no",
                                               "--exit-idle-time=-1",
                                               "--use-pid-file=no",
                                               "-L",
                                               "module-null-sink sink_name=null",
                                               "-L",
                                               "module-native-protocol-unix auth-anonymous=1 socket=" + socket_};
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
        pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, MonitorRate, 1};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(MonitorRate / 20 * 2);
        int error = 0;
        stream_ = pa_simple_new(nullptr, "sink test", PA_STREAM_RECORD, "null.monitor", "monitor", &sampleFormat,
                                nullptr, &attr, &error);
        if (!stream_)
            return false;
        thread_ = std::thread([this] {
            std::vector<std::int16_t> buffer(MonitorRate / 20);
            int error = 0;
            while (!stop_ && pa_simple_read(stream_, buffer.data(), buffer.size() * 2, &error) >= 0) {
                for (const std::int16_t s : buffer)
                    peak_ = std::max(peak_.load(), std::abs(int(s)));
            }
        });
        return true;
    }

    int peak() const { return peak_; }
    // The loudest sample since the last call.
    int takePeak() { return peak_.exchange(0); }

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

}  // namespace pulse_test
