#pragma once
// What the capture tests share: a consumer that keeps what it is given in memory sized up front (as a
// recorder's ring would, it neither allocates nor locks when called), a core application, a wait that
// keeps the event loop turning, and a recorder's services over fakes.
#include "platform/audio_hw/CaptureDirectory.h"
#include "platform/audio_hw/CaptureSource.h"
#include "platform/capture/RecorderSources.h"
#include "store/recorder/SystemAudioRecorder.h"
#include "support/CoreApp.h"
#include "support/EventLoop.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qv::capture::test {

using qv::test::ensureCoreApp;
using qv::test::settleUntil;

/// How long a capture test waits on the sound server before it calls the run hung (a hang guard, not a
/// timing check).
inline constexpr std::chrono::seconds kCaptureGuard{20};

class KeptCapture final : public audiohw::CaptureConsumer {
public:
    explicit KeptCapture(std::size_t capacityFrames) : data_(capacityFrames * audiohw::kCaptureChannels) {}

    void captured(const float* interleaved, std::size_t frames) noexcept override {
        const std::size_t at = frames_.load(std::memory_order_relaxed);
        const std::size_t n = std::min(frames, data_.size() / audiohw::kCaptureChannels - at);
        std::copy(interleaved, interleaved + n * audiohw::kCaptureChannels,
                  data_.begin() + long(at * audiohw::kCaptureChannels));
        frames_.store(at + n, std::memory_order_release);
        calls_.fetch_add(1, std::memory_order_relaxed);
    }
    void captureEnded() noexcept override { ended_.fetch_add(1, std::memory_order_release); }

    std::size_t frames() const { return frames_.load(std::memory_order_acquire); }
    int ended() const { return ended_.load(std::memory_order_acquire); }
    std::size_t calls() const { return calls_.load(std::memory_order_relaxed); }
    /// Channel `c` of what came in so far.
    std::vector<float> channel(int c) const {
        const std::size_t n = frames();
        std::vector<float> out(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = data_[i * audiohw::kCaptureChannels + std::size_t(c)];
        return out;
    }

private:
    std::vector<float> data_;
    std::atomic<std::size_t> frames_{0};
    std::atomic<std::size_t> calls_{0};
    std::atomic<int> ended_{0};
};

/// A directory of the test's own: the lists it is given, and a change told when the test says.
class FakeDirectory final : public audiohw::CaptureDirectory {
public:
    std::optional<std::vector<audiohw::CaptureApplication>> applications(std::string* error) const override {
        std::lock_guard lock(mutex_);
        if (!apps && error) *error = "Connection refused";
        return apps;
    }
    std::vector<audiohw::CaptureInput> inputDevices() const override {
        std::lock_guard lock(mutex_);
        return inputs;
    }
    void setChangeListener(std::function<void()> listener) override {
        std::lock_guard lock(mutex_);
        listener_ = std::move(listener);
    }
    /// As the server's thread would: tells the listener.
    void changed() {
        std::function<void()> listener;
        {
            std::lock_guard lock(mutex_);
            listener = listener_;
        }
        if (listener) std::thread(listener).join();
    }
    bool listening() const {
        std::lock_guard lock(mutex_);
        return bool(listener_);
    }

    std::optional<std::vector<audiohw::CaptureApplication>> apps = std::vector<audiohw::CaptureApplication>{};
    std::vector<audiohw::CaptureInput> inputs;

private:
    mutable std::mutex mutex_;
    std::function<void()> listener_;
};

/// The refresh delay, run by hand.
class ManualTimer final : public RefreshTimer {
public:
    struct State {
        int starts = 0;
        std::chrono::milliseconds delay{0};
        std::function<void()> pending;
    };
    explicit ManualTimer(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        ++state_->starts;
        state_->delay = delay;
        state_->pending = std::move(fire);
    }
    void cancel() override { state_->pending = nullptr; }

private:
    std::shared_ptr<State> state_;
};

/// A recorder's services over the test's own capture (`open`), a fake directory (kept in `directory`)
/// and the refresh delay run by hand.
inline recorder::SystemAudioRecorder::Services
fakeServices(std::function<std::unique_ptr<audiohw::CaptureSource>(const audiohw::CaptureTarget&)> open,
             FakeDirectory*& directory, std::shared_ptr<ManualTimer::State> refresh) {
    recorder::SystemAudioRecorder::Services services;
    services.openSource = std::move(open);
    auto fake = std::make_unique<FakeDirectory>();
    directory = fake.get();
    services.directory = std::move(fake);
    services.refreshTimer = std::make_unique<ManualTimer>(std::move(refresh));
    return services;
}

} // namespace qv::capture::test
