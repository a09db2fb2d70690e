// The cue-number grammar on its own: the number after a given one, a free number, the renumbering
// sequence and how numbers are written.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "store/stacks/CueNumbering.h"

using namespace qv;

namespace {

// Checks CueNumbering's static functions against tables of literal results, with no state shared
// between tests. Three parameterised suites each pair a case struct with a single test body, so a
// new rule is pinned by adding a row rather than a test. Plain tests cover what a row cannot show
// well: the search limit, a sequence that ends early, and values beyond the integer range. The
// tables use this helper where no number comes before.
std::optional<std::string> none() { return std::nullopt; }

struct InferredCase {
    // Absent and empty text are separate inputs, yet both start the numbering at the increment: by
    // 1 each gives "1".
    std::optional<std::string> after;
    double increment;
    std::string expected;
};

class Inferred : public ::testing::TestWithParam<InferredCase> {};

TEST_P(Inferred, FollowsTheNumberInTheText) {
    const auto& c = GetParam();
    EXPECT_EQ(CueNumbering::inferred(c.after, c.increment), c.expected)
        << "after " << c.after.value_or("(none)") << " by " << c.increment;
}

// An increment of exactly 1 advances a letter after the number (12A to 12B), and z carries into
// the number while the letter stays (12Z to 13Z). Other increments add to the number and keep the
// letter, so 12A by 2 is 14A. In a dotted number the last part counts as an integer of its own:
// 1.9 gives 1.10, 1.5 by 10 gives 1.15, and 1.05 gives 1.6 because 05 reads as 5. A minus sign is
// plain text before the number, hence -5 to -6. Text that does not fit the grammar, such as "abc"
// or "5.", starts over.
INSTANTIATE_TEST_SUITE_P(
    Table, Inferred,
    ::testing::Values(InferredCase{none(), 1, "1"}, InferredCase{none(), 0.5, "0.5"}, InferredCase{none(), 10, "10"},
                      InferredCase{"12", 1, "13"}, InferredCase{"12", 0.5, "12.5"}, InferredCase{"12", 10, "22"},
                      InferredCase{"12A", 1, "12B"}, InferredCase{"12A", 0.5, "12.5A"}, InferredCase{"12A", 10, "22A"},
                      InferredCase{"12A", 2, "14A"}, InferredCase{"Q12b", 1, "Q12c"},
                      InferredCase{"Q12b", 0.5, "Q12.5b"}, InferredCase{"Q12b", 10, "Q22b"},
                      InferredCase{"12Z", 1, "13Z"}, InferredCase{"12Z", 0.5, "12.5Z"}, InferredCase{"12y", 1, "12z"},
                      InferredCase{"12z", 1, "13z"}, InferredCase{"1.5", 1, "1.6"}, InferredCase{"1.5", 0.5, "1.5.5"},
                      InferredCase{"1.5", 10, "1.15"}, InferredCase{"1.05", 1, "1.6"},
                      InferredCase{"1.05", 0.5, "1.5.5"}, InferredCase{"1.2.3", 1, "1.2.4"},
                      InferredCase{"1.2.3", 0.5, "1.2.3.5"}, InferredCase{"1.2.3", 10, "1.2.13"},
                      InferredCase{"1.9", 1, "1.10"}, InferredCase{"007", 1, "8"}, InferredCase{"-5", 1, "-6"},
                      InferredCase{"-5", 0.5, "-5.5"}, InferredCase{"-5", 10, "-15"}, InferredCase{"A1B2", 1, "A1C"},
                      InferredCase{"A1B2", 0.5, "A1.5B2"}, InferredCase{"A1B2", 10, "A11B2"},
                      InferredCase{"abc", 1, "1"}, InferredCase{"abc", 0.5, "0.5"}, InferredCase{"abc", 10, "10"},
                      InferredCase{"5.", 1, "1"}, InferredCase{"5.", 10, "10"}, InferredCase{"", 1, "1"},
                      // An increment of 0 counts as 1.
                      InferredCase{"12A", 0, "12B"}, InferredCase{none(), 0, "1"},
                      // Digits of other scripts count as digits but read as 0.
                      InferredCase{"Q\u0661\u0662", 1, "Q1"},
                      // A number too long for 64 bits reads as 0.
                      InferredCase{"99999999999999999999", 1, "1"}, InferredCase{"1.99999999999999999999", 1, "1.1"}));

struct NextCase {
    std::optional<std::string> after;
    std::unordered_set<std::string> taken;
    std::string expected;
};

class Next : public ::testing::TestWithParam<NextCase> {};

// The increment is fixed at 1 here; the separate test with 10 shows how it affects the first
// candidate.
TEST_P(Next, AvoidsTakenNumbers) {
    const auto& c = GetParam();
    EXPECT_EQ(CueNumbering::next(c.after, 1, c.taken), c.expected);
}

// The inferred number wins if it is free; otherwise a sub-number is sought. After 3 with 4 taken
// the result is 3.1. After 3.1 with 3.2 taken it is 3.3, not 3.1.1, since an existing last part is
// replaced instead of nested. With nothing before and 1 taken, the candidate 1 itself becomes the
// stem, giving 1.1.
INSTANTIATE_TEST_SUITE_P(Table, Next,
                         ::testing::Values(NextCase{none(), {}, "1"}, NextCase{none(), {"1"}, "1.1"},
                                           NextCase{"3", {"1", "2", "3"}, "4"}, NextCase{"3", {"3", "4"}, "3.1"},
                                           NextCase{"3.1", {"3.1", "3.2"}, "3.3"}, NextCase{"Q5", {"Q5", "Q6"}, "Q5.1"},
                                           NextCase{"12A", {"12A", "12B"}, "12A.1"},
                                           // A trailing point with nothing after it is dropped too.
                                           NextCase{"7.", {"1"}, "7.1"}));

TEST(CueNumberingNext, GivesUpCheckingAfterTwoHundredSubNumbers) {
    std::unordered_set<std::string> taken{"3", "4"};
    for (int k = 1; k <= 200; ++k)
        taken.insert("3." + std::to_string(k));
    // The expected 3.203 is one more than this size, not one more than the highest taken
    // sub-number 3.200, so the count is pinned before the call. The free 3.201 is passed over.
    ASSERT_EQ(taken.size(), 202u);
    EXPECT_EQ(CueNumbering::next("3", 1, taken), "3.203");
}

TEST(CueNumberingNext, UsesTheIncrementForTheFirstCandidate) {
    EXPECT_EQ(CueNumbering::next("10", 10, {"10"}), "20");
    // Once 20 is taken the increment no longer matters: the search moves to sub-numbers of 10 and
    // does not try 30.
    EXPECT_EQ(CueNumbering::next("10", 10, {"10", "20"}), "10.1");
}

struct SequenceCase {
    std::string start;
    double increment;
    std::string prefix;
    std::string suffix;
    std::vector<std::string> expected;
};

class Sequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(Sequence, RunsFromTheStartByTheIncrement) {
    const auto& c = GetParam();
    // The length of the expected list is also the count asked for, so a sequence that stops early
    // fails the comparison.
    EXPECT_EQ(CueNumbering::sequence(c.start, c.increment, c.prefix, c.suffix, c.expected.size()), c.expected);
}

// Each number is inferred from the one before it, and prefix and suffix are put around the result
// afterwards. That is why 5 with suffix b runs Q5b, Q6b: were the b part of the inferred text, the
// letter would advance to Q5c. By 0.5, 1 gives 1.5, whose last part 5 becomes 5.5, hence 1.5.5. A
// blank start counts as none.
INSTANTIATE_TEST_SUITE_P(Table, Sequence,
                         ::testing::Values(SequenceCase{"1", 1, "", "", {"1", "2", "3", "4"}},
                                           SequenceCase{"", 1, "Q", "", {"Q1", "Q2", "Q3"}},
                                           SequenceCase{"   ", 1, "", "", {"1", "2"}},
                                           SequenceCase{"10", 10, "", "", {"10", "20", "30"}},
                                           SequenceCase{"1.1", 1, "", "", {"1.1", "1.2", "1.3"}},
                                           SequenceCase{"12A", 1, "", "", {"12A", "12B", "12C"}},
                                           SequenceCase{"5", 1, "Q", "b", {"Q5b", "Q6b", "Q7b"}},
                                           SequenceCase{"A", 1, "Q", "", {"QA", "Q1", "Q2"}},
                                           SequenceCase{"1", 0.5, "", "", {"1", "1.5", "1.5.5", "1.5.5.5"}},
                                           // The prefix is not trimmed: its blank is in every number.
                                           SequenceCase{"1", 1, "Q ", "", {"Q 1", "Q 2"}},
                                           SequenceCase{" 3 ", 0, "", "", {"3", "4"}}));

TEST(CueNumberingSequence, AnIncrementThatChangesNothingEndsShort) {
    // In double arithmetic 1 + 1e-20 is still 1, so the second number would repeat the first.
    // Callers may therefore get fewer numbers than they asked for.
    EXPECT_EQ(CueNumbering::sequence("1", 1e-20, "", "", 2), std::vector<std::string>{"1"});
}

TEST(CueNumberingFormat, WritesWholeValuesBareAndOthersShortest) {
    EXPECT_EQ(CueNumbering::format(3), "3");
    EXPECT_EQ(CueNumbering::format(40), "40");
    EXPECT_EQ(CueNumbering::format(-2), "-2");
    // Negative zero must not keep its sign.
    EXPECT_EQ(CueNumbering::format(-0.0), "0");
    EXPECT_EQ(CueNumbering::format(2.5), "2.5");
    EXPECT_EQ(CueNumbering::format(12.25), "12.25");
    EXPECT_EQ(CueNumbering::format(0.1 + 0.2), "0.30000000000000004");
    // Exponent form begins below 0.0001, even though 1e-04 would be shorter here.
    EXPECT_EQ(CueNumbering::format(0.0001), "0.0001");
    EXPECT_EQ(CueNumbering::format(0.00001), "1e-05");
    EXPECT_EQ(CueNumbering::format(-0.000015), "-1.5e-05");
}

TEST(CueNumberingFormat, NeverFailsOutsideTheIntegerRange) {
    EXPECT_FALSE(CueNumbering::format(1e300).empty());
    EXPECT_FALSE(CueNumbering::format(std::numeric_limits<double>::infinity()).empty());
    // The text is the largest signed 64-bit value, so it still parses, and the sum then leaves the
    // integer range. Only a non-empty result is required; the exact wording is left open.
    EXPECT_FALSE(CueNumbering::inferred("9223372036854775807", 1e30).empty());
    EXPECT_FALSE(CueNumbering::inferred("5", std::nan("")).empty());
}

} // namespace
