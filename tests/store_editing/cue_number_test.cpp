// The next cue number for an appended step.
#include <gtest/gtest.h>

#include "store/editing/CueNumberStandIn.h"

using qv::editing::nextCueNumber;

// Cue numbers compare as text, so 2.5 plus 0.5 must come out as "3", without decimals. From "2"
// the step to "3" is taken, which gives "2.1", and "2.2" when that is taken as well.
TEST(CueNumber, NextNumberKeepsThePrefixAndFallsBackToSubNumbersWhenTaken) {
    struct Case {
        std::optional<std::string> after;
        double increment;
        std::set<std::string> taken;
        std::string expected;
    } cases[] = {
        {std::nullopt, 1, {}, "1"},  {"1", 1, {"1"}, "2"},
        {"9", 1, {}, "10"},          {"2.5", 0.5, {}, "3"},
        {"Q7", 1, {}, "Q8"},         {"A", 1, {}, "B"},
        {"2", 1, {"2", "3"}, "2.1"}, {"2", 1, {"2", "3", "2.1"}, "2.2"},
        {"1", -3, {}, "2"}, // a bad increment counts as 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextCueNumber(c.after, c.increment, c.taken), c.expected) << c.expected;
}
