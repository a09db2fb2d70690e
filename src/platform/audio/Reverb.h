#pragma once
// An algorithmic reverb: per channel, a pre-delay, eight parallel damped feedback combs and four series
// all-passes (Schroeder and Moorer's network as Freeverb arranges it). Odd channels use slightly longer
// delays than even ones, so a stereo pair's tails are decorrelated; each channel's tail is fed by that
// channel only, so a sound placed on some channels of a multichannel bus reverberates there only.
// A mono buffer gets a mono tail.
//
// Threads: loadFactoryPreset, setWetDryMix and the getters for any thread (atomics); prepare for any
// non-audio thread, also while process runs (the delay memory for the new format is built aside and
// swapped in whole); reset for a non-audio thread while process is not running; process for the audio
// thread only.
// A preset change fades the tail out over 10 ms, restarts it empty and fades the new one in; the mix
// glides over about 20 ms. Bypass is exact: bypassed blocks are left untouched. The block in which it
// switches is cross-faded (BypassCrossfade); lifting it starts from an empty tail.
// An empty tail is never cleared in one go (64 channels hold megabytes of delay memory): every delay line
// restarts at its beginning marked stale, and each run of it is zeroed just before it is first read, so
// the clearing is spread over the line's first pass at the cost of the frames processed.
#include "platform/audio/EffectProcessor.h"

#include <atomic>
#include <cstdint>

namespace qv::audio {

enum class ReverbPreset : std::uint8_t { mediumHall, plate, mediumRoom };

class Reverb final : public EffectProcessor {
public:
    static constexpr int kMaxChannels = 64;
    static constexpr int kCombs = 8;
    static constexpr int kAllpasses = 4;

    Reverb();
    ~Reverb() override;

    /// Any thread. Starts as mediumHall.
    void loadFactoryPreset(ReverbPreset preset) { preset_.store(preset, std::memory_order_relaxed); }
    ReverbPreset preset() const { return preset_.load(std::memory_order_relaxed); }
    /// Any thread. Percent of wet signal, 0 (dry only) to 100 (reverb only), clamped; NaN counts as 0.
    /// Starts at 0.
    void setWetDryMix(float percent);
    float wetDryMix() const { return mix_.load(std::memory_order_relaxed); }

    /// Non-audio thread, also while process runs; sizes every delay line for the largest preset at
    /// this rate. Returns the memory replaced, which a process call may still be using.
    RetiredState prepare(double sampleRate, int maxFrames, int channels) override;
    /// Audio thread. Channels beyond the prepared count are left untouched; any frame count.
    void process(float* const* channels, int channelCount, int frames) noexcept override;
    void reset() override;

private:
    class State;

    std::atomic<ReverbPreset> preset_{ReverbPreset::mediumHall};
    std::atomic<float> mix_{0.0f};
    RenderState<State> state_;
};

} // namespace qv::audio
