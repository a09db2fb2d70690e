// What the engine publishes: the voice list in pool order, fade states, and the per-pad readouts.
#include "EngineRig.h"

#include <algorithm>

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

// A fire is published once, when it has started its voice, with whatever it stopped or stole for it
// gone: a voice that takes the slot of one it stopped is told from it by its number.
struct OnePublicationCase {
    const char* name;
    bool multiPlay;
    int sounding; // voices before the fire (twelve fill the house pool)
};

class EngineFirePublication : public ::testing::TestWithParam<OnePublicationCase> {};

TEST_P(EngineFirePublication, AFireIsPublishedOnceWithTheVoicesAsTheyAreAfterIt) {
    EngineRig rig;
    TempFolder dir;
    const auto path = fixture(dir, "a.wav");
    writeWav(path, constant(0.5f, 2 * 48000), 48000);
    const auto layered = pad(path, "Layer");
    rig.engine->play(layered, true);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(layered.id); }));
    for (int i = 1; i < GetParam().sounding; ++i)
        rig.engine->play(layered, true);
    ASSERT_EQ(rig.busyCount(), GetParam().sounding);
    const auto before = rig.engine->voices();

    std::vector<std::vector<AudioEngine::VoiceInfo>> seen;
    QObject::connect(rig.engine.get(), &AudioEngine::voicesChanged, [&] { seen.push_back(rig.engine->voices()); });
    const auto fired = pad(path, "Fired");
    rig.engine->play(fired, GetParam().multiPlay);
    ASSERT_EQ(seen.size(), 1u);
    const auto& after = seen.front();
    EXPECT_EQ(after, rig.engine->voices());
    // What a list made from the slots now holds, house pool first.
    std::vector<std::pair<Uuid, std::uint64_t>> inSlots;
    for (const auto& slot : rig.engine->bSlots())
        if (slot->busy) inSlots.emplace_back(slot->id, slot->voice);
    std::vector<std::pair<Uuid, std::uint64_t>> listed;
    for (const auto& v : after)
        listed.emplace_back(v.id, v.voice);
    EXPECT_EQ(listed, inSlots);
    const auto last = std::find_if(after.begin(), after.end(), [&](const auto& v) { return v.buttonId == fired.id; });
    ASSERT_NE(last, after.end());
    EXPECT_EQ(last->title, "Fired");
    // The slot it took, if a voice held it, holds another voice now.
    for (const auto& old : before)
        if (old.id == last->id) {
            EXPECT_NE(old.voice, last->voice);
        }
    const std::size_t expected = GetParam().multiPlay ? std::size_t(std::min(GetParam().sounding + 1, 12)) : 1;
    EXPECT_EQ(after.size(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineFirePublication,
                         ::testing::Values(OnePublicationCase{"IntoAFreeSlot", true, 1},
                                           OnePublicationCase{"StealingTheFirstSlot", true, 12},
                                           OnePublicationCase{"SinglePlayStoppingThree", false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qv::test
