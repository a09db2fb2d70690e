// Cost of the realtime processors on one voice (a stereo 256-frame block at 48 kHz) as a fraction of
// the block's real-time length, best of three runs over ten seconds of audio; and the speed of the
// offline channel strip over a 30-second cue against its playing time.
#include "engine/dsp/ChannelDSP.h"
#include "engine/dsp/MiniDawRealtimeDynamics.h"
#include "engine/dsp/MiniDawRealtimeImaging.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace qv;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kRate = 48000;
constexpr int kBlock = 256;
// 10 * 48000 / 256 is exactly 1875 blocks, so the cast drops nothing. Another rate or block size
// may round down, which is why the budget is worked out again from whole blocks.
constexpr int kBlocks = static_cast<int>(10 * kRate / kBlock);

// Times only the calls to `block`, which works in place on buffers refilled before each call. The
// caller's processor and the noise generator carry their state from one run into the next, so the
// three runs do not see identical input.
double budgetFraction(const std::function<void(float*, float*)>& block) {
    std::vector<float> l(kBlock), r(kBlock);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> dist(-0.9f, 0.9f);
    const double budget = kBlocks * kBlock / kRate;
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        double spent = 0;
        for (int b = 0; b < kBlocks; ++b) {
            // Every 40 blocks (10240 frames, about 213 ms) the level switches, quiet first. Peaks
            // reach 0.9 * 0.003 = 0.0027, about -51 dBFS, in the quiet stretches and about -1 dBFS
            // in the loud ones.
            const float level = (b / 40) % 2 ? 1.0f : 0.003f; // the gate opens and closes
            for (int i = 0; i < kBlock; ++i)
                l[i] = dist(rng) * level, r[i] = dist(rng) * level;
            // The clock starts after the noise is written, so generating it is not charged to the
            // processor.
            const auto t0 = Clock::now();
            block(l.data(), r.data());
            // Makes the output count as used, so the compiler cannot drop the work being timed.
            benchmark::DoNotOptimize(l.data());
            spent += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        // The lowest run is the one least disturbed by other work on the machine. For example,
        // 0.05 s spent on 10 s of audio gives 0.005.
        best = std::min(best, spent / budget);
    }
    return best;
}

} // namespace

int main() {
    {
        MiniDawRealtimeDynamics dyn;
        dyn.setSampleRate(kRate);
        MiniDawDynamics p;
        p.gateOn = p.compOn = p.limiterOn = true;
        p.makeupGainDB = 3;
        p.limiterThreshold = -6;
        dyn.apply(p);
        const double v = budgetFraction([&](float* l, float* r) { dyn.process(l, r, kBlock); });
        std::printf("figure dsp_realtime_dynamics_stereo_block %.5f budget_fraction target <=0.01\n", v);
    }
    {
        MiniDawRealtimeImaging im;
        im.setSampleRate(kRate);
        MiniDawImaging s;
        s.delayMs = 12;
        s.dcRemove = true;
        s.hpfHz = 80;
        s.lpfHz = 12000;
        s.width = 1.4;
        s.gainL = 0.8;
        im.setImaging(s);
        const double v = budgetFraction([&](float* l, float* r) { im.process(l, r, kBlock); });
        std::printf("figure dsp_realtime_imaging_stereo_block %.5f budget_fraction target <=0.002\n", v);
    }
    {
        // Everything the strip can do to a fired cue, over 30 s of audio.
        const auto frames = static_cast<std::size_t>(30 * kRate);
        CueEffects fx = CueEffects::flat();
        fx.channelMode = ChannelMode::monoSum;
        fx.delayMs = 3;
        fx.dcRemove = true;
        fx.hpfHz = 60;
        fx.lpfHz = 15000;
        fx.channelGainDB = 3;
        fx.gateOn = fx.compOn = fx.limiterOn = fx.normalize = true;
        fx.width = 1.2f;
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            // Processing overwrites the samples, so each run builds them afresh, and the fixed
            // seed gives all three the same cue.
            std::vector<float> l(frames), r(frames);
            std::mt19937 rng(2);
            std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
            for (std::size_t i = 0; i < frames; ++i)
                l[i] = dist(rng), r[i] = dist(rng);
            std::array<float*, 2> ch{l.data(), r.data()};
            // The view points into `ch`, which points into `l` and `r`, so all three must outlive
            // the call.
            dsp::PcmView view{ch.data(), 2, static_cast<std::uint32_t>(frames)};
            const auto t0 = Clock::now();
            ChannelDSP::processInPlace(view, fx, kRate);
            benchmark::DoNotOptimize(l.data());
            best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
        }
        // Higher is better here, unlike the two fractions above: a best run of 0.25 s gives 120.
        // The 30.0 must match the length used for `frames`.
        std::printf("figure dsp_channel_strip_speed %.1f x_realtime target >=100\n", 30.0 / best);
    }
    return 0;
}
