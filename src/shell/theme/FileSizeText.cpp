#include "shell/theme/FileSizeText.h"

#include <cstdio>

namespace qv {

std::string formatFileSize(std::int64_t bytes) {
    if (bytes < 1) return "\u2014";
    if (bytes == 1) return "1 byte";
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    char buf[64];
    const double b = double(bytes);
    // Kilobytes whole, megabytes to one place, larger units to two, as the file manager shows them.
    if (b < 999.5e3) {
        std::snprintf(buf, sizeof buf, "%.0f KB", b / 1e3);
    } else if (b < 999.95e6) {
        std::snprintf(buf, sizeof buf, "%.1f MB", b / 1e6);
    } else if (b < 999.995e9) {
        std::snprintf(buf, sizeof buf, "%.2f GB", b / 1e9);
    } else {
        std::snprintf(buf, sizeof buf, "%.2f TB", b / 1e12);
    }
    return buf;
}

} // namespace qv
