// Store benchmarks on the dummy device's manual clock (48 kHz, 256-frame blocks):
//  1. GO on a cached step to its first sample on the device, in blocks;
//  2. 48 cached pads fired in one burst from the store: the spread of their first samples, in blocks;
//  3. a 200-step auto-continue chain: the worst start error against the times the steps ask for;
//  4. the main thread's time for one fire of a cached pad, as a fraction of a 256-frame block, and that
//     of a 30 s pad against a 4 s one.
// The manual clock renders the graph and nothing more: first samples hold no device buffer and no
// sound-server latency.
// Prints "figure NAME VALUE UNIT target TARGET".
#include <QAbstractEventDispatcher>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/AudioEngine.h"
#include "platform/audio/AudioGraphEngine.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/stacks/CueStacks.h"
#include "support/StoreRig.h"

using namespace qv;
using namespace qv::test;

namespace {

constexpr int kBlock = StoreRig::kBlock;
constexpr double kRate = StoreRig::kRate;

struct Bench : StoreRig {
    TempFolder media;
    AppStore* s = nullptr;

    Bench() {
        s = &start();
        s->playback().modes().setVolumeNorm(false);
        s->playback().modes().setMasterVolume(1.0f);
        ShowSet show;
        show.name = "Bench";
        SoundGroup board;
        board.letter = "A";
        SoundPage page;
        page.name = "Main";
        page.columns = 8;
        page.rows = 8;
        page.ensureCapacity();
        board.pages.push_back(page);
        show.groups.push_back(board);
        show.stacks = std::vector<Quorvale>{Quorvale{}};
        s->document().setShow(std::move(show));
        s->stacks().setActiveStackId(s->document().show().stacks->front().id);
        settle();
    }
    /// Slot `i` becomes a cached pad playing `seconds` at `level` on the house or the monitor engine.
    SoundButton pad(int i, float level, double seconds, bool monitor = false) {
        const auto path = (media / ("p" + std::to_string(i) + ".wav")).string();
        writeWav(path, std::vector<std::vector<float>>(2, std::vector<float>(std::size_t(seconds * kRate), level)),
                 int(kRate), 32, true);
        s->engine().prefetch({path});
        waitFor([&] { return s->engine().bufferIfCached(path).has_value(); });
        s->document().editShow([&](ShowSet& show) {
            auto& b = show.groups[0].pages[0].buttons[std::size_t(i)];
            b.title = "P" + std::to_string(i);
            b.filePath = path;
            b.duration = seconds;
            b.effects.volume = 1.0f;
            b.effects.outputBus = monitor ? CueOutputBus::monitor : CueOutputBus::broadcast;
        });
        return s->document().show().groups[0].pages[0].buttons[std::size_t(i)];
    }
    long firstAbove(float threshold, std::size_t from = 0) const {
        const auto c = channel(0);
        for (std::size_t i = from; i < c.size(); ++i)
            if (std::fabs(c[i]) > threshold) return long(i);
        return -1;
    }
};

void stackGoToFirstSample() {
    Bench b;
    const auto p = b.pad(0, 0.5f, 0.05);
    StackStep step;
    step.buttonId = p.id;
    step.title = "P0";
    b.s->document().editShow([&](ShowSet& show) { show.stacks->front().steps.assign(50, step); });
    long worst = 0;
    for (int trial = 0; trial < 50; ++trial) {
        b.advance(double(kBlock * (1 + trial % 3) + trial % 7) / kRate); // GOs land at different points
        b.hardware->clearCapture();
        b.s->stacks().stackGo();
        b.advance(4.0 * kBlock / kRate);
        const long first = b.firstAbove(0.25f);
        worst = std::max(worst, first < 0 ? 99 : first / kBlock + 1);
        b.advance(0.1);
    }
    std::printf("stack GO to first sample: within block %ld (worst of 50)\n", worst);
    std::printf("figure stack_go_to_first_sample_blocks_no_device_buffer %ld blocks target <=1\n", worst);
}

void fireBurst() {
    Bench b;
    // The engine keeps twelve voices per engine: of 48 pads, alternating between the house and the monitor
    // engine, the last 24 fired still sound when the device renders; the burst lands in their first samples.
    std::vector<SoundButton> pads;
    for (int i = 0; i < 48; ++i)
        pads.push_back(b.pad(i, 0.01f, 1.0, i % 2 == 1));
    b.advance(0.1);
    b.hardware->clearCapture();
    for (const auto& p : pads)
        b.s->playback().fire(p, true);
    b.advance(8.0 * kBlock / kRate);
    const float full = 0.01f * float(2 * AudioEngine::poolSize);
    const long first = b.firstAbove(0.005f);
    const long all = b.firstAbove(full - 0.005f);
    const long spread = (first < 0 || all < 0) ? 99 : all / kBlock - first / kBlock;
    std::printf("burst of 48 fires: first sample at frame %ld, every kept voice sounding at frame %ld\n", first, all);
    std::printf("figure fire_burst_48_pads_spread_blocks %ld blocks target <=1\n", spread);
}

void twoHundredStepChain() {
    Bench b;
    const auto p = b.pad(0, 0.5f, 0.01);
    constexpr int kSteps = 200;
    constexpr double kGap = 0.05;
    StackStep step;
    step.buttonId = p.id;
    step.title = "P0";
    step.continueMode = StackContinueMode::afterDelay;
    step.postWait = kGap;
    b.s->document().editShow([&](ShowSet& show) { show.stacks->front().steps.assign(kSteps, step); });
    b.hardware->clearCapture();
    b.s->stacks().stackGo();
    b.advance(kSteps * kGap + 0.5);
    const auto c = b.channel(0);
    double worst = 0;
    int found = 0;
    for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i] > 0.25f && (i == 0 || c[i - 1] <= 0.25f)) {
            worst = std::max(worst, std::fabs(double(i) / kRate - found * kGap));
            ++found;
        }
    if (found != kSteps) worst = 99 * kBlock / kRate;
    std::printf("200-step chain: %d starts heard, worst %.0f frames from the asked time\n", found, worst * kRate);
    std::printf("figure stack_200_steps_timing_error_blocks %.3f blocks target <=1\n", worst * kRate / kBlock);
}

/// The main thread's time for one fire of a cached pad of each of `padSeconds`, fired again: the medians, in
/// seconds. The pads share one set-up and take turns run by run, so their medians meet the same state of the
/// machine and compare like with like. A run's first fire makes its pad the one last fired (its waveform
/// becomes the broadcast one) and is not counted: the others are the repeated fires the figures name.
std::vector<double> fireCallCosts(const std::vector<double>& padSeconds) {
    Bench b;
    std::vector<SoundButton> pads;
    for (std::size_t i = 0; i < padSeconds.size(); ++i)
        pads.push_back(b.pad(int(i), 0.5f, padSeconds[i]));
    for (const auto& p : pads)
        b.s->playback().fire(p);
    b.advance(0.1);
    constexpr int kRuns = 100, kFiresPerRun = 5;
    std::vector<std::vector<double>> store(pads.size()), engine(pads.size());
    const auto seconds = [](auto since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    };
    for (int run = 0; run < kRuns * int(pads.size()); ++run) {
        const std::size_t which = std::size_t(run) % pads.size();
        const auto& p = pads[which];
        for (int fire = 0; fire < kFiresPerRun; ++fire) {
            const auto t0 = std::chrono::steady_clock::now();
            b.s->playback().fire(p, true); // a stack's fire: always a new voice, never the second-press stop
            const double storeCall = seconds(t0);
            const auto t1 = std::chrono::steady_clock::now();
            b.s->engine().play(p, true); // the engine's share of it, for comparison
            const double engineCall = seconds(t1);
            if (fire > 0) {
                store[which].push_back(storeCall);
                engine[which].push_back(engineCall);
            }
            b.advance(double(kBlock) / kRate); // the deferred work (log, peaks, waveform) runs here
        }
        b.s->playback().stopAllSounds(false);
    }
    const auto at = [](const std::vector<double>& v, double q) {
        return v[std::size_t(q * double(v.size() - 1))] * 1e6;
    };
    std::vector<double> medians;
    for (std::size_t i = 0; i < pads.size(); ++i) {
        std::sort(store[i].begin(), store[i].end());
        std::sort(engine[i].begin(), engine[i].end());
        // The median: the worst few calls on a shared machine are the scheduler's, not the fire's.
        std::printf("fire of a cached %.1f s pad: median %.1f us, 95th percentile %.1f us, worst %.1f us (engine "
                    "alone: median %.1f us); block %.0f us\n",
                    padSeconds[i], at(store[i], 0.5), at(store[i], 0.95), at(store[i], 1.0), at(engine[i], 0.5),
                    kBlock / kRate * 1e6);
        medians.push_back(at(store[i], 0.5) * 1e-6);
    }
    return medians;
}

void fireCallCosts() {
    const double block = kBlock / kRate;
    const double cue = fireCallCosts({0.5}).front();
    const auto pads = fireCallCosts({4, 30});
    const double short4 = pads[0], long30 = pads[1];
    std::printf("figure store_fire_call_cost_vs_block %.3f fraction_of_block target <=0.2\n", cue / block);
    std::printf("figure store_fire_call_cost_30s_pad_vs_block %.3f fraction_of_block target <=0.2\n", long30 / block);
    // A cached file's fire shares its buffer: half a minute costs what four seconds do.
    std::printf("figure store_fire_30s_vs_4s_pad %.2f ratio target <=1.5\n", long30 / short4);
}

} // namespace

int main() {
    ensureCoreApp();
    stackGoToFirstSample();
    fireBurst();
    twoHundredStepChain();
    fireCallCosts();
    return 0;
}
