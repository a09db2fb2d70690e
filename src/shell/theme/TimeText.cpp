#include "shell/theme/TimeText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace qv {

namespace {

/// "m:ss.ss" (or "m:ss.s" with one decimal), the minute carried when the seconds round up to 60
/// (119.996 s reads "2:00.00").
std::string minutesAndSeconds(double seconds, int decimals = 2) {
    // Whole minutes as a double: past 2^63 s an integer conversion has no range.
    double minutes = std::floor(std::trunc(seconds) / 60);
    const int width = decimals + 3;
    char rest[16];
    std::snprintf(rest, sizeof rest, "%0*.*f", width, decimals, std::clamp(seconds - minutes * 60, 0.0, 59.999));
    if (std::string_view(rest).starts_with("60")) {
        minutes += 1;
        std::snprintf(rest, sizeof rest, "%0*.*f", width, decimals, 0.0);
    }
    char buf[400]; // room for the largest double's minutes
    std::snprintf(buf, sizeof buf, "%.0f:%s", minutes, rest);
    return buf;
}

} // namespace

std::string formatTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return "00:00";
    char buf[400];
    if (seconds >= 9.0e18) { // past a 64-bit count of seconds: whole hours from the floating value
        const double whole = std::round(seconds);
        std::snprintf(buf, sizeof buf, "%.0f:%02d:%02d", std::floor(whole / 3600), int(std::fmod(whole / 60, 60)),
                      int(std::fmod(whole, 60)));
        return buf;
    }
    const long long total = std::llround(seconds);
    if (total < 3600)
        std::snprintf(buf, sizeof buf, "%02lld:%02lld", total / 60, total % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", total / 3600, (total / 60) % 60, total % 60);
    return buf;
}

std::string formatTimeMS(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return "0.00"; // -0.0 too
    char buf[400]; // room for the largest double's minutes
    const double whole = std::trunc(seconds);
    if (whole < 60) {
        std::snprintf(buf, sizeof buf, "%.2f", seconds); // 59.996 reads "60.00": still the seconds form
        return buf;
    }
    return minutesAndSeconds(seconds);
}

std::string formatTimeMinutes(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return "0:00.00";
    return minutesAndSeconds(seconds);
}

std::string formatTimeCompact(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return "0.0s";
    if (std::trunc(seconds) < 60) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1fs", seconds); // 59.99 reads "60.0s": still the seconds form
        return buf;
    }
    return minutesAndSeconds(seconds, 1);
}

} // namespace qv
