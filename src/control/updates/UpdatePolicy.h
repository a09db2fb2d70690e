#pragma once
// The rules for when the program may look for an update without being asked, and which status line a
// finished check ends with. Automatic checks happen only while the program launches and never while show
// audio runs; an update found then never prompts over a running show. Plain values, any thread.
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

/// How often a launch-time check may repeat when the operator has not asked for one at every launch.
enum class UpdateCheckFrequency { daily, weekly };

namespace update_frequency {

/// In order: daily, weekly.
inline constexpr std::array<UpdateCheckFrequency, 2> allCases{UpdateCheckFrequency::daily,
                                                              UpdateCheckFrequency::weekly};
/// "daily" or "weekly": the stored text, also the id.
std::string_view rawValue(UpdateCheckFrequency frequency);
/// "Daily" or "Weekly".
std::string_view title(UpdateCheckFrequency frequency);
std::chrono::seconds interval(UpdateCheckFrequency frequency);
/// Exactly "daily" or "weekly" (letter case counts); nothing for any other text.
std::optional<UpdateCheckFrequency> fromRawValue(std::string_view text);
/// As read from the settings store: nothing when absent or any other text.
std::optional<UpdateCheckFrequency> fromStoredValue(const std::optional<std::string>& stored);

} // namespace update_frequency

/// The operator's update preferences.
struct QuorvalesUpdatePolicy {
    using TimePoint = std::chrono::system_clock::time_point;

    bool checkOnLaunch = false;
    bool periodicChecks = true;
    UpdateCheckFrequency frequency = UpdateCheckFrequency::daily;

    /// At every launch when `checkOnLaunch`; else, with periodic checks, when there was no check yet or
    /// at least the frequency's interval has passed (a last check dated in the future is not due).
    bool shouldCheckAtLaunch(TimePoint now, std::optional<TimePoint> lastCheckDate) const;
    /// Neither rule reads the preferences: only whether show audio is active.
    static bool allowsLaunchCheck(bool showIsActive) { return !showIsActive; }
    static bool allowsAutomaticPrompt(bool showIsActive) { return !showIsActive; }

    friend bool operator==(const QuorvalesUpdatePolicy&, const QuorvalesUpdatePolicy&) = default;
};

struct QuorvalesUpdateCycleStatus {
    /// The status line a finished check ends with. `hadError`: the check ended with an error;
    /// `noNewerUpdate`: that error says no newer version exists; `userInitiated`: the operator asked.
    /// Nothing for a background check that failed otherwise: the line it would replace stays.
    static std::optional<std::string> message(bool hadError, bool noNewerUpdate, bool userInitiated);
};

} // namespace qv
