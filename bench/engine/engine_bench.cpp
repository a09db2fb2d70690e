// Playback engine benchmarks on the dummy device's manual clock (48 kHz, 256-frame blocks):
//  1. fire to first sample for a cached pad: the block the first sample lands in, counted from the fire,
//     and the main-thread cost of the fire call as a fraction of one block's time; the same cost for a
//     file never seen before (short ones decoded, long ones streamed), whose disk work is the cache
//     queue's;
//  2. render cost of 12 voices on each engine with the full chain (EQ, dynamics, time-pitch on half of
//     them, reverb) as a fraction of the real-time budget of the same audio: both engines on one thread,
//     and one engine alone, which is what each engine's own device thread carries in a show.
// Prints "figure NAME VALUE UNIT target TARGET".
#include <chrono>
#include <cstdio>

#include "engine/EngineRig.h"

using namespace qv;
using namespace qv::test;

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 256;

void fireToFirstSample() {
    EngineRig rig;
    unity(*rig.engine);
    TempFolder dir;
    const auto path = fixture(dir, "pad.wav");
    writeWav(path, constant(0.5f, kRate / 2), kRate);
    const auto b = pad(path);
    rig.engine->play(b, false);
    rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }); // decoded once, cached from now on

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
    std::printf("cached fire: first sample %ld frames after the fire (worst of 50), fire call %.1f us\n", worstFrames,
                worstCall * 1e6);
    std::printf("figure engine_fire_to_first_sample %ld frames target <=%d\n", worstFrames, kBlock);
    std::printf("figure engine_fire_first_sample_block %ld blocks target <=1\n", worstBlocks);
    std::printf("figure engine_fire_call_cost %.4f blocks target <1\n", worstCall / blockSeconds);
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

void renderCost(bool timePitch, bool bothEngines) {
    EngineRig rig;
    unity(*rig.engine);
    rig.engine->setMasterVolume(0.2f);
    TempFolder dir;
    const auto path = fixture(dir, "music.wav");
    std::vector<std::vector<float>> planes = sineWave(220, 4 * kRate, kRate, 0.3f);
    for (std::size_t i = 0; i < planes[1].size(); ++i)
        planes[1][i] = 0.3f * float(std::sin(2 * M_PI * 331 * double(i) / kRate));
    writeWav(path, planes, kRate);

    int fired = 0;
    for (bool monitor : {false, true}) {
        if (monitor && !bothEngines) break;
        for (int i = 0; i < AudioEngine::poolSize; ++i) {
            auto b = pad(path, "voice " + std::to_string(i));
            b.loop = true;
            auto& fx = b.effects;
            fx.outputBus = monitor ? CueOutputBus::monitor : CueOutputBus::broadcast;
            fx.eqEnabled = true;
            fx.eq[2].gainDB = 3;
            fx.eq[9].gainDB = -4;
            fx.compOn = true;
            fx.limiterOn = true;
            fx.reverbOn = true;
            fx.reverb = 0.3f;
            if (timePitch && i % 2 == 0) {
                fx.pitchOn = true;
                fx.pitchSemitones = 2;
            }
            rig.engine->play(b, true);
            rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); });
            fired += rig.engine->isButtonPlaying(b.id) ? 1 : 0;
        }
    }
    rig.pumpFrames(kRate / 2); // warm up: stretchers and reverbs filled
    constexpr double kSeconds = 6.0;
    const auto t0 = std::chrono::steady_clock::now();
    rig.hardware->pump(std::int64_t(kSeconds * kRate)); // renders both graphs block by block on this thread
    const double cpu = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%d voices (%s, EQ, dynamics, reverb%s): %.3f s to render %.1f s\n", fired,
                bothEngines ? "12 per engine" : "house engine only",
                timePitch ? ", time-pitch on half" : ", no time-pitch", cpu, kSeconds);
    const char* name = !bothEngines ? "engine_render_12_voices_full_chain_one_engine_thread"
                       : timePitch  ? "engine_render_24_voices_full_chain"
                                    : "engine_render_24_voices_without_time_pitch";
    std::printf("figure %s %.4f fraction_of_realtime target <0.25\n", name, cpu / kSeconds);
}

} // namespace

int main() {
    ensureQtApp();
    fireToFirstSample();
    uncachedFireCallCost();
    renderCost(true, true);
    renderCost(false, true);
    renderCost(true, false);
    return 0;
}
