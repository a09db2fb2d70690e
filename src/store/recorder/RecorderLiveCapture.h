#pragma once
// The recorder's running capture: what it captures, the source, and the meter output its frames go to
// (measured for the meters, or handed to a take's writer). The source's end by itself is only noted here, on the
// capture thread; the recorder's poll acts on it on the main thread.
#include <atomic>
#include <memory>

#include "platform/audio_hw/CaptureSource.h"
#include "platform/capture/RecorderMeterOutput.h"
#include "store/recorder/SystemAudioRecorder.h"

namespace qv::recorder {

struct SystemAudioRecorder::LiveCapture final : audiohw::CaptureConsumer {
    LiveCapture(audiohw::CaptureTarget what, std::unique_ptr<audiohw::CaptureSource> opened,
                std::shared_ptr<RecorderGainLinearBox> gain, std::shared_ptr<capture::LevelMailbox> levels)
        : target(std::move(what)), source(std::move(opened)), meter(std::move(gain), std::move(levels)) {}
    ~LiveCapture() override {
        if (source) source->stop(); // no callback runs after this
    }
    LiveCapture(const LiveCapture&) = delete;
    LiveCapture& operator=(const LiveCapture&) = delete;

    void captured(const float* interleaved, std::size_t frames) noexcept override { meter.accept(interleaved, frames); }
    void captureEnded() noexcept override { ended.store(true, std::memory_order_release); }
    bool hasEnded() const { return ended.load(std::memory_order_acquire); }
    bool usable() const { return source->isRunning() && !hasEnded(); }

    const audiohw::CaptureTarget target;
    std::unique_ptr<audiohw::CaptureSource> source;
    capture::RecorderMeterOutput meter;
    std::atomic<bool> ended{false};
};

} // namespace qv::recorder
