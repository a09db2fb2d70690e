/*
 * Both lookups ask the disk anew at each call and keep nothing between calls. lookUp builds on
 * firePath, then adds the identity and status of whichever path it settled on.
 */
#include "engine/decode/AudioFileResolver.h"

#include <filesystem>
#include <system_error>

#include "model/TextTrim.h"
#include "platform/audio/AudioFile.h"
#include "platform/paths/QuorvalePaths.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

bool isFile(const fs::path& p) {
    // With an error code passed in, a path that cannot be examined gives false instead of
    // throwing.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

/// The last component of a path, ignoring trailing slashes ("a/b/" names "b").
std::string lastComponent(std::string path) {
    // The size test leaves a lone "/" whole; its filename is then empty, which firePath turns
    // away.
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

    // Only the name survives the move to the pack: a missing "/old/horn.wav" is sought there as
    // "horn.wav".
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
    // Set even when no file is found, so a default FireLookup stays distinct from a finished
    // search.
    found.answered = true;
    found.path = firePath(stored);
    audio::AudioError problem;
    // Without a file found, the trimmed stored path is checked, so the problem concerns that path.
    // A missing or blank one leaves this empty and reports no problem.
    const std::string checked = found.path ? *found.path : stored ? trimmingWhitespace(*stored) : std::string();
    if (found.path) found.identity = fileIdentity(*found.path);
    if (!checked.empty() && !audio::checkMediaFile(checked, &problem)) {
        found.problem = problem;
        found.why = audio::unplayableReason(checked, problem);
    }
    return found;
}

} // namespace qv
