// The audio-thread entry points of the effect units never allocate, free or lock, whatever their settings
// do (also inside the libraries they call).
#include "FxSignals.h"
#include "platform/audio/ParametricEQ.h"
#include "platform/audio/Reverb.h"
#include "platform/audio/TimePitch.h"
#include "support/AllocationCounter.h"

#include <fftw3.h>
#include <gtest/gtest.h>
#include <rubberband/RubberBandStretcher.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

using namespace qv::audio;
using namespace qv::test;

namespace {

class NoiseSource final : public PullSource {
public:
    void pull(float* const* channels, int channelCount, int frames) noexcept override {
        for (int c = 0; c < channelCount; ++c) {
            for (int n = 0; n < frames; ++n) {
                seed_ = seed_ * 1664525u + 1013904223u;
                channels[c][n] = float(int(seed_ >> 9) - (1 << 22)) / float(1 << 24);
            }
        }
    }

private:
    unsigned seed_ = 1;
};

} // namespace

// The counter must see what a library does inside its own calls, not only our operator new: the C
// allocator called from C and C++ libraries, and mutex locks.
TEST(AllocationCounter, SeesTheCAllocatorAndMutexesInsideLibraries) {
    {
        CountAllocations c;
        float* aligned = fftwf_alloc_real(1024);
        fftwf_free(aligned);
        EXPECT_EQ(c.count(), 2u) << c.describe();
    }
    {
        CountAllocations c;
        char* copy = strdup("inside the C library");
        std::free(copy);
        EXPECT_EQ(c.count(), 2u) << c.describe();
    }
    {
        CountAllocations c;
        RubberBand::RubberBandStretcher stretcher(48000, 2, RubberBand::RubberBandStretcher::OptionProcessRealTime);
        EXPECT_GT(c.count(), 0u);
    }
    {
        CountAllocations c;
        std::mutex m;
        m.lock();
        m.unlock();
        EXPECT_TRUE(m.try_lock());
        m.unlock();
        EXPECT_EQ(c.locks(), 2u) << c.describe();
        EXPECT_EQ(c.count(), 0u) << c.describe();
    }
}

TEST(EffectUnits, ProcessNeverAllocates) {
    constexpr int kChannels = 2, kBlock = 256;
    MultiSignal buf(kChannels, noise(kBlock));
    float* ptr[kChannels] = {buf[0].data(), buf[1].data()};

    ParametricEQ eq(16);
    Reverb reverb;
    TimePitch tp;
    eq.prepare(kRate, kBlock, kChannels);
    reverb.prepare(kRate, kBlock, kChannels);
    tp.prepare(kRate, kBlock, kChannels);
    NoiseSource src;

    // Settings a show moves through: live EQ drags, shape swaps, presets, rates from the slowest to
    // the fastest (across the stretcher's range and beyond it), pitch jumps, bypass on and off.
    const float rates[] = {1.0f, 0.5f, 2.0f, 1.0f / 32, 0.3f, 32.0f, 4.0f, 0.25f, 1.0f};
    const float pitches[] = {0, 1200, -2400, 2400, -700, 0, 300, -1200, 0};
    CountAllocations counting;
    for (int step = 0; step < 9; ++step) {
        eq.band(step % 16).setGain(float(step * 3 - 12));
        eq.band(1).setFilterType(step % 2 ? EQFilterType::highShelf : EQFilterType::bandPass);
        eq.setGlobalGain(float(step));
        eq.setBypass(step == 4);
        reverb.loadFactoryPreset(static_cast<ReverbPreset>(step % 3));
        reverb.setWetDryMix(float(step * 12));
        reverb.setBypass(step == 5);
        tp.setRate(rates[step]);
        tp.setPitch(pitches[step]);
        tp.setBypass(step == 6);
        for (int i = 0; i < 40; ++i) {
            if (step == 7) tp.setPitch(-1200.0f + 60.0f * float(i)); // a glide: a new pitch every block
            tp.render(ptr, kChannels, kBlock, src);
            eq.process(ptr, kChannels, kBlock);
            reverb.process(ptr, kChannels, kBlock);
        }
    }
    EXPECT_EQ(counting.count(), 0u) << counting.describe();
    EXPECT_EQ(counting.locks(), 0u) << counting.describe();
}
