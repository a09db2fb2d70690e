// Render cost of an Audio Editor preview: 16 clips on the four track chains with every processor on
// (EQ bands, gate, compressor, limiter, imaging, pan), against the real-time budget of the same blocks.
// Prints "figure NAME VALUE UNIT target TARGET".
#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "engine/minidaw/MiniDawEngine.h"
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 256;

/// CPU seconds of this thread: "fraction of one core" even on a busy machine.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void writeNoiseWav(const std::filesystem::path& path, double seconds, unsigned seed) {
    const auto frames = std::uint32_t(seconds * kRate);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-6000, 6000);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 4);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(frames * 4);
    for (std::uint32_t i = 0; i < frames * 2; ++i) u16(std::uint16_t(std::int16_t(value(random))));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto dir = std::filesystem::temp_directory_path() / ("qv-minidaw-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);

    qv::audiohw::DummyDeviceConfig device;
    device.uid = "main";
    device.name = "Main";
    device.sampleRate = kRate;
    device.bufferFrameSize = kBlock;
    auto hw = qv::audiohw::DummyAudioHardware::create({device}, qv::audiohw::DummyClock::manual);
    qv::minidaw::MiniDawEngine engine({hw, {}, false});

    auto session = qv::MiniDawSession::blank("Bench");
    for (int t = 0; t < 4; ++t) {
        auto& track = session.tracks[std::size_t(t)];
        for (int k = 0; k < 4; ++k) {
            const auto path = dir / ("clip" + std::to_string(t * 4 + k) + ".wav");
            writeNoiseWav(path, 12, unsigned(t * 4 + k));
            qv::MiniDawClip clip;
            clip.filePath = path.string();
            clip.timelineStart = 0.05 * k;
            clip.duration = 11;
            clip.fadeIn = 0.5;
            clip.fadeOut = 0.5;
            track.clips.push_back(clip);
        }
        for (auto& g : track.eq.gainsDB) g = 3;
        track.dynamics.gateOn = true;
        track.dynamics.compOn = true;
        track.dynamics.limiterOn = true;
        track.dynamics.makeupGainDB = 2;
        track.imaging.width = 1.3;
        track.pan = -0.6 + 0.4 * t;
    }
    engine.play(session, 0);
    // The clips' files are read off the main thread first: the preview starts once they are.
    for (int turn = 0; turn < 2000 && engine.warmingFiles() > 0; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    if (!engine.isPlaying() || engine.playerCount() != 16) {
        std::fprintf(stderr, "the preview did not start: %s\n", engine.transportNote().c_str());
        return 1;
    }
    const int blocks = 10 * kRate / kBlock;
    double cpu = 0;
    for (int b = 0; b < blocks; ++b) {
        engine.graph().primeStreams(); // disk reads belong to the reader threads, not the render budget
        const double t0 = threadSeconds();
        hw->pump(kBlock);
        cpu += threadSeconds() - t0;
        engine.graph().drainNotifications();
        engine.applyDueRampSteps();
    }
    const double budget = double(blocks) * kBlock / kRate;
    std::printf("16 clips on 4 chains, every processor on: %.3f s CPU for %.1f s of audio in %d-frame blocks\n", cpu,
                budget, kBlock);
    std::printf("figure minidaw_preview_render_16_clips_4_chains %.4f fraction_of_realtime target <=0.10\n",
                cpu / budget);
    engine.releaseResources();
    std::filesystem::remove_all(dir);
    return 0;
}
