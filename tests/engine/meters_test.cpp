// The house meters as the engine feeds them: a pad's tone through the house mix reaches the levels and
// the 15 bands; the monitor engine's voices never do; levels fall away when the show goes quiet.
#include "EngineRig.h"

#include "engine/meters/MasterMeters.h"

#include <algorithm>

namespace qv::test {
namespace {

std::size_t loudestBand(const std::vector<float>& bands) {
    return std::size_t(std::max_element(bands.begin(), bands.end()) - bands.begin());
}

TEST(EngineMeters, AHousePadShowsItsLevelAndItsBandAndTheMonitorNeverReachesTheMeters) {
    EngineRig rig;
    unity(*rig.engine);
    rig.engine->setRtaEnabled(true);
    TempFolder dir;
    const auto path = fixture(dir, "tone.wav");
    writeWav(path, sineWave(1000, 4 * kRate, kRate, 0.5f), kRate);

    auto cue = pad(path, "monitor cue");
    cue.effects.outputBus = CueOutputBus::monitor;
    rig.engine->play(cue, true);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(cue.id); }));
    rig.advance(0.5);
    EXPECT_EQ(rig.engine->levelL(), 0.0f);
    EXPECT_EQ(rig.engine->spectrum(), std::vector<float>(15, 0.0f));
    rig.engine->hardStopPool(true);

    const auto house = pad(path, "house cue");
    rig.engine->play(house, true);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(house.id); }));
    rig.advance(1.5);
    const float shown = MasterMeters::norm(0.5f * float(M_SQRT1_2)); // the level is the RMS
    EXPECT_NEAR(rig.engine->levelL(), shown, 0.05f);
    EXPECT_NEAR(rig.engine->levelR(), shown, 0.05f);
    const auto& bands = rig.engine->spectrum();
    ASSERT_EQ(bands.size(), 15u);
    EXPECT_EQ(MasterMeters::kBandCentres[loudestBand(bands)], 1000.0);
    EXPECT_GT(bands[loudestBand(bands)], 0.1f);
    EXPECT_LT(bands.front(), 0.05f * bands[loudestBand(bands)]);
    EXPECT_LT(bands.back(), 0.05f * bands[loudestBand(bands)]);
    const float held = rig.engine->peakHoldL();
    EXPECT_NEAR(held, MasterMeters::norm(0.5f), 0.03f); // peaks are read every 8th frame: near the crest

    rig.engine->hardStopPool(false);
    rig.advance(3.0);
    EXPECT_EQ(rig.engine->levelL(), 0.0f);
    EXPECT_LT(rig.engine->peakHoldL(), held); // the hold falls slowly, but it falls
}

// The house stops rendering while a pad sounds (its device went, as all do with the sound server): the
// meters do not stand at the last block's level, they fall to nothing.
TEST(EngineMeters, TheMetersFallWhenTheHouseStopsRendering) {
    EngineRig rig;
    unity(*rig.engine);
    TempFolder dir;
    const auto path = fixture(dir, "tone.wav");
    writeWav(path, sineWave(1000, 4 * kRate, kRate, 0.5f), kRate);
    auto cue = pad(path);
    cue.loop = true;
    rig.engine->play(cue, true);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(cue.id); }));
    rig.advance(0.5);
    ASSERT_GT(rig.engine->levelL(), 0.8f);
    ASSERT_GT(rig.engine->peakHoldR(), 0.8f);

    ASSERT_EQ(rig.hardware->removeDevice(rig.device), audiohw::kOk);
    ASSERT_FALSE(rig.engine->broadcast().isRunning());
    rig.advance(0.4); // between tap buffers the last levels stand
    EXPECT_GT(rig.engine->levelL(), 0.8f);
    rig.advance(2.0);
    EXPECT_EQ(rig.engine->levelL(), 0.0f);
    EXPECT_EQ(rig.engine->levelR(), 0.0f);
    EXPECT_LT(rig.engine->peakHoldL(), 0.8f); // the hold falls slowly, but it falls
}

} // namespace
} // namespace qv::test
