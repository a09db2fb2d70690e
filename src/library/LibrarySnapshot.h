#pragma once
// "media-library.json": the library's roots, tracks and last scan between runs. Written pretty-printed
// with sorted keys, upper-case ids and whole-second UTC dates; read whole or not at all (a missing key,
// a wrong type or a malformed id, date or Base64 text anywhere refuses the file). Pure; any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Date.h"
#include "store/core/PlaybackServices.h"

namespace qv::library {

struct MediaLibrarySnapshot {
    std::vector<LibraryRoot> roots;
    std::vector<LibraryTrack> tracks;
    std::optional<Date> lastScan;

    friend bool operator==(const MediaLibrarySnapshot&, const MediaLibrarySnapshot&) = default;
};

inline constexpr const char* kSnapshotFileName = "media-library.json";

/// The file's text. Never fails: text that is not valid UTF-8 is written with replacement characters.
std::string encodeSnapshot(const MediaLibrarySnapshot& snapshot);
/// The same, from the parts: the service's tracks reach the writer shared, not copied.
std::string encodeSnapshot(const std::vector<LibraryRoot>& roots, const std::vector<LibraryTrack>& tracks,
                           const std::optional<Date>& lastScan);
/// The snapshot in `text`; nothing, with `error` saying why, when any part of it does not read.
std::optional<MediaLibrarySnapshot> decodeSnapshot(std::string_view text, std::string* error = nullptr);

} // namespace qv::library
