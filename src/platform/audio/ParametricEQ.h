#pragma once
// A multi-band equaliser of second-order sections (RBJ cookbook shapes, see BiquadDesign.h).
//
// Threads: the band and global setters are for any thread (atomics, relaxed); prepare for any non-audio
// thread, also while process runs (filter memory for the new format is built aside and swapped in whole);
// reset for a non-audio thread while process is not running; process for the audio thread only.
// Parameters are read once per process call and glide to their new values (about 10 ms), with the
// coefficients recomputed every 16 frames while something glides and moving linearly sample by sample in
// between, so a dragged gain or frequency makes no zipper noise. Switching a band's bypass or filter shape
// cross-fades the band out and in over 10 ms. The global bypass is exact: bypassed blocks are left
// untouched. The block in which it switches is cross-faded (BypassCrossfade), and the filters restart from
// silence when the bypass is lifted.
#include "platform/audio/BiquadDesign.h"
#include "platform/audio/EffectProcessor.h"

#include <atomic>
#include <memory>

namespace qv::audio {

/// One band's parameters. Ranges applied where used: frequency 10 Hz to 0.49 x sample rate, bandwidth
/// 0.05 to 5 octaves, gain -96 to +24 dB.
class EQBand {
public:
    void setFilterType(EQFilterType t) { type_.store(t, std::memory_order_relaxed); }
    EQFilterType filterType() const { return type_.load(std::memory_order_relaxed); }
    /// Hz: centre of parametric and band shapes, corner of the passes and shelves.
    void setFrequency(float hz) { frequency_.store(hz, std::memory_order_relaxed); }
    float frequency() const { return frequency_.load(std::memory_order_relaxed); }
    /// Octaves; unused by lowPass, highPass, lowShelf and highShelf.
    void setBandwidth(float octaves) { bandwidth_.store(octaves, std::memory_order_relaxed); }
    float bandwidth() const { return bandwidth_.load(std::memory_order_relaxed); }
    /// dB; used by the parametric and shelf shapes only.
    void setGain(float dB) { gain_.store(dB, std::memory_order_relaxed); }
    float gain() const { return gain_.load(std::memory_order_relaxed); }
    /// A bypassed band passes its input through.
    void setBypass(bool b) { bypass_.store(b, std::memory_order_relaxed); }
    bool bypass() const { return bypass_.load(std::memory_order_relaxed); }

private:
    std::atomic<EQFilterType> type_{EQFilterType::parametric};
    std::atomic<float> frequency_{1000.0f};
    std::atomic<float> bandwidth_{1.0f};
    std::atomic<float> gain_{0.0f};
    std::atomic<bool> bypass_{false};
};

class ParametricEQ final : public EffectProcessor {
public:
    static constexpr int kMaxBands = 64;
    static constexpr int kMaxChannels = 64;

    /// 1 to kMaxBands bands (clamped), each parametric at 1 kHz, 1 octave, 0 dB, not bypassed.
    explicit ParametricEQ(int numberOfBands = 16);
    ~ParametricEQ() override;

    int numberOfBands() const { return bandCount_; }
    /// Any thread; `index` in [0, numberOfBands()).
    EQBand& band(int index) { return bands_[static_cast<std::size_t>(index)]; }
    const EQBand& band(int index) const { return bands_[static_cast<std::size_t>(index)]; }

    /// Any thread. dB, -96 to +24, applied after the bands.
    void setGlobalGain(float dB) { globalGain_.store(dB, std::memory_order_relaxed); }
    float globalGain() const { return globalGain_.load(std::memory_order_relaxed); }

    RetiredState prepare(double sampleRate, int maxFrames, int channels) override;
    /// Audio thread. Channels beyond the prepared count are left untouched; any frame count.
    void process(float* const* channels, int channelCount, int frames) noexcept override;
    void reset() override;

private:
    class State;

    int bandCount_;
    std::unique_ptr<EQBand[]> bands_;
    std::atomic<float> globalGain_{0.0f};
    RenderState<State> state_;
};

} // namespace qv::audio
