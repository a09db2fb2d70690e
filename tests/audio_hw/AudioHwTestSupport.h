#pragma once
// Render sources with known output and a bounded wait, shared by the dummy and the pulse tests.
#include "platform/audio_hw/AudioHardware.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qv::audiohw::test {

/// Counts what the device asked of it; every sample is a pure function of channel and sample time,
/// so any block split gives the same signal.
class KnownSource : public RenderSource {
public:
    void prepareToRender(double rate, int maxFrames, int channels) override {
        preparedRate = rate;
        preparedMaxFrames = maxFrames;
        preparedChannels = channels;
        ++prepares;
    }
    void render(float* const* channels, int count, int frames, std::int64_t sampleTime) noexcept override {
        if (frames > preparedMaxFrames || count != preparedChannels) oversized = true;
        if (sampleTime != expectedTime.load()) clockJumps = true;
        expectedTime = sampleTime + frames;
        ++renders;
        if (blockLog.size() < blockLog.capacity()) blockLog.push_back({sampleTime, frames});
        for (int c = 0; c < count; ++c)
            for (int i = 0; i < frames; ++i)
                channels[c][i] = sample(c, sampleTime + i);
    }
    virtual float sample(int channel, std::int64_t time) const {
        // Exact in float for the lengths tests pump: (channel + 1) * 100000 + time.
        return static_cast<float>((channel + 1) * 100000 + time);
    }

    std::atomic<double> preparedRate{0};
    std::atomic<int> preparedMaxFrames{0};
    std::atomic<int> preparedChannels{0};
    std::atomic<int> prepares{0};
    std::atomic<std::int64_t> renders{0};
    std::atomic<std::int64_t> expectedTime{0};
    std::atomic<bool> oversized{false};
    std::atomic<bool> clockJumps{false};
    struct Block {
        std::int64_t time;
        int frames;
    };
    std::vector<Block> blockLog = [] {
        std::vector<Block> v;
        v.reserve(64);
        return v;
    }();
};

/// A sine per engine channel (Hz and peak amplitude; 0 amplitude = silence).
class ToneSource : public KnownSource {
public:
    struct Tone {
        double hz;
        double amplitude;
    };
    explicit ToneSource(std::vector<Tone> tones) : tones_(std::move(tones)) {}
    float sample(int channel, std::int64_t time) const override {
        const auto& t = tones_.at(channel);
        return static_cast<float>(t.amplitude * std::sin(2 * std::numbers::pi * t.hz * time / preparedRate.load()));
    }

private:
    std::vector<Tone> tones_;
};

/// A device-list listener that tests wait on. Listeners are never removed, so its state is shared with
/// the listener and outlives the probe.
class ListenerProbe {
public:
    /// `onCall` (optional) runs on the listener thread before the call is counted.
    explicit ListenerProbe(AudioHardware& hw, std::function<void()> onCall = {}) {
        hw.addDeviceListListener([state = state_, onCall = std::move(onCall)] {
            if (onCall) onCall();
            std::lock_guard lock(state->mutex);
            ++state->calls;
            state->thread = std::this_thread::get_id();
            state->cv.notify_all();
        });
    }
    int calls() {
        std::lock_guard lock(state_->mutex);
        return state_->calls;
    }
    std::thread::id thread() {
        std::lock_guard lock(state_->mutex);
        return state_->thread;
    }
    /// Waits until `done()` holds, re-checking after every notification and at least every few
    /// milliseconds (for states that change without one); false after the timeout.
    template <class Pred> bool waitUntil(Pred done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::unique_lock lock(state_->mutex);
        for (;;) {
            lock.unlock();
            if (done()) return true;
            lock.lock();
            if (std::chrono::steady_clock::now() >= deadline) return false;
            state_->cv.wait_for(lock, std::chrono::milliseconds(5));
        }
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        int calls = 0;
        std::thread::id thread;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

inline std::optional<DeviceId> findUid(AudioHardware& hw, const std::string& uid) {
    for (auto id : hw.devices())
        if (auto info = hw.deviceInfo(id); info && info->uid == uid) return id;
    return std::nullopt;
}

/// Peak amplitude of the `hz` component of x (least-squares fit of a sine and a cosine).
inline double toneAmplitude(const std::vector<float>& x, std::size_t from, std::size_t count, double hz, double rate) {
    double a = 0, b = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double w = 2 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        a += x[from + i] * std::cos(w);
        b += x[from + i] * std::sin(w);
    }
    return 2.0 / static_cast<double>(count) * std::hypot(a, b);
}

} // namespace qv::audiohw::test
