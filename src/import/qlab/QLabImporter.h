#pragma once
// The workspace importer: finds the workspace file the operator meant, reads its cue lists and cues,
// finds and caches their media and builds a new show. Runs on the caller's thread (the store runs it
// on a worker): it only reads files and writes its media cache. Only regular files are read (a FIFO or a
// device named by a cue counts as missing), and only audio and video are taken as media.
#include "import/qlab/CueReader.h"
#include "store/files/QLabImport.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace qv::QLabImporter {

struct ImportOptions {
    /// Where each workspace gets its media cache folder; empty: "QLabImport" in the application-support
    /// folder.
    std::filesystem::path cacheRoot;
    /// The duration in seconds (0 or less when unreadable) of the regular file of `size` bytes found at
    /// `path` and open as `fd` (read from the descriptor, never opened again by the path, so a file swapped
    /// for a FIFO meanwhile is not waited on). Only a file with a duration opens as audio or video and is
    /// taken as a cue's media; absent: no file is taken.
    std::function<double(const std::string& path, int fd, std::int64_t size)> mediaDuration;
    /// Raised from another thread to stop the import soon (its outcome is then ImportError::cancelled).
    const std::atomic<bool>* cancel = nullptr;
    /// Told on the importer's thread as it goes: the cue it is at (1-based) of how many, and the name of
    /// the media file it copies into the cache (empty when it copies none). Absent: nothing is told.
    std::function<void(std::int64_t cue, std::int64_t cues, const std::string& copying)> progress;
};

/// Imports the workspace file, folder or package at `picked`. An import that does not come in (cancelled, or
/// failed once it copied) takes back the copies it placed in the cache, and the cache folder it made.
Outcome importShow(const std::filesystem::path& picked, const ImportOptions& options);

/// "QLabImport" in the application-support folder: the cache root when ImportOptions names none.
std::filesystem::path defaultCacheRoot();

/// Removes the hidden partial files that copies cut short (the program killed, a disk that stopped
/// answering) left in the workspaces' cache folders below `cacheRoot`. Blocking I/O: off the main thread.
void clearPartialCopies(const std::filesystem::path& cacheRoot);

/// The workspace file at or below `picked`, or the error to report.
std::variant<std::filesystem::path, ImportError> locateWorkspace(const std::filesystem::path& picked);

/// The cache folder of a workspace name, always a direct child of `cacheRoot` (not created here).
std::filesystem::path mediaCacheDirectory(const std::filesystem::path& cacheRoot, const std::string& workspaceName,
                                          const std::filesystem::path& workspaceFile);

/// Whether a regular file (links followed) is at a path, from one listing per folder: thousands of cues
/// looking in the same few folders cost a few folder reads instead of a file-system call per candidate.
/// Lives for one import.
class FolderListings {
public:
    bool isFile(std::string_view path);
    /// Whether nothing is at a path (links followed): only a name its folder's listing holds is asked about.
    bool namesNothing(std::string_view path);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class V> using Map = std::unordered_map<std::string, V, Hash, std::equal_to<>>;
    /// The listing of the folder of `path` (`name` set to the rest); none when it could not be listed whole
    /// or the rest names no entry ("", "." or "..").
    const Map<bool>* listingOf(std::string_view path, std::string_view& name);
    // Entry name to "a regular file"; nothing when the folder could not be listed whole.
    Map<std::optional<Map<bool>>> folders_;
};

/// What the media search found for a cue.
struct MediaLookup {
    /// The media file to play: the first candidate that is a regular file that opens as audio or video, copied
    /// into the cache folder under a name made from its whole source path; the found file itself when
    /// the copy fails; nothing when no candidate qualifies.
    std::optional<std::string> path;
    /// The file's duration in seconds, by `ImportOptions::mediaDuration`.
    double duration = 0;
    /// A file found for the cue (taken, or passed over as no audio or video) lies outside the workspace's
    /// folder, links resolved.
    bool outside = false;
};

/// Looks for `cue`'s media beside the workspace and caches it in `cacheDir`, with `options`' duration
/// reader as the test of media. A raised cancel stops a copy, or a comparison with a cached copy, under way
/// (the found file is then given). `copying`, when given, is told the file's name before it is copied; a copy
/// placed where the cache held nothing is added to `placed`, when given.
MediaLookup resolveMediaPath(const qlab::ImportedCue& cue, const std::filesystem::path& workspaceDir,
                             const std::filesystem::path& cacheDir, FolderListings& listings,
                             const ImportOptions& options,
                             const std::function<void(const std::string& name)>& copying = {},
                             std::vector<std::filesystem::path>* placed = nullptr);

/// One per imported cue; points into the cue lists, which outlive it.
struct ResolvedEntry {
    const qlab::CueList* list = nullptr;
    const qlab::ImportedCue* cue = nullptr;
    /// The media found, or for missing media the place in the workspace's folder it belongs.
    std::optional<std::string> mediaPath;
    double duration = 0;
    /// An audio or video cue whose media was not found.
    bool missing = false;
};

struct BuiltShow {
    ShowSet show;
    std::vector<Uuid> missingButtonIds;
};

BuiltShow buildShow(const std::string& name, const std::vector<qlab::CueList>& lists,
                    const std::vector<ResolvedEntry>& resolved, const std::filesystem::path& source);

} // namespace qv::QLabImporter
