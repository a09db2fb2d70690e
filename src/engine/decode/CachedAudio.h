#pragma once
// A decoded file held in memory, and the file-system identity (platform/core/FileIdentity.h) it was
// decoded from. Value types; any thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/PcmBuffer.h"
#include "platform/core/FileIdentity.h"

namespace qv {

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
