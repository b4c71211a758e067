// The PCM sink against a real PulseAudio daemon with a null sink, started by the test with a home
// and runtime folder of its own, and against no server at all.

#include "platform/speech/PcmSink.h"
#include "tests/platform/PulseServer.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pulse/simple.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using namespace pulse_test;

constexpr int Rate = MonitorRate;

std::vector<std::int16_t> tone(double seconds)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * Rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440.0 * double(i) / Rate));
    return samples;
}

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
