#pragma once
// A preview engine on a stereo 48 kHz dummy device with the manual clock, and constant-level WAV
// fixtures: a level in the capture tells which clip sounds, and the first non-zero frame its onset.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/minidaw/MiniDawEngine.h"
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"
#include "support/DummyEngineDrive.h"
#include "support/EventLoop.h"
#include "support/TestFiles.h"

namespace qv::test {

struct MiniDawRig {
    static constexpr int kRate = 48000;
    static constexpr int kBlock = 256;

    explicit MiniDawRig(minidaw::MiniDawEngine::DynamicsFactory factory = {}) {
        ensureCoreApp();
        audiohw::DummyDeviceConfig c;
        c.uid = "main";
        c.name = "Main";
        c.outputChannels = 2;
        c.sampleRate = kRate;
        c.bufferFrameSize = kBlock;
        hw = audiohw::DummyAudioHardware::create({c}, audiohw::DummyClock::manual);
        device = *hw->defaultOutputDevice();
        engine = std::make_unique<minidaw::MiniDawEngine>(
            minidaw::MiniDawEngine::Options{hw, std::move(factory), false});
    }
    ~MiniDawRig() {
        engine->releaseResources();
        engine.reset();
    }

    /// engine->play, then the files it opens off the main thread land and their clips join before anything
    /// renders on the manual clock, so the run is the one a pooled start makes.
    template <class... Args> void play(Args&&... args) {
        engine->play(std::forward<Args>(args)...);
        settleUntil([&] { return engine->warmingFiles() == 0; });
    }

    /// A folder of the rig's (a disk a test stalls).
    std::filesystem::path folder(const std::string& name) const {
        std::filesystem::create_directories(dir / name);
        return dir / name;
    }

    /// A constant-level file of `seconds` (mono unless `stereo`), 16-bit.
    std::string dcFile(const std::string& name, double seconds, float level = 0.5f, int rate = kRate) {
        const auto frames = std::size_t(std::llround(seconds * rate));
        const auto path = dir / name;
        writeWav(path, {std::vector<float>(frames, level)}, rate, 16);
        return path.string();
    }

    /// Renders `frames` in device blocks, the streams read ahead first and the timers' actions after
    /// each block (as the main thread would run them).
    void pump(std::int64_t frames, bool tick = true) {
        while (frames > 0) {
            const std::int64_t n = std::min<std::int64_t>(frames, kBlock);
            engine->graph().primeStreams();
            hw->pump(n);
            engine->graph().drainNotifications();
            if (tick) {
                engine->applyDueRampSteps();
                engine->checkEndOfRun();
            }
            frames -= n;
        }
    }
    /// Pumps up to the render-clock frame `frame` (the first frame of the block that holds it).
    void pumpTo(std::int64_t frame, bool tick = true) {
        while (engine->renderClockFrame() + kBlock <= frame) pump(kBlock, tick);
    }

    std::vector<std::vector<float>> capture() const { return hw->capture(device); }

    /// The first captured frame of `channel` at or after `from` whose magnitude exceeds `threshold`.
    std::int64_t firstSound(int channel, std::int64_t from = 0, float threshold = 1e-4f) const {
        const auto cap = capture();
        const auto& ch = cap[std::size_t(channel)];
        for (std::size_t i = std::size_t(from); i < ch.size(); ++i)
            if (std::abs(ch[i]) > threshold) return std::int64_t(i);
        return -1;
    }

    /// A four-channel session with one clip per entry.
    static MiniDawSession session() { return MiniDawSession::blank("Preview"); }
    static MiniDawClip clip(const std::string& path, double start, double duration) {
        MiniDawClip c;
        c.filePath = path;
        c.name = "clip";
        c.timelineStart = start;
        c.duration = duration;
        return c;
    }

    TempFolder dir;
    std::shared_ptr<audiohw::DummyAudioHardware> hw;
    audiohw::DeviceId device = 0;
    std::unique_ptr<minidaw::MiniDawEngine> engine;
};

} // namespace qv::test
