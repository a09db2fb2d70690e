#pragma once
// A decoded file held in memory, and the file-system identity (size, modification time) it was
// decoded from. Value types; any thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/PcmBuffer.h"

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

/// The whole file decoded into the engine's format. The entry never changes after it is made; every
/// voice fired from it schedules the same `buffer` with the range it plays (a voice whose audio is
/// processed before it plays copies its range out of it).
struct CachedAudio {
    /// Float, non-interleaved, the engine's rate and channel count. Shared and read-only.
    std::shared_ptr<const audio::PcmBuffer> buffer;
    /// Seconds of audio in `buffer` (its frame length / `sampleRate`).
    double duration = 0;
    /// Hz of `buffer`.
    double sampleRate = 0;
    /// The file as it was when it was decoded.
    FileIdentity file;

    const FileIdentity& identity() const { return file; }
};

} // namespace qv
