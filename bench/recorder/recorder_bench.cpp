// Speed of the recorder's capture writer against the audio's playing time: ten minutes of 48 kHz
// stereo fed from memory as a capture callback would (480 frames at a time), at +6 dB so the gain path
// runs, metered, and written per format. The baseline is copying the same ten minutes with memcpy in the
// same run, so the figures can be read against the machine's memory speed.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "platform/capture/SystemAudioCaptureWriter.h"
#include "support/BenchTiming.h"

using namespace qv;
using namespace qv::capture;
namespace fs = std::filesystem;

namespace {

constexpr double kSeconds = 600;
constexpr std::size_t kChunk = 480;

/// Ten seconds of noise under a slow sine, looped to make the ten minutes.
std::vector<float> loopAudio() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
    std::vector<float> out(std::size_t(10 * kRecordingSampleRate) * 2);
    for (std::size_t i = 0; i < out.size() / 2; ++i) {
        const float s = 0.3f * std::sin(2.0f * float(M_PI) * 220.0f * float(i) / kRecordingSampleRate);
        out[2 * i] = s + noise(rng);
        out[2 * i + 1] = s + noise(rng);
    }
    return out;
}

bool writeTake(const fs::path& path, RecordingFormat format, const std::vector<float>& loop) {
    auto gain = std::make_shared<RecorderGainLinearBox>();
    gain->store(std::pow(10.0f, 6.0f / 20.0f));
    auto w = SystemAudioCaptureWriter::create(path, format, gain);
    if (!w) return false;
    w->setMeter(std::make_shared<LevelMailbox>());
    const std::size_t loopFrames = loop.size() / 2;
    const auto total = std::size_t(kSeconds * kRecordingSampleRate);
    for (std::size_t at = 0; at < total;) {
        const std::size_t n = std::min(kChunk, total - at);
        if (w->push(loop.data() + 2 * (at % loopFrames), n)) at += n;
        else std::this_thread::yield(); // the ring is full: a real callback would drop, the benchmark waits
    }
    const auto result = w->finish(std::chrono::minutes(1));
    const bool ok = result && result->ok();
    std::error_code ec;
    fs::remove(path, ec);
    return ok;
}

} // namespace

int main() {
    const auto folder = fs::temp_directory_path() / ("qv-recorder-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    const auto loop = loopAudio();

    std::vector<float> sink(loop.size());
    const double copySeconds = bench::bestSeconds(3, [&] {
        for (int i = 0; i < int(kSeconds / 10); ++i) {
            std::memcpy(sink.data(), loop.data(), loop.size() * sizeof(float));
            sink[std::size_t(i)] += 1.0f; // keeps the copies from being folded together
        }
    });

    struct Figure {
        const char* name;
        RecordingFormat format;
        const char* target;
    };
    const Figure figures[] = {{"recorder_wav_speed", RecordingFormat::wavPCM, ">=50"},
                              {"recorder_aiff_speed", RecordingFormat::aiffPCM, ">=50"},
                              {"recorder_m4a_speed", RecordingFormat::m4aAAC, ">=10"}};
    bool ok = true;
    std::vector<double> seconds;
    for (const Figure& f : figures) {
        const auto path = folder / ("take." + std::string(fileExtension(f.format)));
        seconds.push_back(bench::bestSeconds(2, [&] { ok = writeTake(path, f.format, loop) && ok; }));
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!ok) {
        std::printf("a take failed\n");
        return 1;
    }
    std::printf("baseline memcpy of the same audio: %.1f x_realtime\n", kSeconds / copySeconds);
    for (std::size_t i = 0; i < seconds.size(); ++i)
        std::printf("%s: %.4f s, %.1f times the memcpy baseline\n", figures[i].name, seconds[i],
                    seconds[i] / copySeconds);
    for (std::size_t i = 0; i < seconds.size(); ++i)
        std::printf("figure %s %.1f x_realtime target %s\n", figures[i].name, kSeconds / seconds[i], figures[i].target);
    return 0;
}
