#pragma once
// Finding the audio files of a folder tree, and probing what the pads need of each file, off the main
// thread. Pure file-system work; every function here may run on any thread.
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv::media {

/// The order the desktop's file browser uses for names: letter case ignored, runs of digits compared
/// by value ("Track 2" before "Track 10"); ties fall back to the plain text so the order is total.
bool naturalLess(const std::string& a, const std::string& b);

struct FolderScanResult {
    std::vector<std::filesystem::path> files; // audio files, sorted by full path in natural order
    /// Set when the folder itself could not be read (missing, not a folder, no read rights); then
    /// `files` is empty. Sub-folders that cannot be read are skipped.
    std::optional<std::string> error;
    bool cancelled = false;
};

/// Walks the tree below `folder`, skipping hidden files and folders and not following folder links.
/// `cancel`, when given and set, ends the walk early (the result is then marked cancelled).
FolderScanResult collectAudioFiles(const std::filesystem::path& folder, const std::atomic<bool>* cancel = nullptr);

} // namespace qv::media
