// Cost of each effect unit on one voice: a stereo 256-frame block at 48 kHz, as a fraction of the
// real-time length of that block (the budget), timed over ten seconds of audio, best of three runs.
#include "platform/audio/ParametricEQ.h"
#include "platform/audio/Reverb.h"
#include "platform/audio/TimePitch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace qv::audio;

namespace {

constexpr double kRate = 48000;
constexpr int kBlock = 256;
constexpr int kChannels = 2;
constexpr int kBlocks = static_cast<int>(10 * kRate / kBlock);

class NoiseSource final : public PullSource {
public:
    void pull(float* const* channels, int channelCount, int frames) noexcept override {
        for (int c = 0; c < channelCount; ++c) {
            for (int n = 0; n < frames; ++n)
                channels[c][n] = dist_(rng_);
        }
    }

private:
    std::mt19937 rng_{3};
    std::uniform_real_distribution<float> dist_{-0.25f, 0.25f};
};

// Runs `block` kBlocks times on a stereo buffer of noise; returns the best fraction of the budget.
double budgetFraction(const std::function<void(float* const*)>& block) {
    std::vector<float> storage(kChannels * kBlock);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> dist(-0.25f, 0.25f);
    float* ch[kChannels] = {storage.data(), storage.data() + kBlock};
    const double budget = kBlocks * kBlock / kRate;
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        double spent = 0;
        for (int b = 0; b < kBlocks; ++b) {
            for (float& v : storage)
                v = dist(rng); // fresh input, outside the timing
            const auto t0 = std::chrono::steady_clock::now();
            block(ch);
            benchmark::DoNotOptimize(storage.data());
            spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        best = std::min(best, spent / budget);
    }
    return best;
}

void figure(const char* name, double value, const char* target) {
    std::printf("figure %s %.5f budget_fraction target %s\n", name, value, target);
}

} // namespace

int main() {
    {
        // The voice EQ as the engine sets it: 15 bands at 0.55 octave, all moved, plus a global boost.
        const float centres[15] = {31, 63, 100, 160, 250, 400, 630, 1000, 1600, 2500, 4000, 6300, 10000, 12500, 16000};
        ParametricEQ eq(15);
        for (int i = 0; i < 15; ++i) {
            eq.band(i).setFrequency(centres[i]);
            eq.band(i).setBandwidth(0.55f);
            eq.band(i).setGain(i % 2 ? 3.0f : -3.0f);
        }
        eq.setGlobalGain(3.5f);
        eq.prepare(kRate, kBlock, kChannels);
        figure("fx_eq15_stereo_block", budgetFraction([&](float* const* ch) { eq.process(ch, kChannels, kBlock); }),
               "<=0.002");
    }
    {
        TimePitch tp;
        tp.setRate(1.25f);
        tp.setPitch(300);
        tp.prepare(kRate, kBlock, kChannels);
        NoiseSource src;
        figure("fx_timepitch_stereo_block",
               budgetFraction([&](float* const* ch) { tp.render(ch, kChannels, kBlock, src); }), "<=0.10");
    }
    {
        Reverb reverb;
        reverb.loadFactoryPreset(ReverbPreset::mediumHall);
        reverb.setWetDryMix(30);
        reverb.prepare(kRate, kBlock, kChannels);
        figure("fx_reverb_stereo_block",
               budgetFraction([&](float* const* ch) { reverb.process(ch, kChannels, kBlock); }), "<=0.01");
    }
    return 0;
}
