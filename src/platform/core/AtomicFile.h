#pragma once
// Every file the program writes goes through here: a temporary file in the same folder,
// flushed to disk, then renamed over the target, so a crash never leaves half a file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/RegularFile.h"

namespace qv {

/// Writes `bytes` to `path` atomically, creating missing parent folders. Returns false and sets
/// `error` (when given, the reason first: "No space left on device (cannot write <path>)") on failure; the
/// old file, if any, is then untouched. Any thread, blocking I/O.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

/// The name of the file that `name` was the temporary of (".Show.quorvale.a1B2c3" → "Show.quorvale"), when
/// it is named as earlier versions of writeFileAtomically named them; nothing otherwise. A write cut short by
/// a kill left such a file beside its target.
std::optional<std::string> atomicWriteTarget(std::string_view name);

/// Why nothing can be written in `folder` (made first when missing), the reason first: "Not a directory
/// (cannot create <folder>)", "Read-only file system (cannot write in <folder>)"; nothing when a file can be
/// made there.
/// Creates and removes one empty file. Any thread, blocking I/O.
std::optional<std::string> folderWriteProblem(const std::filesystem::path& folder);

/// Renames `from` to `to` unless something is at `to`: 0, or the errno (EEXIST when the name is taken).
/// Any thread.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

/// Reads a whole regular file (at most its size when opened); false (and `error`) when it cannot be read,
/// is no regular file (a folder, a FIFO, a device), or is larger than `maxBytes` (errno EFBIG; `error` then
/// says "show.quorvale is 300.0 MB, more than the 256.0 MB a document may have"), which is judged from the
/// opened descriptor before anything is allocated or read.
bool readWholeFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr,
                   std::uint64_t maxBytes = kMaxWholeReadBytes);

} // namespace qv
