/*
 * Checks the update rules as plain values, with no manager, store or event loop. Tables of cases
 * go through the decision whether a launch should check, the reading of the stored frequency text,
 * and the choice of the message that ends a check. The time and the last check are passed in, so
 * the limits can be tested to the second.
 */
#include <gtest/gtest.h>

#include "control/updates/UpdatePolicy.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using TimePoint = QuorvalesUpdatePolicy::TimePoint;

const TimePoint kNow = TimePoint(std::chrono::hours(24 * 365 * 56));

struct LaunchCase {
    const char* name;
    QuorvalesUpdatePolicy policy;
    std::optional<std::chrono::seconds> sinceLastCheck; // none: never checked; negative: dated ahead
    bool expected;
};

TEST(UpdatePolicy, LaunchCheckIsDueByPreferenceAndElapsedTime) {
    using F = UpdateCheckFrequency;
    // The interval counts as elapsed at its exact end: 86,400 s is due for daily and 86,399 s is
    // not. The every-launch preference overrides the interval, and with both preferences off even
    // a missing date is not due.
    const LaunchCase cases[] = {
        {"every launch, checked a second ago", {true, false, F::daily}, 1s, true},
        {"every launch, never checked", {true, true, F::weekly}, std::nullopt, true},
        {"no periodic checks, never checked", {false, false, F::daily}, std::nullopt, false},
        {"no periodic checks, checked long ago", {false, false, F::daily}, 3650 * 24h, false},
        {"daily, never checked", {false, true, F::daily}, std::nullopt, true},
        {"daily, exactly a day ago", {false, true, F::daily}, 86'400s, true},
        {"daily, a second short of a day", {false, true, F::daily}, 86'399s, false},
        {"weekly, six days ago", {false, true, F::weekly}, 6 * 24h, false},
        {"weekly, exactly a week ago", {false, true, F::weekly}, 604'800s, true},
        {"weekly, never checked", {false, true, F::weekly}, std::nullopt, true},
        {"daily, last check dated in the future", {false, true, F::daily}, -3 * 86'400s, false},
    };
    for (const auto& c : cases) {
        std::optional<TimePoint> last;
        // A negative age moves the date ahead: -259,200 s gives a last check three days after
        // kNow, an elapsed time below any interval, so no check is due. Without an age, last stays
        // empty.
        if (c.sinceLastCheck) last = kNow - *c.sinceLastCheck;
        EXPECT_EQ(c.policy.shouldCheckAtLaunch(kNow, last), c.expected) << c.name;
    }
}

TEST(UpdatePolicy, StoredFrequencyAcceptsOnlyTheExactRawValues) {
    // Matching is exact in case and spacing: "weekly " with its trailing space is refused like an
    // unknown word, and an absent value gives none rather than a default.
    const std::pair<std::optional<std::string>, std::optional<UpdateCheckFrequency>> cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"Daily", std::nullopt},
        {"WEEKLY", std::nullopt},
        {"weekly ", std::nullopt},
        {"monthly", std::nullopt},
        {"daily", UpdateCheckFrequency::daily},
        {"weekly", UpdateCheckFrequency::weekly},
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(update_frequency::fromStoredValue(stored), expected) << stored.value_or("(absent)");
    // Every case survives its own stored text, in the picker's order.
    ASSERT_EQ(update_frequency::allCases.size(), 2u);
    EXPECT_EQ(update_frequency::allCases[0], UpdateCheckFrequency::daily);
    // A frequency added without a matching text in both directions would fail here.
    for (const auto f : update_frequency::allCases)
        EXPECT_EQ(update_frequency::fromRawValue(update_frequency::rawValue(f)), f);
    EXPECT_EQ(update_frequency::title(UpdateCheckFrequency::weekly), "Weekly");
    EXPECT_EQ(update_frequency::interval(UpdateCheckFrequency::weekly), 7 * 24h);
}

TEST(UpdatePolicy, CycleMessageByErrorKindAndWhoAsked) {
    struct Case {
        bool hadError, noNewerUpdate, userInitiated;
        std::optional<std::string> expected;
    };
    // Without an error the message is the same whoever asked. An error that means no newer update
    // reads as success, and who asked matters only for a real failure, which stays silent in the
    // background.
    const Case cases[] = {
        {false, false, false, "Update check complete"},
        {false, true, true, "Update check complete"},
        {false, true, false, "Update check complete"},
        {true, true, true, "Quorvales is up to date"},
        {true, true, false, "Quorvales is up to date"},
        {true, false, true, "Update check could not complete"},
        {true, false, false, std::nullopt},
    };
    // A failing row prints its flags as digits: 101 is an error, not for want of a newer update,
    // in a check the user asked for.
    for (const auto& c : cases)
        EXPECT_EQ(QuorvalesUpdateCycleStatus::message(c.hadError, c.noNewerUpdate, c.userInitiated), c.expected)
            << c.hadError << c.noNewerUpdate << c.userInitiated;
}

} // namespace
} // namespace qv
