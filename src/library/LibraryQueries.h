#pragma once
// What the library's index answers the browser: its search, sorted flat or grouped by folder (relinking
// by file name is the store's rule, store/media/LibraryRelink.h). Pure functions of the tracks; main
// thread (the localised title order uses the current locale).
#include <string>
#include <vector>

#include "store/core/PlaybackServices.h"

namespace qv::library {

struct FolderGroup {
    std::string folder; // the folder's name, "(root)" for files directly in a root
    std::vector<LibraryTrack> tracks;
};

/// The tracks matching `query` (trimmed, letter case ignored) in title, file name, folder or path below
/// the root; sorted by folder (code-point order), then title (localised, letter case ignored). A blank
/// query matches every track.
std::vector<LibraryTrack> filterTracks(const std::vector<LibraryTrack>& tracks, const std::string& query);

/// `filterTracks` grouped by folder: groups in code-point order of their names, tracks by title in
/// code-point order.
std::vector<FolderGroup> groupByFolder(const std::vector<LibraryTrack>& filtered);

} // namespace qv::library
