#pragma once
#include "platform/audio_hw/CaptureSource.h"
#include "platform/audio_hw/backends/pulse/PulseConnection.h"

#include <array>
#include <atomic>

namespace qv::audiohw {

/// A record stream on a connection and loop thread of its own; that loop thread is the capture thread.
/// The system mix records the monitor of the default sink; an application records the monitor of the
/// sink its stream plays on, restricted to that stream; an input device records the source itself.
/// The stream never follows a device elsewhere: when what it records goes away (the sink, the
/// application's stream, the device, the server) the capture ends and says why.
class PulseCaptureSource final : public CaptureSource {
public:
    /// Frames the server gathers before it hands them over: 10 ms, so meters move smoothly.
    static constexpr std::uint32_t kFragmentFrames = 480;

    explicit PulseCaptureSource(CaptureTarget target);
    ~PulseCaptureSource() override;

    bool start(CaptureConsumer& consumer) override;
    bool stop() override;
    bool isRunning() const override { return running_.load(std::memory_order_acquire); }
    std::string error() const override;
    std::uint64_t deliveredFrames() const override { return frames_.load(std::memory_order_relaxed); }

private:
    bool ensureConnection();
    /// Lock held. The name of the source to record; false with the error noted when there is none.
    bool resolveSource(std::string* source);
    void noteError(int code) { errorCode_.store(code, std::memory_order_relaxed); }

    // Loop thread, lock held.
    static void readable(pa_stream* s, std::size_t bytes, void* self);
    static void stateChanged(pa_stream* s, void* self);

    const CaptureTarget target_;
    PulseConnection connection_;
    pa_stream* stream_ = nullptr;
    CaptureConsumer* consumer_ = nullptr;
    std::atomic<bool> running_{false};
    std::atomic<bool> endReported_{false};
    std::atomic<int> errorCode_{0}; // a PA_ERR_* code; 0 = none
    std::string connectError_;      // main thread: why the server could not be reached
    std::atomic<std::uint64_t> frames_{0};
    std::array<float, kFragmentFrames * kCaptureChannels> silence_{};
};

} // namespace qv::audiohw
