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

/// What a file looked like on disk: its size in bytes (0 when unknown) and its modification time
/// (none when unknown). Two identities differ when either field differs.
struct FileIdentity {
    std::uint64_t size = 0;
    std::optional<std::filesystem::file_time_type> modDate;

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
    /// The file's size in bytes when it was decoded (0 when not available).
    std::uint64_t fileSize = 0;
    /// The file's modification time when it was decoded.
    std::optional<std::filesystem::file_time_type> modDate;

    FileIdentity identity() const { return {fileSize, modDate}; }
};

} // namespace qv
