// Arming a player for a cue against the fake: the mark-out stops on the picture that covers it, a loop
// goes back to the mark-in and ignores the pictures still in flight, the 0.05 s rule, a negative or
// unreadable mark-in, and the position read through a stretch without pictures.
#include <gtest/gtest.h>

#include "FakeMediaPlayer.h"
#include "stage/video/VideoCueArm.h"
#include "support/GuiApp.h"

namespace qv {
namespace {

struct CueArmTest : ::testing::Test {
    CueArmTest() { test::guiApp(); }
    test::FakeMediaPlayer player;
    int ends = 0;
    std::unique_ptr<VideoMarkOut> arm(bool loop, double markIn, std::optional<double> markOut) {
        auto armed = VideoCueArm::arm(player, loop, markIn, markOut, [this] { ++ends; });
        player.play();
        return armed;
    }
};

TEST_F(CueArmTest, OnlyAMarkOutMoreThanAFrameOfTimeAfterTheMarkInIsArmed) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double markIn;
        std::optional<double> markOut;
        bool armed;
        double start;
    } rows[] = {
        {0, std::nullopt, false, 0}, {0, 0.05, false, 0},  {0, 0.06, true, 0},     {2, 1, false, 2},
        {-1, -0.96, false, 0},       {-1, -0.9, true, 0},  {nan, 3, false, 0},     {1, nan, false, 1},
        {1, std::numeric_limits<double>::infinity(), false, 1},
    };
    for (const auto& r : rows) {
        player.seeks.clear();
        const auto armed = VideoCueArm::arm(player, false, r.markIn, r.markOut, [] {});
        EXPECT_EQ(bool(armed), r.armed) << r.markIn << " → " << r.markOut.value_or(-99);
        ASSERT_EQ(player.seeks.size(), 1u);
        EXPECT_EQ(player.seeks.front(), r.start) << "the start is the mark-in, never below 0";
    }
}

TEST_F(CueArmTest, TheMarkOutPausesOnThePictureThatCoversIt) {
    // Pictures of 40 ms: the one from 0.96 to 1.00 ends on the mark-out, the next starts on it; one
    // from 0.98 to 1.02 covers it.
    struct Row {
        double markOut;
        double firstPast; // the start of the picture the player stops on
    } rows[] = {{1.0, 1.0}, {1.01, 0.98}, {0.5, 0.48}};
    for (const auto& r : rows) {
        ends = 0;
        const auto armed = arm(false, 0, r.markOut);
        const double offset = r.markOut == 1.01 ? 0.02 : 0;
        player.run(offset, 3);
        EXPECT_FALSE(player.isPlaying) << r.markOut;
        EXPECT_EQ(ends, 1) << r.markOut;
        EXPECT_NEAR(player.at, r.firstPast, 1e-9) << "stopped within one picture of the mark-out";
        player.show(player.at + 0.04, player.at + 0.08);
        EXPECT_EQ(ends, 1) << "a late picture ends nothing again";
    }
}

TEST_F(CueArmTest, ALoopGoesBackToTheMarkInAndIgnoresPicturesAlreadyInFlight) {
    const auto armed = arm(true, 0.5, 1.5);
    player.seeks.clear();
    player.show(1.48, 1.52);
    ASSERT_EQ(player.seeks, std::vector<double>{0.5});
    EXPECT_TRUE(player.isPlaying);
    // Pictures decoded before the jump still arrive.
    player.show(1.52, 1.56);
    player.show(1.56, 1.60);
    EXPECT_EQ(player.seeks.size(), 1u) << "one jump per pass";
    player.show(0.5, 0.54);
    player.show(1.50, 1.54);
    EXPECT_EQ(player.seeks.size(), 2u) << "the second pass loops again";
    EXPECT_EQ(ends, 0) << "a loop never ends";
}

TEST_F(CueArmTest, WithoutPicturesThePositionIsRead) {
    const auto armed = arm(false, 0, 2);
    player.at = 1.9;
    armed->poll();
    armed->poll();
    EXPECT_EQ(ends, 0);
    player.at = 2.0;
    armed->poll();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.isPlaying);

    // While pictures come, they are the clock: a stale position past the mark-out counts for nothing.
    ends = 0;
    const auto again = arm(false, 0, 2);
    player.show(1.0, 1.04);
    player.at = 5;
    again->poll();
    EXPECT_EQ(ends, 0);
}

TEST_F(CueArmTest, DroppingTheArmRemovesTheWatch) {
    auto armed = arm(false, 0, 1);
    armed.reset();
    player.run(0, 2);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(player.isPlaying);
}

} // namespace
} // namespace qv
