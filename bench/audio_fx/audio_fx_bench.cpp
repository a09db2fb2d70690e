// Cost of each effect unit on one voice: a stereo 256-frame block at 48 kHz, as a fraction of the
// real-time length of that block (the budget), timed over ten seconds of audio, best of three runs.
// Then what a parameter move costs on the render thread, as a ratio to blocks without the move in the
// same run: a pitch glide (a new pitch every block) and a reverb preset switch on a 64-channel bus.
#include "platform/audio/ParametricEQ.h"
#include "platform/audio/Reverb.h"
#include "platform/audio/TimePitch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// `channels` planes of one block, refilled with fresh noise before each timed block.
class NoiseBlock {
public:
    NoiseBlock(int channels, unsigned seed, int frames = kBlock)
        : storage_(static_cast<std::size_t>(channels) * static_cast<std::size_t>(frames)),
          planes_(static_cast<std::size_t>(channels)), rng_(seed) {
        for (std::size_t c = 0; c < planes_.size(); ++c)
            planes_[c] = storage_.data() + c * static_cast<std::size_t>(frames);
    }
    float* const* refill() {
        for (float& v : storage_)
            v = dist_(rng_);
        return planes_.data();
    }

private:
    std::vector<float> storage_;
    std::vector<float*> planes_;
    std::mt19937 rng_;
    std::uniform_real_distribution<float> dist_{-0.25f, 0.25f};
};

// Seconds one call of `block(planes, index)` takes.
double timed(const std::function<void(float* const*, int)>& block, float* const* planes, int index) {
    const auto t0 = std::chrono::steady_clock::now();
    block(planes, index);
    benchmark::DoNotOptimize(planes[0]);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs `block(planes, index)` kBlocks times on `channels` channels of noise; returns the best fraction
// of the budget of three runs.
double budgetFraction(const std::function<void(float* const*, int)>& block, int channels = kChannels) {
    NoiseBlock input(channels, 1);
    const double budget = kBlocks * kBlock / kRate;
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        double spent = 0;
        for (int b = 0; b < kBlocks; ++b)
            spent += timed(block, input.refill(), b);
        best = std::min(best, spent / budget);
    }
    return best;
}

// Runs `moving` and `baseline` (each `block(planes, index)`) block for block, interleaved so that both
// meet the same machine, `blocks` times each on `channels` channels of `frames` frames of noise, a
// pattern repeating every `period` blocks; returns the ratio of their costliest blocks. Each place in a
// pattern is timed at its best over the repetitions, so the machine's jitter does not count, only what
// the block does.
double costliestBlockRatio(const std::function<void(float* const*, int)>& moving,
                           const std::function<void(float* const*, int)>& baseline, int channels, int frames,
                           int blocks, int period) {
    NoiseBlock a(channels, 2, frames), b(channels, 2, frames);
    std::vector<double> bestMoving(static_cast<std::size_t>(period), 1e9), bestBaseline = bestMoving;
    for (int i = 0; i < blocks; ++i) {
        const auto at = static_cast<std::size_t>(i % period);
        bestMoving[at] = std::min(bestMoving[at], timed(moving, a.refill(), i));
        bestBaseline[at] = std::min(bestBaseline[at], timed(baseline, b.refill(), i));
    }
    return *std::max_element(bestMoving.begin(), bestMoving.end()) /
           *std::max_element(bestBaseline.begin(), bestBaseline.end());
}

// Runs `moving` and `baseline` block for block, interleaved so that both meet the same machine, kBlocks
// times each on `channels` channels of noise; returns the ratio of their total costs, best of three.
double pairedRatio(const std::function<void(float* const*, int)>& moving,
                   const std::function<void(float* const*, int)>& baseline, int channels) {
    NoiseBlock a(channels, 3), b(channels, 3);
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        double spentMoving = 0, spentBaseline = 0;
        for (int i = 0; i < kBlocks; ++i) {
            spentMoving += timed(moving, a.refill(), i);
            spentBaseline += timed(baseline, b.refill(), i);
        }
        best = std::min(best, spentMoving / spentBaseline);
    }
    return best;
}

void figure(const char* name, double value, const char* target) {
    std::printf("figure %s %.5f budget_fraction target %s\n", name, value, target);
}

void ratio(const char* name, double value, const char* target) {
    std::printf("figure %s %.3f x_baseline target %s\n", name, value, target);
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
        figure("fx_eq15_stereo_block",
               budgetFraction([&](float* const* ch, int) { eq.process(ch, kChannels, kBlock); }), "<=0.0006");
    }
    {
        TimePitch tp;
        tp.setRate(1.25f);
        tp.setPitch(300);
        tp.prepare(kRate, kBlock, kChannels);
        NoiseSource src;
        figure("fx_timepitch_stereo_block",
               budgetFraction([&](float* const* ch, int) { tp.render(ch, kChannels, kBlock, src); }), "<=0.10");
    }
    {
        Reverb reverb;
        reverb.loadFactoryPreset(ReverbPreset::mediumHall);
        reverb.setWetDryMix(30);
        reverb.prepare(kRate, kBlock, kChannels);
        figure("fx_reverb_stereo_block",
               budgetFraction([&](float* const* ch, int) { reverb.process(ch, kChannels, kBlock); }), "<=0.01");
    }
    {
        // A pitch glide over the top octave (where the pitch resampler's kernel is widest), the pitch moving
        // every block, against a second stage taking the same sweep in steps held for 64 blocks, block for
        // block: both visit the same resampler tables and stretcher ratios, so the ratio is what moving costs.
        TimePitch gliding, stepping;
        NoiseSource glidingInput, steppingInput;
        for (TimePitch* tp : {&gliding, &stepping}) {
            tp->setRate(1.25f);
            tp->prepare(kRate, kBlock, kChannels);
        }
        auto sweep = [](TimePitch& tp, PullSource& input, int held) {
            return [&tp, &input, held](float* const* ch, int b) {
                const int at = b / held * held;
                tp.setPitch(1200.0f + 1200.0f * float(at) / float(kBlocks - 1));
                tp.render(ch, kChannels, kBlock, input);
            };
        };
        ratio("fx_timepitch_glide_block_ratio",
              pairedRatio(sweep(gliding, glidingInput, 1), sweep(stepping, steppingInput, 64), kChannels), "<=1.10");
    }
    {
        // A 64-channel house bus in 64-frame blocks (where a one-off cost weighs most) switching presets
        // every 100 blocks (the tail fades out, restarts empty and fades in): its costliest block against
        // the costliest block of the same bus playing steadily.
        constexpr int kWide = 64;
        constexpr int kShort = 64;
        constexpr int kPeriod = 100;
        constexpr int kShortBlocks = 200 * kPeriod;
        Reverb switching, steady;
        for (Reverb* r : {&switching, &steady}) {
            r->setWetDryMix(30);
            r->prepare(kRate, kShort, kWide);
        }
        auto blocks = [&](Reverb& reverb, bool switches) {
            return [&reverb, switches](float* const* ch, int b) {
                if (switches && b % kPeriod == 0) // every period switches, the first too (from the hall)
                    reverb.loadFactoryPreset(b / kPeriod % 2 ? ReverbPreset::mediumHall : ReverbPreset::plate);
                reverb.process(ch, kWide, kShort);
            };
        };
        const double switchingVsSteady =
            costliestBlockRatio(blocks(switching, true), blocks(steady, false), kWide, kShort, kShortBlocks, kPeriod);
        ratio("fx_reverb_preset_switch_block_ratio", switchingVsSteady, "<=1.25");
    }
    return 0;
}
