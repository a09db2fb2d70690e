#pragma once
// The workspace importer: finds the workspace file the operator meant, reads its cue lists and cues,
// finds and caches their media and builds a new show. Runs on the caller's thread (the store runs it
// on a worker): it only reads files and writes its media cache.
#include "import/qlab/CueReader.h"
#include "store/files/QLabImport.h"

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
    /// A media file's duration in seconds (0 or less when unreadable); absent: every duration unreadable.
    std::function<double(const std::string& path)> mediaDuration;
};

/// Imports the workspace file, folder or package at `picked`.
Outcome importShow(const std::filesystem::path& picked, const ImportOptions& options);

/// The workspace file at or below `picked`, or the error to report.
std::variant<std::filesystem::path, ImportError> locateWorkspace(const std::filesystem::path& picked);

/// The cache folder of a workspace name, always a direct child of `cacheRoot` (not created here).
std::filesystem::path mediaCacheDirectory(const std::filesystem::path& cacheRoot, const std::string& workspaceName,
                                          const std::filesystem::path& workspaceFile);

/// Whether a file (anything but a folder) is at a path, from one listing per folder: thousands of cues
/// looking in the same few folders cost a few folder reads instead of a file-system call per candidate.
/// Lives for one import.
class FolderListings {
public:
    bool isFile(std::string_view path);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class V> using Map = std::unordered_map<std::string, V, Hash, std::equal_to<>>;
    // Entry name to "not a folder"; nothing when the folder could not be listed whole.
    Map<std::optional<Map<bool>>> folders_;
};

/// The media file to play for `cue`: found beside the workspace and copied into `cacheDir` under a
/// name made from its whole source path; the found file itself when the copy fails; nothing when no
/// candidate exists.
std::optional<std::string> resolveMediaPath(const qlab::ImportedCue& cue, const std::filesystem::path& workspaceDir,
                                            const std::filesystem::path& cacheDir, FolderListings& listings);

/// One per imported cue; points into the cue lists, which outlive it.
struct ResolvedEntry {
    const qlab::CueList* list = nullptr;
    const qlab::ImportedCue* cue = nullptr;
    std::optional<std::string> mediaPath;
    double duration = 0;
};

struct BuiltShow {
    ShowSet show;
    std::vector<Uuid> missingButtonIds;
};

BuiltShow buildShow(const std::string& name, const std::vector<qlab::CueList>& lists,
                    const std::vector<ResolvedEntry>& resolved, const std::filesystem::path& source);

} // namespace qv::QLabImporter
