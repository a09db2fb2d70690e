// What the engine publishes: the voice list in pool order, fade states, and the per-pad readouts.
#include "EngineRig.h"

namespace qv::test {
namespace {

TEST(EngineVoices, TheListFollowsPoolOrderAndEveryChangeIsPublished) {
    EngineRig rig;
    TempFolder dir;
    const auto path = fixture(dir, "a.wav");
    writeWav(path, constant(0.5f, 2 * 48000), 48000);
    auto monitorPad = pad(path, "Cue");
    monitorPad.subtitle = "Monitor";
    monitorPad.effects.outputBus = CueOutputBus::monitor;
    auto housePad = pad(path, "House");
    housePad.effects.outputBus = CueOutputBus::dsm; // the house engine, even in monitor mode
    applyTransport(*rig.engine, [](EngineTransport& t) { t.monitorMode = true; });
    int published = 0;
    QObject::connect(rig.engine.get(), &AudioEngine::voicesChanged, [&] { ++published; });

    rig.engine->play(monitorPad, true);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(monitorPad.id); }));
    rig.engine->play(housePad, true);
    ASSERT_EQ(rig.engine->voices().size(), 2u);
    EXPECT_FALSE(rig.engine->voices()[0].onMonitor); // house pool first, whatever started later
    EXPECT_TRUE(rig.engine->voices()[1].onMonitor);
    EXPECT_EQ(rig.engine->voices()[1].title, "Cue - Monitor");
    EXPECT_EQ(rig.engine->nowPlaying()->buttonId, monitorPad.id);
    EXPECT_EQ(rig.engine->voices()[1].id, rig.engine->mSlots()[0]->id);

    const int before = published;
    rig.engine->fadeOut(rig.engine->mSlots()[0]->id, 1.0);
    EXPECT_EQ(published, before + 1); // fading shows before the first step
    EXPECT_TRUE(rig.engine->voices()[1].fading);
    rig.advance(0.5);
    EXPECT_NEAR(rig.engine->mSlots()[0]->player->volume(), 0.5f * rig.engine->mSlots()[0]->baseVolume, 1e-5);
    rig.advance(0.55);
    EXPECT_EQ(rig.engine->voices().size(), 1u);
    EXPECT_FALSE(rig.engine->isButtonPlaying(monitorPad.id));
    EXPECT_EQ(rig.engine->total(monitorPad.id), 0.0);
    EXPECT_EQ(rig.engine->playheadProgress(monitorPad.id), 0.0);
}

TEST(EngineVoices, ADelayedStartReadsZeroUntilItSoundsAndAPastEndReadsFull) {
    EngineRig rig;
    TempFolder dir;
    const auto path = fixture(dir, "a.wav");
    writeWav(path, constant(0.5f, 48000), 48000);
    const auto first = pad(path, "First");
    auto second = pad(path, "Second");
    rig.engine->play(first, true);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(first.id); }));
    rig.advance(0.3);
    applyTransport(*rig.engine, [](EngineTransport& t) {
        t.quantizeStack = true;
    }); // 120 BPM, one beat: the next point is about 0.2 s away
    rig.engine->play(second, true);
    ASSERT_TRUE(rig.engine->isButtonPlaying(second.id));
    EXPECT_EQ(rig.engine->elapsed(second.id), 0.0);
    EXPECT_EQ(rig.engine->playheadProgress(second.id), 0.0);
    rig.advance(0.5);
    EXPECT_NEAR(rig.engine->elapsed(second.id), 0.5 - 0.2, 0.02);
    // Past its last frame, before the news of it is back from the render side: the readout stays at the
    // end, never beyond.
    for (int block = 0; block < 100; ++block) {
        rig.hardware->pump(EngineRig::kBlock);
        rig.clock->advance(EngineRig::kBlock / EngineRig::kRate);
    }
    EXPECT_TRUE(rig.engine->isButtonPlaying(first.id));
    EXPECT_GT(rig.engine->elapsed(first.id), 1.0);
    EXPECT_EQ(rig.engine->playheadProgress(first.id), 1.0);
    rig.settle();
    EXPECT_FALSE(rig.engine->isButtonPlaying(first.id));
}

} // namespace
} // namespace qv::test
