// Mode pill order and visibility; the built-in layouts' chrome rules.
#include <gtest/gtest.h>

#include "store/rules/ViewLayoutRules.h"

using namespace qv;
using namespace qv::rules;

namespace {

// Turns pills into their display titles, the form the stored order uses, so both can be compared
// directly.
std::vector<std::string> titles(const std::vector<ModePillID>& pills) {
    std::vector<std::string> out;
    for (auto p : pills)
        out.emplace_back(title(p));
    return out;
}

} // namespace

TEST(ViewLayoutRules, VisiblePillsFollowTheStoredOrderThenCaseOrder) {
    ViewChrome c;
    EXPECT_EQ(titles(visibleModePills(c)), defaultModePillOrder());
    // An unknown name and a repeat are put in on purpose. Both are skipped: the list starts Loop,
    // Cue, and then goes on with the first pill in case order that has no place yet, Fade In.
    c.modePillOrder = {"Loop", "Bogus", "Cue", "Loop"};
    c.modePillVisible.erase("Duck");         // no entry: shown
    c.modePillVisible["Multi-Play"] = false; // hidden
    c.modePillVisible.erase("Reset Page");   // no entry: hidden
    const auto shown = titles(visibleModePills(c));
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Loop");
    EXPECT_EQ(shown[1], "Cue");
    EXPECT_EQ(shown[2], "Fade In");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Duck"), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Multi-Play"), 0);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Reset Page"), 0);

    // Showing a pill the stored order lacks appends it there. The order becomes Loop, Bogus, Cue,
    // Loop, Reset Page; without the unknown name and the repeat, Reset Page is third, at index 2.
    setModePillVisible(c, ModePillID::resetPage, true);
    EXPECT_EQ(c.modePillOrder.back(), "Reset Page");
    EXPECT_EQ(titles(visibleModePills(c))[2], "Reset Page"); // in the stored order, before the rest
}

TEST(ViewLayoutRules, MovingAPillRewritesTheOrderKeepingHiddenPillsAfter) {
    ViewChrome c;
    c.modePillOrder = {"Cue", "Multi-Play", "Loop"};
    c.modePillVisible["Multi-Play"] = false;
    // The indices count visible pills only. With Multi-Play hidden, Loop is at 1 and not at 2, its
    // index in the stored order.
    moveModePill(c, 1, 0); // Loop before Cue
    const auto shown = titles(visibleModePills(c));
    EXPECT_EQ(shown[0], "Loop");
    EXPECT_EQ(shown[1], "Cue");
    EXPECT_EQ(c.modePillOrder.back(), "Multi-Play");
    // The rewritten order holds the shown pills followed by the one hidden pill that had a place,
    // hence one more than is shown.
    EXPECT_EQ(c.modePillOrder.size(), shown.size() + 1);

    const ViewChrome before = c;
    // Neither call may change anything: the first moves a pill onto itself, and the second names a
    // target one past the last valid index.
    moveModePill(c, 0, 0);
    moveModePill(c, 0, shown.size());
    EXPECT_EQ(c, before);
}

// The rules take the current chrome and return a changed copy, so the same starting record serves
// the four layouts. Flags outside a layout's rules come through as they were, as the help flag
// does.
TEST(ViewLayoutRules, BuiltInLayoutsSetTheirFlagsAndLeaveTheRest) {
    ViewChrome c;
    c.showTopChrome = false;
    c.showTopHelp = false;
    c.showHeroWaveform = true;
    const ViewChrome game = factoryChrome(OperatorLayout::game, c);
    EXPECT_TRUE(game.showTopChrome);
    EXPECT_FALSE(game.showTopHelp); // not a flag of the rules
    EXPECT_FALSE(game.showHeroClocks);
    EXPECT_TRUE(game.showHeroGameClock);
    EXPECT_TRUE(game.showHeroShotClock);
    EXPECT_FALSE(game.showHeroWaveform);
    const ViewChrome pads = factoryChrome(OperatorLayout::pads, c);
    EXPECT_TRUE(pads.showHeroClocks);
    EXPECT_FALSE(pads.showHeroGameClock);
    EXPECT_FALSE(pads.showHeroWaveform);
    EXPECT_TRUE(factoryChrome(OperatorLayout::cues, c).showHeroWaveform);
    EXPECT_TRUE(factoryChrome(OperatorLayout::playlist, c).showHeroWaveform);

    // Keys must convert back to the layout they came from, since the settings store the key. A
    // title such as "Pads" is not accepted in place of the key.
    for (auto l : kOperatorLayouts)
        EXPECT_EQ(layoutForKey(layoutKey(l)), l);
    EXPECT_FALSE(layoutForKey("Pads"));
    EXPECT_EQ(layoutTitle(OperatorLayout::cues), "Cues");
}
