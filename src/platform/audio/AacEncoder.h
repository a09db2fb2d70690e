#pragma once
// AAC in an M4A file from the first audio stream of any file FFmpeg reads (a WAV, a film, ...):
// libavformat demuxes, the stream's decoder decodes, libswresample makes stereo planar float at the
// stream's rate (48000 Hz where AAC has no such rate), FFmpeg's "aac" encoder encodes and the "ipod"
// muxer writes. The file is made under a hidden temporary name in the destination's folder and
// placed only when whole. A deadline and a cancel flag stop the work through FFmpeg's interrupt
// callback and between packets; a stopped encode removes its output, so nothing is written later.
//
// Also what a media file holds: whether it has audio, and whether it has a real picture stream
// (cover art attached to an audio file does not count).
//
// Threads: any non-audio thread; blocking, allocates.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/audio/AudioFileWriter.h"

namespace qv::audio {

struct AacEncodeOptions {
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    const std::atomic<bool>* cancel = nullptr; // set from another thread to stop
    int bitRate = 256000;
    Placement placement = Placement::replace;
};

enum class EncodeOutcome { done, noAudio, failed, timedOut, cancelled, taken };

struct EncodeResult {
    EncodeOutcome outcome = EncodeOutcome::failed;
    std::string message; // why, when not done
    explicit operator bool() const { return outcome == EncodeOutcome::done; }
};

/// Encodes the first audio stream of `source` to `destination` (M4A). Stereo output; a mono stream is
/// put on both sides at its own level.
EncodeResult encodeToM4A(const std::filesystem::path& source, const std::filesystem::path& destination,
                         const AacEncodeOptions& options = {});

struct MediaStreams {
    int audio = 0;
    int video = 0; // picture streams that are not attached cover art
};

/// The streams of a media file, or nothing when libavformat cannot open it.
std::optional<MediaStreams> probeMediaStreams(const std::filesystem::path& path);

} // namespace qv::audio
