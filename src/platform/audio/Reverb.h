#pragma once
// An algorithmic reverb: per channel, a pre-delay, eight parallel damped feedback combs and four series
// all-passes (Schroeder and Moorer's network as Freeverb arranges it). Odd channels use slightly longer
// delays than even ones, so a stereo pair's tails are decorrelated; each channel's tail is fed by that
// channel only, so a sound placed on some channels of a multichannel bus reverberates there only.
// A mono buffer gets a mono tail.
//
// Threads: loadFactoryPreset, setWetDryMix and the getters for any thread (atomics); prepare and reset
// for a non-audio thread while process is not running; process for the audio thread only.
// A preset change fades the tail out over 10 ms, clears it and fades the new one in; the mix glides over
// about 20 ms. Bypass is exact: bypassed blocks are left untouched. The block in which it switches is
// cross-faded (BypassCrossfade); lifting it starts from an empty tail, the old one being zeroed a slice
// per bypassed block meanwhile.
#include "platform/audio/BypassCrossfade.h"
#include "platform/audio/EffectProcessor.h"

#include <atomic>
#include <cstdint>
#include <vector>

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

    /// Non-audio thread; sizes every delay line for the largest preset at this rate.
    void prepare(double sampleRate, int maxFrames, int channels) override;
    /// Audio thread. Channels beyond the prepared count are left untouched; any frame count.
    void process(float* const* channels, int channelCount, int frames) noexcept override;
    void reset() override;

private:
    struct Line {             // a delay line inside the arena
        std::uint32_t offset; // start in the arena
        std::uint32_t length; // current length (frames), at most its capacity
        std::uint32_t pos;
    };
    struct Tank {
        Line preDelay;
        Line comb[kCombs];
        float combFilter[kCombs];
        Line allpass[kAllpasses];
    };
    struct Tuning {
        float combFeedback[kCombs];
        float damping;
        float allpassFeedback;
        float inputGain;
    };

    void processActive(float* const* channels, int channelCount, int frames) noexcept;
    void applyPreset(ReverbPreset preset) noexcept;
    void clearSome(std::size_t count) noexcept;
    void clearTanks() noexcept;
    void runTank(Tank& tank, const float* in, float* wet, int frames) noexcept;

    std::atomic<ReverbPreset> preset_{ReverbPreset::mediumHall};
    std::atomic<float> mix_{0.0f};

    // Audio-thread state, sized in prepare.
    double sampleRate_ = 48000;
    int channels_ = 0;
    int maxFrames_ = 0;
    std::vector<float> arena_; // every delay line of every channel
    std::size_t cleared_ = 0;  // arena floats from the front zeroed since the tail went stale
    std::vector<Tank> tanks_;
    std::vector<float> wet_; // maxFrames_ frames of one channel's tail
    Tuning tuning_{};
    ReverbPreset applied_ = ReverbPreset::mediumHall;
    double tankGain_ = 1; // fade of the tail around a preset change
    double mixNow_ = 0;
    double mixCoef_ = 0;  // one-pole coefficient per frame of the mix glide
    double fadeStep_ = 0; // tail fade per frame
    BypassCrossfade bypassFade_;
    bool fresh_ = true; // next process starts from an empty tail with the current settings
};

} // namespace qv::audio
