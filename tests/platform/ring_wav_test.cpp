// The ring the build lays out into the program folder is a playable PCM WAV file: a short,
// audible, unclipped chime that starts and ends quietly.

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

std::uint32_t le(const QByteArray &b, int at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | std::uint8_t(b[at + i]);
    return v;
}

}  // namespace

TEST(RingWav, IsAShortAudiblePcmChime)
{
    QFile file(QStringLiteral(TAV_RING_WAV));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    ASSERT_GE(wav.size(), 44);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(le(wav, 4, 4), std::uint32_t(wav.size() - 8));
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(wav, 20, 2), 1u);  // PCM
    const std::uint32_t channels = le(wav, 22, 2);
    const std::uint32_t rate = le(wav, 24, 4);
    EXPECT_EQ(le(wav, 34, 2), 16u);  // bits
    EXPECT_EQ(le(wav, 28, 4), rate * channels * 2);
    EXPECT_EQ(wav.mid(36, 4), "data");
    const std::uint32_t dataBytes = le(wav, 40, 4);
    ASSERT_EQ(dataBytes, std::uint32_t(wav.size() - 44));

    const int frames = int(dataBytes / (2 * channels));
    const double seconds = double(frames) / rate;
    EXPECT_GT(seconds, 0.5);
    EXPECT_LT(seconds, 3.0);

    int peak = 0;
    for (int i = 0; i < frames; ++i)
        peak = std::max(peak, std::abs(int(std::int16_t(le(wav, 44 + 2 * i * int(channels), 2)))));
    EXPECT_GT(peak, 8000);   // clearly audible
    EXPECT_LT(peak, 32000);  // not clipped
    auto sampleAt = [&](int frame) { return std::abs(int(std::int16_t(le(wav, 44 + 2 * frame * int(channels), 2)))); };
    EXPECT_LT(sampleAt(0), 500);           // no click at the start
    EXPECT_LT(sampleAt(frames - 1), 500);  // nor at the end
}
