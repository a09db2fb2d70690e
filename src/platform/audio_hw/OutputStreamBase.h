#pragma once
// What every backend's output stream shares: device and channel-map bookkeeping, the render clock,
// underrun counting, and the render step that pulls a block from the graph and lays the engine
// channels onto the device channels (interleaved for a server, planar for the dummy).
#include "platform/audio_hw/AudioHardwareBase.h"

#include <array>
#include <atomic>

namespace qv::audiohw {

/// Backends derive one stream class from this; their destructor must call stop() (the base cannot,
/// the backend half is gone by then).
class OutputStreamBase : public OutputStream {
public:
    ~OutputStreamBase() override;

    Status setDevice(DeviceId device) override;
    DeviceId device() const override { return device_.load(std::memory_order_relaxed); }
    Status setChannelMap(std::vector<std::int32_t> map) override;
    std::vector<std::int32_t> channelMap() const override;
    Status start() override;
    void stop() override;
    bool isRunning() const override { return running_.load(std::memory_order_acquire); }
    double sampleRate() const override { return sampleRate_; }
    int maxFramesPerBlock() const override { return maxFrames_; }
    int deviceChannels() const override { return deviceChannels_; }
    std::int64_t renderedFrames() const override { return renderedFrames_.load(std::memory_order_acquire); }
    std::uint64_t underruns() const override { return underruns_.load(std::memory_order_relaxed); }

    /// Main thread. Stops and starts again when running, so the device's current rate and block size
    /// reach the source.
    void restartIfRunning();

protected:
    OutputStreamBase(std::shared_ptr<AudioHardwareBase> hardware, RenderSource& source, DeviceId device,
                     int engineChannels);

    /// Main thread, with the stream's buffers prepared for `info`. Opens the device and begins pulling.
    virtual Status startBackend(const DeviceInfo& info) = 0;
    /// Main thread. Closes the device side; afterwards no render call is in progress. Also called when
    /// the stream already died by itself, to release what is left.
    virtual void stopBackend() = 0;

    /// Audio thread. Renders `frames` (<= maxFramesPerBlock) and writes deviceChannels() interleaved
    /// channels to `out`. Advances the render clock.
    void renderInterleaved(float* out, int frames) noexcept;
    /// Audio thread. As above, one buffer of `frames` per device channel.
    void renderPlanar(float* const* out, int frames) noexcept;
    void countUnderrun() noexcept { underruns_.fetch_add(1, std::memory_order_relaxed); }
    /// Any thread: the backend saw the stream die (device gone, server dropped it).
    void markStopped() noexcept { running_.store(false, std::memory_order_release); }

    AudioHardwareBase& hardware() { return *hardware_; }

private:
    void pullBlock(int frames) noexcept;
    void prepare(const DeviceInfo& info);
    void publishMap(const std::vector<std::int32_t>& map);

    std::shared_ptr<AudioHardwareBase> hardware_;
    RenderSource& source_;
    const int engineChannels_;
    std::atomic<DeviceId> device_;
    std::atomic<bool> running_{false};
    std::atomic<std::int64_t> renderedFrames_{0};
    std::atomic<std::uint64_t> underruns_{0};

    mutable std::mutex mapMutex_; // guards mapAsSet_ only; the audio thread reads effectiveMap_
    std::vector<std::int32_t> mapAsSet_;
    std::array<std::atomic<std::int32_t>, kMaxChannels> effectiveMap_;

    // Sized by prepare() on the main thread while stopped.
    double sampleRate_ = 0;
    int maxFrames_ = 0;
    int deviceChannels_ = 0;
    std::vector<float> engineData_;
    std::vector<float*> engineChannelPtrs_;
};

} // namespace qv::audiohw
