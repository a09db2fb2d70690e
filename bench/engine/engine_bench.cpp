// Playback engine benchmarks on the dummy device's manual clock (48 kHz, 256-frame blocks):
//  1. fire to first sample for a cached pad, plain and with a rate and pitch (rendered ahead, as a show's
//     prefetch leaves it): the block the first sample lands in, counted from the fire, and the main-thread
//     cost of the fire call as a fraction of one block's time. The manual clock renders the graph and
//     nothing more: these frames hold no device buffer and no sound-server latency (the figures say
//     "no_device_buffer"; the sound-server bench measures what a real device adds);
//  2. the same call cost for a file never seen before (short ones decoded, long ones streamed), whose disk
//     work is the cache queue's;
//  3. a cached fire called through the engine's firing face (a virtual call, as the store makes it)
//     against the same fire called on the engine itself, alternated fire by fire, in three runs.
// What rendering costs the device threads is engine_render_bench's.
// Prints "figure NAME VALUE UNIT target TARGET".
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/EngineFiring.h"
#include "engine/EngineRig.h"
#include "support/BenchTiming.h"

using namespace qv;
using namespace qv::test;

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 256;

void fireToFirstSample(bool shifted) {
    EngineRig rig;
    unity(*rig.engine);
    TempFolder dir;
    const auto path = fixture(dir, "pad.wav");
    writeWav(path, constant(0.5f, kRate / 2), kRate);
    auto b = pad(path);
    if (shifted) {
        b.effects.tempoOn = b.effects.pitchOn = true;
        b.effects.tempo = 0.8f;
        b.effects.pitchSemitones = 3;
    }
    rig.engine->prefetchPads({&b}); // decoded, and rendered ahead at its rate and pitch
    rig.waitFor([&] { return rig.engine->decodedAudioCache().pendingWork() == 0; });

    long worstBlocks = 0;
    long worstFrames = 0;
    double worstCall = 0;
    for (int trial = 0; trial < 50; ++trial) {
        rig.pumpFrames(kBlock * (1 + trial % 3) + trial % 7); // fires land at different points
        rig.hardware->clearCapture();
        const auto t0 = std::chrono::steady_clock::now();
        rig.engine->play(b, false); // single play: stops the previous voice and starts from the cache
        const double call = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        rig.pumpFrames(4 * kBlock);
        const long first = firstAbove(rig.channel(0));
        worstFrames = std::max(worstFrames, first);
        worstBlocks = std::max(worstBlocks, first < 0 ? 99 : first / kBlock + 1);
        worstCall = std::max(worstCall, call);
    }
    const double blockSeconds = double(kBlock) / kRate;
    const char* kind = shifted ? "time_pitch_" : "";
    std::printf("cached %sfire: first sample %ld frames after the fire (worst of 50), fire call %.1f us\n",
                shifted ? "rate-and-pitch " : "", worstFrames, worstCall * 1e6);
    std::printf("figure engine_fire_%sto_first_sample_no_device_buffer %ld frames target <=%d\n", kind, worstFrames,
                kBlock);
    std::printf("figure engine_fire_%sfirst_sample_block_no_device_buffer %ld blocks target <=1\n", kind,
                worstBlocks);
    std::printf("figure engine_fire_%scall_cost %.4f blocks target <1\n", kind, worstCall / blockSeconds);
}

void uncachedFireCallCost() {
    EngineRig rig;
    unity(*rig.engine);
    TempFolder dir;
    constexpr int kTrials = 40;
    std::vector<SoundButton> pads;
    for (int trial = 0; trial < kTrials; ++trial) {
        const bool streamed = trial % 2 == 1;
        const auto path = fixture(dir, "pad" + std::to_string(trial) + ".wav");
        if (streamed) // longer than the streaming threshold
            writeWav(path, {std::vector<float>(std::size_t((AudioEngine::kStreamThresholdSeconds + 1) * 8000), 0.5f)},
                     8000, 16, false);
        else
            writeWav(path, constant(0.5f, kRate / 2), kRate);
        pads.push_back(pad(path));
    }
    double worstCall = 0;
    double worstReady = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        const auto& b = pads[std::size_t(trial)];
        rig.pumpFrames(kBlock * (1 + trial % 3) + trial % 7);
        const auto t0 = std::chrono::steady_clock::now();
        rig.engine->play(b, false); // never seen: readied on the cache queue
        const double call = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); });
        worstReady = std::max(worstReady, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        worstCall = std::max(worstCall, call);
        rig.pumpFrames(2 * kBlock);
    }
    const double blockSeconds = double(kBlock) / kRate;
    std::printf("uncached fire (%d files never seen, half of them streamed): fire call %.1f us, voice ready %.1f ms "
                "after the fire (worst)\n",
                kTrials, worstCall * 1e6, worstReady * 1e3);
    std::printf("figure engine_fire_call_cost_uncached %.4f blocks target <1\n", worstCall / blockSeconds);
}

/// Median seconds of a cached single-play fire, through the firing face and on the engine itself, the two
/// taking turns (which goes first alternating) with the same frames rendered before each.
void faceFireCost() {
    EngineRig rig;
    unity(*rig.engine);
    TempFolder dir;
    const auto path = fixture(dir, "pad.wav");
    writeWav(path, constant(0.5f, kRate / 2), kRate);
    const auto b = pad(path);
    rig.engine->prefetchPads({&b});
    rig.waitFor([&] { return rig.engine->decodedAudioCache().pendingWork() == 0; });
    AudioEngine& engine = *rig.engine;
    EngineFiring& face = EngineFiring::of(engine); // defined in the engine's library: the call stays virtual
    const auto timed = [&](bool throughFace) {
        rig.pumpFrames(2 * kBlock);
        const auto t0 = std::chrono::steady_clock::now();
        if (throughFace)
            face.play(b, false);
        else
            engine.play(b, false);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    constexpr int kFires = 1500;
    std::vector<double> ratios;
    for (int run = 1; run <= 3; ++run) {
        std::vector<double> direct;
        std::vector<double> viaFace;
        for (int i = 0; i < 20; ++i)
            timed(i % 2 == 0); // warm both paths
        for (int i = 0; i < kFires; ++i) {
            const bool faceFirst = i % 2 == 0;
            (faceFirst ? viaFace : direct).push_back(timed(faceFirst));
            (faceFirst ? direct : viaFace).push_back(timed(!faceFirst));
        }
        const double d = bench::median(direct);
        const double f = bench::median(viaFace);
        ratios.push_back(f / d);
        std::printf("cached fire, run %d of 3 (%d each, alternated): direct %.2f us, through the face %.2f us, "
                    "difference %+.2f %% of a fire\n",
                    run, kFires, d * 1e6, f * 1e6, (f / d - 1) * 100);
    }
    std::printf("figure engine_fire_face_to_direct %.4f ratio target <=1.01\n", bench::median(ratios));
}

} // namespace

int main() {
    ensureQtApp();
    fireToFirstSample(false);
    fireToFirstSample(true);
    uncachedFireCallCost();
    faceFireCost();
    return 0;
}
