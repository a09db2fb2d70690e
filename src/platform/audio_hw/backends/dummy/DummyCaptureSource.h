#pragma once
// A capture source that feeds a given buffer: on the caller's thread with pump() (deterministic tests),
// or in real time from a clock thread of its own. It can also be told to fail, to end by itself as a
// lost server would, or to refuse its stop.
#include "platform/audio_hw/CaptureSource.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::audiohw {

class DummyCaptureSource final : public CaptureSource {
public:
    enum class Clock { manual, realTime };
    /// Frames per delivery: 10 ms.
    static constexpr std::size_t kBlockFrames = 480;

    /// `interleaved` stereo frames, delivered from the start again at each start; with `loop` the buffer
    /// repeats, otherwise silence follows it.
    DummyCaptureSource(std::vector<float> interleaved, bool loop, Clock clock = Clock::manual);
    ~DummyCaptureSource() override;

    bool start(CaptureConsumer& consumer) override;
    bool stop() override;
    bool isRunning() const override { return running_.load(std::memory_order_acquire); }
    std::string error() const override;
    std::uint64_t deliveredFrames() const override { return delivered_.load(std::memory_order_relaxed); }

    /// Manual clock, the capture thread is the caller: delivers `frames` in blocks of kBlockFrames.
    /// Never allocates or locks. Not while start, stop or endWithError runs on another thread.
    void pump(std::size_t frames) noexcept;
    /// Main thread. The next start fails with `error`; empty starts normally again.
    void failNextStart(std::string error);
    /// Main thread. The next stop reports `error` (the capture ends all the same).
    void failNextStop(std::string error);
    /// Main thread. Ends the capture by itself with `error`, as a lost server does; the stop that follows
    /// reports the failure.
    void endWithError(std::string error);

private:
    void deliver(std::size_t frames) noexcept;
    void joinClock();

    const std::vector<float> buffer_;
    const bool loop_;
    const Clock clock_;
    std::vector<float> block_; // one block, filled from the buffer
    std::size_t position_ = 0; // next frame of the buffer
    std::atomic<CaptureConsumer*> consumer_{nullptr};
    std::atomic<bool> running_{false};
    std::atomic<std::uint64_t> delivered_{0};
    mutable std::mutex errorMutex_;
    std::string error_, nextStartError_, nextStopError_;
    bool endedByItself_ = false; // errorMutex_
    std::thread clockThread_;
    std::atomic<bool> clockRunning_{false};
};

} // namespace qv::audiohw
