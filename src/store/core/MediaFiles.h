#pragma once
// Which files count as media, decided by extension alone, in one place: relinking, the stock sound pack
// and the media library all ask here. Also the one check every code path makes before it opens a media
// file (only a regular file is opened, so a FIFO or a device node named like a sound never blocks a read)
// and the one rule for whether a path lies inside a folder.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

/// The audio extensions the media library accepts, lower case, without the dot.
inline constexpr std::array<std::string_view, 10> kAudioExtensions{"wav", "mp3",  "aiff", "aif", "m4a",
                                                                   "caf", "flac", "ogg",  "aac", "wma"};
/// Video extensions a pad may point at, lower case, without the dot.
inline constexpr std::array<std::string_view, 4> kVideoExtensions{"mp4", "mov", "m4v", "mkv"};

/// The file's extension in lower case without the dot ("" when it has none). Pure.
std::string lowerExtension(const std::filesystem::path& path);
/// The file name without its extension, in lower case. Pure.
std::string lowerStem(const std::filesystem::path& path);
/// Lower-cases ASCII letters; other bytes (UTF-8 included) stay as they are. Pure.
std::string asciiLower(std::string_view text);
/// `text` without ASCII blanks and line breaks at either end. Pure.
std::string asciiTrimmed(std::string_view text);

bool isAudioFileName(const std::filesystem::path& path);
/// Audio or video.
bool isMediaFileName(const std::filesystem::path& path);

/// True when `path` names a regular file (symbolic links followed). Looks at the file's status only and
/// never opens it. Any thread.
bool isRegularFile(const std::filesystem::path& path);

/// True when `path`, with "." and ".." components resolved lexically, begins with `folder` (resolved the
/// same way) followed by a separator. Nothing is looked up on disk. Pure.
bool isPathInside(const std::filesystem::path& path, const std::filesystem::path& folder);

} // namespace qv
