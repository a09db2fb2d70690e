#pragma once
// Which file a path holds now, told without reading it. Value type; any thread.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qv {

/// What a file looked like on disk: its size in bytes (0 when unknown), its modification time (none when
/// unknown), and which file it is (device, inode) with the time its status last changed. A file put in
/// place by a rename or a copy that keeps the old size and modification time is still another file: its
/// inode or its status-change time differ, which no program can set back. Two identities differ when any
/// field differs.
struct FileIdentity {
    std::uint64_t size = 0;
    std::optional<std::filesystem::file_time_type> modDate;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t changedNanos = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// Any thread; reads the file system (one stat). A missing or unreadable item gives {0, none}.
FileIdentity fileIdentity(const std::string& path);

} // namespace qv
