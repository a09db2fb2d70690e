#pragma once
// A mixer: sums any number of inputs (each laid onto the mixer's channels as ChannelMix says) and
// scales the sum by its output volume, ramped across each block so a moving fader does not zipper.
// A tap on its output hands every rendered block to a handler off the render thread.
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/audio/AudioNode.h"
#include "platform/audio/MixerTap.h"

namespace qv::audio {

class MixerNode final : public AudioNode {
public:
    MixerNode() : AudioNode(Kind::mixer) {}
    ~MixerNode() override;

    /// Any thread. Linear gain, 0 and up (clamped).
    void setOutputVolume(float volume);
    float outputVolume() const { return volume_.load(std::memory_order_relaxed); }

    /// Main thread. Replaces any tap: from the next block on, `handler` receives the mixer's output in
    /// buffers of `bufferSize` frames (0: each rendered block as it is), in the mixer's output format,
    /// with the render-clock time of each buffer's first frame, on the engine's notifier thread (or in
    /// drainNotifications).
    void installTap(std::uint32_t bufferSize, MixerTap::Handler handler);
    /// Main thread.
    void removeTap();
    bool hasTap() const { return tap_ != nullptr; }
    /// Any thread. Blocks the tap dropped because its delivery fell behind.
    std::uint64_t tapDroppedBlocks() const;

protected:
    int maxInputs() const override { return 1 << 20; }
    void prepareNode(double sampleRate, int maxFrames, int channels) override;
    void render(const RenderBlock& block, RenderInputs& inputs, RenderContext& context) noexcept override;

private:
    friend class AudioGraphEngine;
    /// Makes a tap for the current format and publishes it, retiring the one it replaces.
    void publishTap(std::uint32_t bufferSize, MixerTap::Handler handler);

    std::atomic<float> volume_{1.0f};
    float volumeNow_ = 1.0f; // render side
    bool rampFromNow_ = true;

    std::shared_ptr<MixerTap> tap_;             // owner, main thread
    std::atomic<MixerTap*> renderTap_{nullptr}; // what the render thread writes to
    double rate_ = 48000;
    int maxFrames_ = 4096;
    int channels_ = 2;
};

} // namespace qv::audio
