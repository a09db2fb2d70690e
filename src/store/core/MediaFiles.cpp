/*
 * Classifies files by lower-cased extension and answers path questions, with only the regular-file
 * check touching the disk.
 */
#include "store/core/MediaFiles.h"

#include <algorithm>

namespace qv {

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string asciiTrimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return {};
    // A non-blank character exists by now, so this search can't fail.
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return std::string(text.substr(first, last - first + 1));
}

std::string lowerExtension(const std::filesystem::path& path) {
    const std::string ext = path.extension().string();
    // Drops the leading dot: "Song.WAV" gives "wav". A name like ".wav" has no extension for
    // std::filesystem and gives "".
    return asciiLower(ext.empty() ? ext : ext.substr(1));
}

std::string lowerStem(const std::filesystem::path& path) { return asciiLower(path.stem().string()); }

namespace {
template <std::size_t N> bool listed(const std::array<std::string_view, N>& list, const std::string& ext) {
    return std::find(list.begin(), list.end(), ext) != list.end();
}
} // namespace

bool isAudioFileName(const std::filesystem::path& path) { return listed(kAudioExtensions, lowerExtension(path)); }

bool isMediaFileName(const std::filesystem::path& path) {
    const std::string ext = lowerExtension(path);
    return listed(kAudioExtensions, ext) || listed(kVideoExtensions, ext);
}

bool isRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    // With `ec` a failed lookup doesn't throw; it yields a status that isn't regular, hence false.
    return std::filesystem::is_regular_file(std::filesystem::status(path, ec));
}

bool isPathInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::string p = path.lexically_normal().generic_string();
    std::string f = folder.lexically_normal().generic_string();
    // Normalising keeps a trailing slash, which would break the separator test below. A lone "/"
    // stays.
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    if (f.empty()) return false;
    // The separator test keeps siblings out: for folder "/shows/a", "/shows/ab/x.wav" has 'b' at
    // index 8. The folder itself isn't inside either.
    return p.size() > f.size() + 1 && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/';
}

} // namespace qv
