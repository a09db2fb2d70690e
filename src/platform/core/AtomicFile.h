#pragma once
// Every file the program writes goes through here: a temporary file in the same folder,
// flushed to disk, then renamed over the target, so a crash never leaves half a file.
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

/// Writes `bytes` to `path` atomically, creating missing parent folders. Returns false and sets
/// `error` (when given) on failure; the old file, if any, is then untouched. Any thread, blocking I/O.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

/// Reads a whole file; false (and `error`) when it cannot be read.
bool readWholeFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

} // namespace qv
