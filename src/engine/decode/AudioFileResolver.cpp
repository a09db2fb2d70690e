#include "engine/decode/AudioFileResolver.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <system_error>

#include "model/TextTrim.h"
#include "platform/audio/AudioFile.h"
#include "platform/core/AskWithin.h"
#include "platform/paths/QuorvalePaths.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

/// The last component of a path, ignoring trailing slashes ("a/b/" names "b").
std::string lastComponent(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return fs::path(path).filename().string();
}

} // namespace

std::optional<std::string> AudioFileResolver::firePath(const std::optional<std::string>& stored) {
    if (!stored) return std::nullopt;
    const std::string trimmed = trimmingWhitespace(*stored);
    if (trimmed.empty()) return std::nullopt;
    if (isFile(trimmed)) return trimmed;

    const std::string name = lastComponent(trimmed);
    if (name.empty() || name == "/" || name == "." || name == "..") return std::nullopt;
    // The pack is installed at start-up: its folder is named here, never made.
    const fs::path pack = QuorvalePaths::appSupportPath({kStockPackFolder});
    for (const fs::path& candidate : {pack / name, pack / kStockEffectsFolder / name})
        if (isFile(candidate)) return candidate.string();
    return std::nullopt;
}

AudioFileResolver::FireLookup AudioFileResolver::lookUp(const std::optional<std::string>& stored) {
    FireLookup found;
    found.answered = true;
    found.path = firePath(stored);
    audio::AudioError problem;
    if (found.path) {
        found.identity = fileIdentity(*found.path);
        if (!audio::checkMediaFile(*found.path, &problem)) found.problem = problem;
    } else if (const std::string trimmed = stored ? trimmingWhitespace(*stored) : std::string(); !trimmed.empty()) {
        if (!audio::checkMediaFile(trimmed, &problem)) found.problem = problem;
    }
    return found;
}

namespace {

// Folders whose last look-up did not answer in time and has not come back since: not waited on again, so
// a burst of fires into a folder that stopped answering costs the caller one bound, not one per pad, and
// leaves one thread waiting there, not one per pad.
struct LateFolders {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const bool>> late; // folder → the look-up still out
};

LateFolders& lateFolders() {
    static LateFolders* const folders = new LateFolders; // look-ups let go may end after everything else
    return *folders;
}

} // namespace

AudioFileResolver::FireLookup AudioFileResolver::lookUpWithin(const std::optional<std::string>& stored,
                                                              std::chrono::milliseconds bound) {
    const std::string folder = fs::path(stored ? trimmingWhitespace(*stored) : std::string()).parent_path().string();
    LateFolders& folders = lateFolders();
    {
        std::lock_guard lock(folders.mutex);
        if (folders.late.count(folder)) return FireLookup{};
    }
    auto token = std::make_shared<const bool>(true);
    auto answered = std::make_shared<bool>(false); // under the mutex
    auto found = askWithin(bound, [stored, folder, token, answered] {
        std::optional<FireLookup> result;
        try {
            result = lookUp(stored);
        } catch (...) {
        }
        {
            LateFolders& f = lateFolders();
            std::lock_guard lock(f.mutex);
            *answered = true;
            if (const auto it = f.late.find(folder); it != f.late.end() && it->second == token) f.late.erase(it);
        }
        return result.value_or(FireLookup{});
    });
    if (found) return *found;
    std::lock_guard lock(folders.mutex);
    if (!*answered) folders.late[folder] = token;
    return FireLookup{};
}

} // namespace qv
