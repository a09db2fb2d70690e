/*
 * Holds the decisions behind automatic checks as pure functions: the stored text and length of
 * each frequency, whether a launch check is due, and the closing status line. Nothing here reads a
 * clock or the settings; callers pass both in.
 */
#include "control/updates/UpdatePolicy.h"

namespace qv {

namespace update_frequency {

std::string_view rawValue(UpdateCheckFrequency frequency) {
    return frequency == UpdateCheckFrequency::weekly ? "weekly" : "daily";
}

std::string_view title(UpdateCheckFrequency frequency) {
    return frequency == UpdateCheckFrequency::weekly ? "Weekly" : "Daily";
}

std::chrono::seconds interval(UpdateCheckFrequency frequency) {
    return std::chrono::seconds(frequency == UpdateCheckFrequency::weekly ? 604'800 : 86'400);
}

// Searches by rawValue, so the text written and the text accepted cannot drift apart.
std::optional<UpdateCheckFrequency> fromRawValue(std::string_view text) {
    for (const auto frequency : allCases)
        if (rawValue(frequency) == text) return frequency;
    return std::nullopt;
}

std::optional<UpdateCheckFrequency> fromStoredValue(const std::optional<std::string>& stored) {
    return stored ? fromRawValue(*stored) : std::nullopt;
}

} // namespace update_frequency

bool QuorvalesUpdatePolicy::shouldCheckAtLaunch(TimePoint now, std::optional<TimePoint> lastCheckDate) const {
    if (checkOnLaunch) return true;
    if (!periodicChecks) return false;
    if (!lastCheckDate) return true;
    // Daily needs 86,400 seconds: 23 hours (82,800) is not yet due, exactly 24 is. A future date
    // gives a negative difference.
    const auto elapsed = now - *lastCheckDate;
    return elapsed >= update_frequency::interval(frequency);
}

std::optional<std::string> QuorvalesUpdateCycleStatus::message(bool hadError, bool noNewerUpdate, bool userInitiated) {
    // Order matters: `noNewerUpdate` means something only once `hadError` is known to be true.
    if (!hadError) return "Update check complete";
    if (noNewerUpdate) return "Quorvales is up to date";
    if (userInitiated) return "Update check could not complete";
    return std::nullopt;
}

} // namespace qv
