// Writes the arrival ring: a two-tone chime (E5 then C5, bell-like partials with an exponential
// decay) as a 16-bit mono PCM WAV file. Run by the build into the program folder.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

constexpr int SampleRate = 22050;
constexpr double Length = 1.4;  // seconds

struct Strike {
    double start;      // seconds
    double frequency;  // Hz
};
constexpr Strike Strikes[] = {{0.0, 659.25}, {0.38, 523.25}};

// Relative frequency and strength of the partials of one strike; the 2.76 partial gives the
// slightly metallic colour of a small bell.
struct Partial {
    double ratio;
    double gain;
    double decay;  // time constant, seconds
};
constexpr Partial Partials[] = {{1.0, 1.0, 0.45}, {2.0, 0.30, 0.25}, {2.76, 0.12, 0.15}, {3.0, 0.08, 0.12}};

double strikeSample(const Strike &strike, double t)
{
    const double local = t - strike.start;
    if (local < 0)
        return 0;
    const double attack = std::min(1.0, local / 0.004);
    double value = 0;
    for (const Partial &p : Partials)
        value += p.gain * std::exp(-local / p.decay)
                 * std::sin(2 * std::numbers::pi * strike.frequency * p.ratio * local);
    return attack * value;
}

void put16(std::ofstream &out, std::uint16_t v)
{
    const char bytes[2] = {char(v & 0xff), char(v >> 8)};
    out.write(bytes, 2);
}

void put32(std::ofstream &out, std::uint32_t v)
{
    put16(out, std::uint16_t(v & 0xffff));
    put16(out, std::uint16_t(v >> 16));
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out.wav>\n", argv[0]);
        return 2;
    }
    const int count = int(SampleRate * Length);
    std::vector<double> samples(count);
    double peak = 0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / SampleRate;
        double v = 0;
        for (const Strike &s : Strikes)
            v += strikeSample(s, t);
        // The last 50 ms fade out so the file never ends on a click.
        const double tail = (Length - t) / 0.05;
        if (tail < 1)
            v *= std::max(0.0, tail);
        samples[i] = v;
        peak = std::max(peak, std::abs(v));
    }
    const double scale = peak > 0 ? 0.6 * 32767 / peak : 0;

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    const std::uint32_t dataBytes = std::uint32_t(count) * 2;
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    put32(out, 16);  // chunk size
    put16(out, 1);   // PCM
    put16(out, 1);   // mono
    put32(out, SampleRate);
    put32(out, SampleRate * 2);  // bytes per second
    put16(out, 2);               // bytes per frame
    put16(out, 16);              // bits per sample
    out.write("data", 4);
    put32(out, dataBytes);
    for (double v : samples)
        put16(out, std::uint16_t(std::int16_t(std::lround(v * scale))));
    return out.good() ? 0 : 1;
}
