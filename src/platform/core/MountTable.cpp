/*
 * Finds the mount point that holds a path by comparing text against a cached list. shareOf rereads
 * the list when it is empty or older than kTableLifetime, then takes the first match, so keeping
 * it longest first lets the innermost mount win. One mutex guards the list, the extra folders and
 * the time of reading.
 */
#include "platform/core/MountTable.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>

namespace qv {

namespace {

constexpr auto kTableLifetime = std::chrono::seconds(5);

std::string unescaped(const std::string& raw) {
    std::string point;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 3 < raw.size()) {
            // Three octal digits give one byte: \040 is 32, a blank.
            point += char(std::stoi(raw.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            point += raw[i];
        }
    }
    return point;
}

} // namespace

std::vector<std::string> mountPoints() {
    std::vector<std::string> out;
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        // id parent major:minor root mount-point …
        std::istringstream fields(line);
        std::string raw;
        // Ends with the fifth field in raw; a line with fewer fails the stream and is skipped.
        for (int field = 0; field < 5 && fields >> raw; ++field) {
        }
        if (!fields) continue;
        if (std::string point = unescaped(raw); !point.empty()) out.push_back(std::move(point));
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return out;
}

std::string shareIn(const std::string& path, const std::vector<std::string>& mounts) {
    // A slash must follow the prefix, so /mnt/a holds /mnt/a/x but not /mnt/ab.
    for (const auto& m : mounts)
        if (m == "/" || path == m ||
            (path.size() > m.size() && path.compare(0, m.size(), m) == 0 && path[m.size()] == '/'))
            return m;
    return "/";
}

namespace {

struct Table {
    std::mutex mutex;
    std::vector<std::string> mounts; // the kernel's and the extra ones, longest first
    std::vector<std::string> extra;
    std::chrono::steady_clock::time_point readAt;
};

// Never destroyed: a share's thread let go at quitting may still ask.
Table& table() {
    static Table* const t = new Table;
    return *t;
}

void reread(Table& t) {
    t.mounts = mountPoints();
    t.mounts.insert(t.mounts.end(), t.extra.begin(), t.extra.end());
    // The extra folders went in at the end, so the order shareIn relies on is restored.
    std::stable_sort(t.mounts.begin(), t.mounts.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    t.readAt = std::chrono::steady_clock::now();
}

} // namespace

std::string shareOf(const std::string& path) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (t.mounts.empty() || std::chrono::steady_clock::now() - t.readAt > kTableLifetime) reread(t);
    return shareIn(path, t.mounts);
}

void setExtraMountPoints(std::vector<std::string> folders) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.extra = std::move(folders);
    // Read again at once, so the next shareOf knows the new folders before the lifetime runs out.
    reread(t);
}

} // namespace qv
