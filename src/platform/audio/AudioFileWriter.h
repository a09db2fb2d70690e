#pragma once
// Writing audio files: 16-bit WAV (little-endian) and AIFF (big-endian) and 32-bit float CAF through
// libsndfile, from float planes, streamed in chunks. The audio goes to a hidden temporary file in the
// target's folder and is renamed into place only by commit(), so a failed or abandoned write never
// touches the old file at the target nor leaves half a file behind.
//
// Threads: any non-audio thread; one writer is used by one thread at a time. Blocking I/O, allocates.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/audio/AudioError.h"

struct sf_private_tag;

namespace qv::audio {

enum class AudioFileKind {
    wav16,    // RIFF WAVE, 16-bit integer, little-endian
    aiff16,   // AIFF, 16-bit integer, big-endian
    cafFloat, // Core Audio Format, 32-bit float
};

/// What commit() does with an item already at the target.
enum class Placement {
    replace,   // the new file takes its place (an export the operator chose to overwrite)
    exclusive, // the commit fails with `taken` and leaves it alone (a fresh name in a shared folder)
};

enum class CommitResult { placed, taken, failed };

class AudioFileWriter {
public:
    /// A writer of `channels` (1…64) at `sampleRate` Hz for `target`; nothing (with `error`) when the
    /// temporary file cannot be made in the target's folder or libsndfile refuses the format.
    static std::unique_ptr<AudioFileWriter> create(const std::filesystem::path& target, AudioFileKind kind,
                                                   int channels, double sampleRate, AudioError* error = nullptr);
    /// Removes the temporary file unless commit() placed it.
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    /// Appends `frames` frames from one plane per channel. Float is converted to 16 bits by libsndfile,
    /// clipped at full scale, without dither. False (with `error`) on a write error.
    bool write(const float* const* planes, std::int64_t frames, AudioError* error = nullptr);

    /// Closes the file and renames it to the target. On `taken` and `failed` the temporary file is gone.
    CommitResult commit(Placement placement, AudioError* error = nullptr);

    std::int64_t framesWritten() const { return written_; }
    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporaryPath() const { return temp_; }

private:
    AudioFileWriter() = default;
    void discard();

    std::filesystem::path target_;
    std::filesystem::path temp_;
    sf_private_tag* file_ = nullptr;
    int channels_ = 0;
    std::int64_t written_ = 0;
    bool placed_ = false;
};

/// A hidden, not yet existing name in `folder` for a temporary file of a write to `targetName`
/// (".<targetName>.<random>.part"); the caller creates it exclusively.
std::filesystem::path temporarySibling(const std::filesystem::path& folder, const std::string& targetName);

/// Moves a finished temporary file to `target` as `placement` says; the temporary file never stays.
CommitResult placeFinishedFile(const std::filesystem::path& temp, const std::filesystem::path& target,
                               Placement placement, AudioError* error = nullptr);

} // namespace qv::audio
