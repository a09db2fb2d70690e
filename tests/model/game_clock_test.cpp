/*
 * Checks the clock states, the text they show and the sport presets. Durations, start time and
 * accumulated seconds are plain fields, whereas running and the displayed seconds go through
 * setters that tell subscribers when something changed. The format methods work from the displayed
 * seconds, so setDisplaySeconds is enough to drive them without starting a clock. Presets and the
 * display style are also read from JSON.
 */
#include "model/GameClockState.h"
#include "model/json/JsonCodec.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace qv;
using namespace qv::json;

TEST(GameClockState, StartsAtFifteenMinutesAndShotClockAtTwentyFour) {
    GameClockState game;
    EXPECT_FALSE(game.running());
    EXPECT_EQ(game.durationSec, 900);
    EXPECT_FALSE(game.startedAt);
    EXPECT_EQ(game.accumulatedSec, 0);
    EXPECT_EQ(game.format(GameClockDisplayStyle::mmSs), "15:00");
    EXPECT_EQ(game.format(GameClockDisplayStyle::hhMmSs), "00:15:00");
    EXPECT_EQ(game.format(GameClockDisplayStyle::tenths), "15:00.0");
    ShotClockState shot;
    EXPECT_EQ(shot.durationSec, 24);
    EXPECT_EQ(shot.formatTenths(), "24");
}

TEST(GameClockState, FormatsCutFractionsAndNeverShowBelowZero) {
    const double inf = std::numeric_limits<double>::infinity();
    // 754.56 is 12 minutes and 34.56 seconds, shown as 12:34 or 12:34.5 because fractions are cut,
    // not rounded. Without an hours part the minutes run past 99, so 6000 gives 100:00. NaN and
    // negative values show zero; positive infinity and 1e30 show dashes.
    const struct {
        double seconds;
        const char *mmSs, *hhMmSs, *tenths;
    } cases[] = {
        {754.56, "12:34", "00:12:34", "12:34.5"},      {3725, "62:05", "01:02:05", "62:05.0"},
        {6000, "100:00", "01:40:00", "100:00.0"},      {59.99, "00:59", "00:00:59", "00:59.9"},
        {360000, "6000:00", "100:00:00", "6000:00.0"}, {-3, "00:00", "00:00:00", "00:00.0"},
        {NAN, "00:00", "00:00:00", "00:00.0"},         {-inf, "00:00", "00:00:00", "00:00.0"},
        {inf, "--:--", "--:--:--", "--:--.-"},         {1e30, "--:--", "--:--:--", "--:--.-"},
    };
    GameClockState clock;
    for (const auto& c : cases) {
        clock.setDisplaySeconds(c.seconds);
        EXPECT_EQ(clock.format(GameClockDisplayStyle::mmSs), c.mmSs) << c.seconds;
        EXPECT_EQ(clock.format(GameClockDisplayStyle::hhMmSs), c.hhMmSs) << c.seconds;
        EXPECT_EQ(clock.format(GameClockDisplayStyle::tenths), c.tenths) << c.seconds;
    }
}

TEST(ShotClockState, ShowsTenthsBelowTenSecondsAndWholeSecondsAbove) {
    // The unrounded value picks the form: 9.96 is below ten, so it is rounded to a tenth and reads
    // 10.0, while 10.0 itself takes the whole-second form and reads 10. That form cuts, so 24.9
    // reads 24.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {9.94, "9.9"},
        {9.96, "10.0"},
        {10.0, "10"},
        {24.9, "24"},
        {123.9, "123"},
        {0.04, "0.0"},
        {-1, "0.0"},
        {NAN, "0.0"},
        {5, "5.0"},
        {10.5, "10"},
        {std::numeric_limits<double>::infinity(), "--"},
    };
    ShotClockState clock;
    for (const auto& c : cases) {
        clock.setDisplaySeconds(c.seconds);
        EXPECT_EQ(clock.formatTenths(), c.text) << c.seconds;
    }
}

TEST(ClockState, OnlyRunningAndDisplayChangesNotify) {
    GameClockState clock;
    int calls = 0;
    const auto s = clock.subscribe([&] { ++calls; });
    clock.durationSec = 600;
    clock.accumulatedSec = 12;
    clock.startedAt = Date::now();
    EXPECT_EQ(calls, 0);
    clock.setRunning(true);
    clock.setRunning(true); // no change
    EXPECT_EQ(calls, 1);
    clock.setDisplaySeconds(899.5);
    clock.setDisplaySeconds(899.5);
    EXPECT_EQ(calls, 2);
    // NaN differs from itself, so a plain comparison with the old value would notify twice; the
    // count must rise by one.
    clock.setDisplaySeconds(NAN);
    clock.setDisplaySeconds(NAN);
    EXPECT_EQ(calls, 3);
    clock.unsubscribe(s);
    clock.setRunning(false);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(clock.running());
}

TEST(ClockState, ObserversMayUnsubscribeWhileBeingTold) {
    ShotClockState clock;
    std::vector<int> told;
    ClockState::Subscription first = 0;
    // The callback removes itself by the id captured by reference, which is assigned once
    // subscribe returns. The second observer must still be told in that same round, so the two
    // changes give 1, 2 and then 2.
    first = clock.subscribe([&] {
        told.push_back(1);
        clock.unsubscribe(first);
    });
    clock.subscribe([&] { told.push_back(2); });
    clock.setDisplaySeconds(23);
    clock.setDisplaySeconds(22);
    EXPECT_EQ(told, (std::vector{1, 2, 2}));
}

TEST(SportProfile, PeriodLabelsAndBuiltInPresets) {
    EXPECT_EQ(allCases<SportProfile>().size(), 5u);
    EXPECT_EQ(periodLabels(SportProfile::soccer), (std::vector<std::string>{"1H", "2H", "ET1", "ET2", "PK"}));
    EXPECT_EQ(periodLabels(SportProfile::hockey).back(), "OT");
    const auto hockey = PeriodPreset::defaults(SportProfile::hockey);
    ASSERT_EQ(hockey.size(), 2u);
    // Durations are in seconds, so 20:00 is 1200 and the 5:00 preset is 300. Order matters, as
    // presets are picked by index here.
    EXPECT_EQ(hockey[0], (PeriodPreset{"p20", "Period 20:00", 1200}));
    EXPECT_EQ(hockey[1].id, "ot5");
    const auto generic = PeriodPreset::defaults(SportProfile::generic);
    ASSERT_EQ(generic.size(), 4u);
    EXPECT_EQ(generic[0].durationSec, 900);
    EXPECT_EQ(PeriodPreset::defaults(SportProfile::basketball)[3], (PeriodPreset{"ot5", "OT 5:00", 300}));
    EXPECT_EQ(PeriodPreset::defaults(SportProfile::soccer)[0].durationSec, 2700);
}

TEST(PeriodPreset, JsonNeedsAllThreeKeys) {
    auto j = encodeJson(PeriodPreset{"q8", "Q 8:00", 480});
    ASSERT_TRUE(j);
    EXPECT_EQ(*j, Json::parse(R"({"id":"q8","label":"Q 8:00","durationSec":480.0})"));
    // A preset without its duration is refused instead of getting a default.
    EXPECT_EQ(decodeText<PeriodPreset>(R"({"id":"q8","label":"Q"})").error, "durationSec: required key is missing");
    EXPECT_EQ(decodeText<GameClockDisplayStyle>(R"("tenths")").value, GameClockDisplayStyle::tenths);
    EXPECT_FALSE(decodeText<GameClockDisplayStyle>(R"("seconds")"));
}
