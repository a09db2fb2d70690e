#pragma once
// Where a recorder's take stands, and what the operator is told when one cannot start or ends short.
#include <cstdint>
#include <string>

namespace qv::recorder {

struct Phase {
    enum class Kind { failed, idle, preparing, recording, finishing, ready };
    Kind kind = Kind::idle;
    std::string message; // the operator's text of a failed phase
    friend bool operator==(const Phase&, const Phase&) = default;
};

inline constexpr const char* kNoWriterMessage = "The recorder was not initialized.";
inline constexpr const char* kNoInputMessage = "Choose an audio input device before recording";
inline constexpr const char* kDeviceNotRunningMessage = "The selected audio device is not available.";

/// What the operator is told of a gap the disk left: "Disk too slow: 1.2 s lost" (at least 0.1 s).
std::string lostAudioText(std::int64_t frames);

} // namespace qv::recorder
