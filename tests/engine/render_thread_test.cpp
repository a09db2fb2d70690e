// The render path of a whole show: both engines rendering every kind of voice (decoded and streamed,
// the full effect chain, fades, ducking, stops, the meter tap with the analyser on) must never allocate,
// free or lock a mutex, in our code or in a library's.
// Only the device's render calls are counted; the main-thread work between blocks is not.
#include "EngineRig.h"

#include "support/AllocationCounter.h"

namespace qv::test {
namespace {

TEST(EngineRenderThread, AShowsWorthOfVoicesRendersWithoutAllocating) {
    EngineRig rig;
    unity(*rig.engine);
    rig.engine->setRtaEnabled(true);
    TempFolder dir;
    const auto music = fixture(dir, "music.wav");
    writeWav(music, sineWave(220, 3 * kRate, kRate, 0.3f), kRate);
    // Longer than the streaming threshold: played from the file as it renders.
    const auto longFile = fixture(dir, "long.wav");
    writeWav(longFile, sineWave(330, std::size_t((AudioEngine::kStreamThresholdSeconds + 2) * kRate), kRate, 0.2f, 1),
             kRate, 16, false);

    std::vector<SoundButton> pads;
    for (int i = 0; i < 10; ++i) {
        auto b = pad(music, "voice " + std::to_string(i));
        b.loop = true;
        auto& fx = b.effects;
        fx.outputBus = i % 3 == 2 ? CueOutputBus::monitor : CueOutputBus::broadcast;
        fx.eqEnabled = true;
        fx.eq[4].gainDB = 6;
        fx.compOn = i % 2 == 0;
        fx.gateOn = i % 4 == 1;
        fx.limiterOn = true;
        fx.reverbOn = i % 2 == 1;
        fx.reverb = 0.4f;
        fx.reverbType = ReverbType(i % 3);
        fx.pitchOn = i % 3 == 0;
        fx.pitchSemitones = -3;
        fx.varispeedOn = fx.tempoOn = i == 4;
        fx.tempo = 1.3f;
        fx.width = i == 5 ? 1.6f : 1.0f;
        fx.hpfHz = i == 5 ? 120 : 0;
        fx.duckOn = i == 6;
        fx.pan = i == 7 ? -0.5f : 0;
        pads.push_back(b);
    }
    auto streamed = pad(longFile, "streamed");
    pads.push_back(streamed);
    for (const auto& b : pads) {
        rig.engine->play(b, true, 0.2);
        ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); })) << b.title;
    }

    // Renders `seconds` of audio, counting the heap calls and mutex locks of the device's render calls.
    // The manual clock's pump takes its own lock once per call, the device's side of the callback (as a
    // sound server holds its main loop lock around the write callback): every lock beyond that is ours.
    auto expectQuietRender = [&](double seconds, const char* what) {
        std::size_t heap = 0, locks = 0, pumps = 0;
        rig.pumpFrames(std::int64_t(seconds * kRate), [&](std::int64_t n) {
            CountAllocations count;
            rig.hardware->pump(n);
            heap += count.count();
            locks += count.locks();
            ++pumps;
        });
        EXPECT_EQ(heap, 0u) << what;
        EXPECT_EQ(locks, pumps) << what;
    };
    // The device's capture grows as it renders; a first pass sizes it so the counted passes reuse it.
    rig.advance(2.0);
    rig.hardware->clearCapture();

    expectQuietRender(0.5, "steady playback");
    applyTransport(*rig.engine, [](EngineTransport& t) {
        t.ducking = true;
        t.masterVolume = 0.5f;
    });
    auto live = pads[1];
    live.effects.eq[4].gainDB = -6;
    live.effects.reverb = 0.8f;
    live.effects.reverbType = ReverbType::room; // a preset switch
    rig.engine->updateEffects(live.id, live.effects);
    auto pitched = pads[0]; // its time-pitch stage is wired: a tempo and pitch change
    pitched.effects.tempoOn = true;
    pitched.effects.tempo = 1.2f;
    pitched.effects.pitchSemitones = 7;
    rig.engine->updateEffects(pitched.id, pitched.effects);
    expectQuietRender(0.4, "ducking, master and live effect changes");
    for (int i = 0; i < 4; ++i)
        rig.engine->fadeOut(rig.engine->bSlots()[std::size_t(i)]->id, 0.2);
    rig.engine->hardStop(*rig.engine->mSlots()[0], true);
    expectQuietRender(0.4, "fades out, a hard stop and the voices ending");
    rig.engine->hardStopPool(false);
    rig.engine->hardStopPool(true);
    expectQuietRender(0.2, "everything stopped");
    EXPECT_EQ(rig.busyCount() + rig.busyCount(true), 0);
}

} // namespace
} // namespace qv::test
