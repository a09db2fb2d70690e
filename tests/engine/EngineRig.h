#pragma once
// The engine on the dummy backend's manual clock: one stereo 48 kHz device (256-frame blocks) that both
// graphs play on, a manual engine clock advanced in step with the frames pumped, graph notifications
// and queued main-thread calls delivered after every block. Fixture audio files are written into a
// temporary folder.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "engine/AudioEngine.h"
#include "engine/core/EngineClock.h"
#include "engine/decode/DecodedAudioCache.h"
#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio/MixerNode.h"
#include "platform/audio/PlayerNode.h"
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"
#include "support/DummyEngineDrive.h"

namespace qv::test {

/// The rate of the test files and of the dummy device.
inline constexpr int kRate = 48000;

inline void ensureQtApp() { ensureCoreApp(); }

/// Writes a 32-bit float WAV; `planes[c][i]` is channel c's sample i.
inline void writeWav(const std::string& path, const std::vector<std::vector<float>>& planes, int rate) {
    writeWav(path, planes, rate, 32, true);
}

/// A fixture file in `dir`.
inline std::string fixture(const TempFolder& dir, const std::string& name) { return (dir / name).string(); }

/// `frames` of a constant level on both channels.
inline std::vector<std::vector<float>> constant(float level, std::size_t frames, int channels = 2) {
    return std::vector<std::vector<float>>(std::size_t(channels), std::vector<float>(frames, level));
}

/// A sine of `hz` at `amplitude` on every channel.
inline std::vector<std::vector<float>> sineWave(double hz, std::size_t frames, int rate, float amplitude,
                                                int channels = 2) {
    return std::vector<std::vector<float>>(std::size_t(channels), audio::test::sine(hz, rate, frames, amplitude));
}

inline audiohw::DummyDeviceConfig engineTestDevice(int channels = 2) { return dummyTestDevice(channels); }

struct EngineRig : DummyEngineDrive {
    /// `application` stands in for the running application whose activation the engine observes;
    /// `openStreamFile` opens the files the engine streams (a slow stand-in, say).
    explicit EngineRig(std::vector<audiohw::DummyDeviceConfig> devices = {engineTestDevice()},
                       QObject* application = nullptr, StreamFileOpener openStreamFile = {}) {
        ensureQtApp();
        hardware = audiohw::DummyAudioHardware::create(std::move(devices), audiohw::DummyClock::manual);
        clock = std::make_shared<engine::ManualEngineClock>();
        AudioEngineOptions options;
        options.clock = clock;
        options.notifierThread = false;
        options.application = application;
        options.openStreamFile = std::move(openStreamFile);
        engine = std::make_unique<AudioEngine>(hardware, options);
        if (auto d = hardware->defaultOutputDevice()) device = *d;
        hardware->clearCapture();
    }

    /// What device channel `c` has received since the last clear.
    std::vector<float> channel(int c) const { return hardware->capture(device)[std::size_t(c)]; }
    /// Frames captured so far.
    std::int64_t captured() const {
        auto cap = hardware->capture(device);
        return cap.empty() ? 0 : std::int64_t(cap[0].size());
    }

    int busyCount(bool monitor = false) const {
        int n = 0;
        for (const auto& s : monitor ? engine->mSlots() : engine->bSlots())
            n += s->busy ? 1 : 0;
        return n;
    }

    std::shared_ptr<audiohw::DummyAudioHardware> hardware;
    std::shared_ptr<engine::ManualEngineClock> clock;
    std::unique_ptr<AudioEngine> engine;
    audiohw::DeviceId device = 0;

protected:
    AudioEngine& drivenEngine() override { return *engine; }
    audiohw::DummyAudioHardware& drivenHardware() override { return *hardware; }
    engine::ManualEngineClock& drivenClock() override { return *clock; }
};

/// A pad playing `path` at unity (volume 1) with no fades.
inline SoundButton pad(const std::string& path, std::string title = "Pad") {
    SoundButton b;
    b.title = std::move(title);
    b.filePath = path;
    b.effects.volume = 1.0f;
    return b;
}

/// Hands the engine transport values as the store's transport does: the whole record, edited.
template <class Edit> void applyTransport(AudioEngine& e, Edit edit) {
    EngineTransport t = e.transport();
    edit(t);
    e.applyTransport(t);
}

/// Unity gain from a pad to the device: master 1, no normalisation.
inline void unity(AudioEngine& e) {
    applyTransport(e, [](EngineTransport& t) {
        t.masterVolume = 1.0f;
        t.volumeNormalization = false;
    });
}

/// Index of the first sample whose magnitude exceeds `threshold`, or -1.
inline long firstAbove(const std::vector<float>& v, float threshold = 1e-6f, std::size_t from = 0) {
    for (std::size_t i = from; i < v.size(); ++i)
        if (std::fabs(v[i]) > threshold) return long(i);
    return -1;
}

/// Peak magnitude over [from, to).
inline float peakOf(const std::vector<float>& v, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float p = 0;
    for (std::size_t i = from; i < std::min(to, v.size()); ++i)
        p = std::max(p, std::fabs(v[i]));
    return p;
}

/// RMS over [from, to).
inline double rmsOf(const std::vector<float>& v, std::size_t from, std::size_t to) {
    double s = 0;
    to = std::min(to, v.size());
    if (to <= from) return 0;
    for (std::size_t i = from; i < to; ++i)
        s += double(v[i]) * v[i];
    return std::sqrt(s / double(to - from));
}

} // namespace qv::test
