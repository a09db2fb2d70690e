// Peaks of a 10-minute 48 kHz stereo WAV: analysis speed against the file's own playing time, and the
// cached second request against the first. Each first request runs after the file's stamp has moved on,
// so it really reads the file (from the page cache: this measures the analyser, not the disk).
#include "engine/waveform/WaveformAnalyzer.h"

#include "support/TestFiles.h"

#include <sndfile.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr double kSeconds = 600;

void writeFixture(const fs::path& path) {
    // Written a minute at a time: a swelling tone with noise, 16-bit like most show files.
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error("cannot write the fixture");
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<float> block(static_cast<std::size_t>(kRate) * 60 * 2);
    std::int64_t frame = 0;
    for (int minute = 0; minute < 10; ++minute) {
        for (std::size_t i = 0; i < block.size(); i += 2, ++frame) {
            const double t = static_cast<double>(frame) / kRate;
            const auto s = static_cast<float>(0.6 * std::sin(2 * M_PI * 220 * t) * std::fabs(std::sin(t * 0.3)));
            block[i] = s + noise(rng);
            block[i + 1] = -s + noise(rng);
        }
        sf_writef_float(f, block.data(), static_cast<sf_count_t>(block.size() / 2));
    }
    sf_close(f);
}

double secondsOf(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

} // namespace

int main() {
    using qv::WaveformAnalyzer;
    const qv::test::TempFolder dir;
    const fs::path path = dir / "ten-minutes.wav";
    writeFixture(path);
    constexpr int kBuckets = 4096;

    std::vector<double> firsts, seconds;
    for (int run = 0; run < 3; ++run) {
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1)); // a new stamp: a miss
        auto t0 = Clock::now();
        auto first = WaveformAnalyzer::peaks(path.string(), kBuckets);
        auto t1 = Clock::now();
        if (!first || first->max.size() != kBuckets) {
            std::fprintf(stderr, "waveform bench: no peaks\n");
            return 1;
        }
        firsts.push_back(secondsOf(t1 - t0));

        constexpr int kHits = 2000;
        t0 = Clock::now();
        for (int i = 0; i < kHits; ++i) {
            auto again = WaveformAnalyzer::peaks(path.string(), kBuckets);
            benchmark::DoNotOptimize(again);
            if (again != first) {
                std::fprintf(stderr, "waveform bench: second request missed the cache\n");
                return 1;
            }
        }
        seconds.push_back(secondsOf(Clock::now() - t0) / kHits);
    }

    std::sort(firsts.begin(), firsts.end());
    std::sort(seconds.begin(), seconds.end());
    const double first = firsts[1], second = seconds[1]; // medians
    std::printf("peaks of %.0f s of audio: first request %.1f ms, cached request %.2f us\n", kSeconds, first * 1e3,
                second * 1e6);
    std::printf("figure waveform_peaks_speed %.0f x_realtime target >=500\n", kSeconds / first);
    std::printf("figure waveform_cached_speedup %.0f x target >=100\n", first / second);
    return 0;
}
