#include "engine/decode/AudioFileResolver.h"

#include <filesystem>
#include <system_error>

#include "model/TextTrim.h"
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
    const fs::path pack = QuorvalePaths::appSupport({kStockPackFolder});
    for (const fs::path& candidate : {pack / name, pack / kStockEffectsFolder / name})
        if (isFile(candidate)) return candidate.string();
    return std::nullopt;
}

} // namespace qv
