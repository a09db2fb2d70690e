#include "shell/theme/TimeText.h"

#include <cmath>
#include <cstdio>

namespace qv {

std::string formatTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return "00:00";
    const long long total = std::llround(seconds);
    char buf[32];
    if (total < 3600)
        std::snprintf(buf, sizeof buf, "%02lld:%02lld", total / 60, total % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", total / 3600, (total / 60) % 60, total % 60);
    return buf;
}

std::string formatTimeMS(double seconds) {
    if (!std::isfinite(seconds)) return "0.00";
    char buf[48];
    const double whole = std::trunc(seconds);
    if (std::abs(whole) < 60) {
        std::snprintf(buf, sizeof buf, "%.2f", seconds);
    } else {
        const long long minutes = (long long)(whole / 60);
        std::snprintf(buf, sizeof buf, "%lld:%05.2f", minutes, seconds - double(minutes) * 60);
    }
    return buf;
}

} // namespace qv
