#pragma once
// Small shared pieces of the show-editing operations.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/ShowSet.h"

namespace qv::rules {

/// "3 pads", "1 pad".
inline std::string counted(std::size_t n, const std::string& word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

/// "“a”, “b”, “c” and 2 more": the first `shown` items quoted, then how many were left out.
inline std::string namedList(const std::vector<std::string>& items, std::size_t shown) {
    std::string text;
    for (std::size_t i = 0; i < items.size() && i < shown; ++i)
        text += (i ? ", “" : "“") + items[i] + "”";
    if (items.size() > shown) text += " and " + std::to_string(items.size() - shown) + " more";
    return text;
}

/// The file name without its extension.
inline std::string stemOf(const std::filesystem::path& file) { return file.stem().string(); }

/// The show's current board index when it is valid.
inline std::optional<std::size_t> currentBoardIndex(const ShowSet& show) {
    const auto i = show.selectedGroupIndex;
    if (i < 0 || i >= std::int64_t(show.groups.size())) return std::nullopt;
    return std::size_t(i);
}

} // namespace qv::rules
