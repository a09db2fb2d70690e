#pragma once
// Channel mode, inter-channel delay, DC blocker, one-pole high- and low-pass, width and per-channel
// gain, mute and phase, block by block on the render thread with state carried across blocks.
//
// Threads: the render thread owns the delay rings, the ring index and the filter state and is the only
// caller of `process`. `setImaging`, `setSampleRate` and `reset` come from any other thread (serialised
// by a control mutex the render thread never takes) and reach the render thread through a lock-free
// mailbox read at the start of each block, as settings derived from the record on the control side
// (dsp::ImagingSettings). The rings have a fixed size, allocated with the processor.
#include "engine/dsp/ImagingMath.h"
#include "engine/dsp/RealtimeMailbox.h"
#include "model/audio_editor/MiniDawProcessing.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace qv {

class MiniDawRealtimeImaging {
public:
    /// Delay ring length in samples: bounds the inter-channel delay (about 170 ms at 48 kHz).
    static constexpr int cap = 8192;

    MiniDawRealtimeImaging();

    /// Control thread. Takes effect at the next block without clearing filter state.
    void setImaging(const MiniDawImaging& imaging);
    /// Control thread. Rate in Hz (at least 1).
    void setSampleRate(double rate);
    /// Control thread. Zeroes the rings, the ring index and every filter state before the next block.
    void reset();
    /// Any thread. The settings last set.
    MiniDawImaging imaging() const;

    /// Render thread only. Processes `frames` samples of two channels in place; never allocates, locks
    /// or blocks. Neutral settings leave the samples and the state untouched.
    void process(float* left, float* right, int frames) noexcept;

private:
    struct Control {
        dsp::ImagingSettings settings; // from imaging_ at sampleRate_
        std::uint32_t resetGen = 0;
    };

    void publishLocked();
    void takeControl() noexcept;

    // Control side, under controlMutex_.
    mutable std::mutex controlMutex_;
    MiniDawImaging imaging_;
    double sampleRate_ = 48000;
    Control control_;
    dsp::RealtimeMailbox<Control> mailbox_;

    // Render-thread state.
    dsp::ImagingSettings settings_;
    std::uint32_t resetGen_ = 0;
    std::vector<float> delayL_, delayR_;
    int write_ = 0;
    dsp::OnePoleHighPass dcL_, dcR_, hpfL_, hpfR_;
    dsp::OnePoleLowPass lpfL_, lpfR_;
};

} // namespace qv
