#pragma once
// Small shared pieces of the show-editing operations.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "model/ShowSet.h"

namespace qv::editing {

/// "3 pads", "1 pad".
inline std::string counted(std::size_t n, const std::string& word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

/// The file name without its extension.
inline std::string stemOf(const std::filesystem::path& file) { return file.stem().string(); }

/// The show's current board index when it is valid.
inline std::optional<std::size_t> currentBoardIndex(const ShowSet& show) {
    const auto i = show.selectedGroupIndex;
    if (i < 0 || i >= std::int64_t(show.groups.size())) return std::nullopt;
    return std::size_t(i);
}

} // namespace qv::editing
