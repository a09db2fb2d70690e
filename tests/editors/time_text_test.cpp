// The editors' time text with hundredths: the seconds form below a minute, then minutes with the rounded
// seconds, the minute carried when the seconds round up to 60.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "shell/theme/TimeText.h"

namespace qv {
namespace {

TEST(FormatTimeMS, SecondsMinutesAndTheCarry) {
    const std::pair<double, const char*> cases[] = {
        {0, "0.00"},          {-1, "0.00"},        {-0.001, "0.00"},     {-0.0, "0.00"},     {INFINITY, "0.00"},
        {NAN, "0.00"},        {12.345, "12.35"},   {59.994, "59.99"},    {59.996, "60.00"},  // still below a minute
        {60, "1:00.00"},      {75.5, "1:15.50"},   {119.994, "1:59.99"}, {119.996, "2:00.00"},
        {120, "2:00.00"},     {600.5, "10:00.50"}, {3599.999, "60:00.00"}, {3600, "60:00.00"},
        {3659.996, "61:00.00"},
    };
    for (auto [seconds, text] : cases)
        EXPECT_EQ(formatTimeMS(seconds), text) << seconds;
}

TEST(FormatTimeMinutes, AlwaysMinutesWithTheCarry) {
    const std::pair<double, const char*> cases[] = {
        {0, "0:00.00"},     {-3, "0:00.00"},     {NAN, "0:00.00"},      {INFINITY, "0:00.00"}, {5, "0:05.00"},
        {59.996, "1:00.00"}, {75.5, "1:15.50"}, {119.996, "2:00.00"}, {3600, "60:00.00"},
    };
    for (auto [seconds, text] : cases)
        EXPECT_EQ(formatTimeMinutes(seconds), text) << seconds;
}

TEST(FormatTimeMS, TimesBeyondAWholeNumberOfSecondsStillReadAsMinutes) {
    for (double seconds : {1e19, 1e300, 1.7976931348623157e308}) {
        const std::string text = formatTimeMS(seconds);
        EXPECT_EQ(formatTimeMinutes(seconds), text);
        EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d+:\d\d\.\d\d)"))) << seconds << " reads " << text;
    }
}

} // namespace
} // namespace qv
