#pragma once
// Writing audio files: 16- and 24-bit WAV (little-endian) and AIFF (big-endian) and 32-bit float CAF
// through libsndfile, from float planes or interleaved frames, streamed in chunks. By default the audio
// goes to a hidden temporary file in the target's folder and is renamed into place only by commit(), so
// a failed or abandoned write never touches the old file at the target nor leaves half a file behind.
// A direct writer (a recording, where the audio already written must survive a crash) instead creates
// a new file of its own under a free name and keeps its header current after every write.
//
// Threads: any non-audio thread; one writer is used by one thread at a time. Blocking I/O, allocates.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/audio/AudioError.h"
#include "platform/core/StalePartialFiles.h"

struct sf_private_tag;

namespace qv::audio {

enum class AudioFileKind {
    wav16,    // RIFF WAVE, 16-bit integer, little-endian
    aiff16,   // AIFF, 16-bit integer, big-endian
    cafFloat, // Core Audio Format, 32-bit float
    wav24,    // RIFF WAVE, 24-bit integer, little-endian
    aiff24,   // AIFF, 24-bit integer, big-endian
};

/// A file made by createNewFile(): its descriptor (owned by the caller) and where it is.
struct NewFile {
    int fd = -1;
    std::filesystem::path path;
    TemporaryHold hold; // when the name is a temporary file's: held until the write ends
};

/// Creates a file that did not exist: `wanted`, or when that name is taken "<stem>-2<ext>",
/// "<stem>-3<ext>" … (each opened with O_EXCL, so an existing item is never opened, replaced or
/// removed). fd -1 (with `error`) when the folder takes no new file.
NewFile createNewFile(const std::filesystem::path& wanted, AudioError* error = nullptr);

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
    /// A direct writer: the audio goes straight into a new file (createNewFile() of `wanted`, so
    /// target() may carry a counter), whose header libsndfile rewrites after every write, so a process
    /// killed mid-take leaves a readable file of what was written. commit() closes it in place. A WAV is
    /// written as RF64 (no 4 GB limit) and closed as a plain WAV when it stayed below 4 GB.
    static std::unique_ptr<AudioFileWriter> createDirect(const std::filesystem::path& wanted, AudioFileKind kind,
                                                         int channels, double sampleRate,
                                                         AudioError* error = nullptr);
    /// Removes the temporary file unless commit() placed it; a direct writer closes its file and keeps it.
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    /// Appends `frames` frames from one plane per channel. Float is converted to 16 bits by libsndfile,
    /// clipped at full scale, without dither. False (with `error`) on a write error.
    bool write(const float* const* planes, std::int64_t frames, AudioError* error = nullptr);
    /// Appends `frames` frames of interleaved samples (channels() per frame).
    bool writeInterleaved(const float* frames, std::int64_t count, AudioError* error = nullptr);

    /// Closes the file and renames it to the target. On `taken` and `failed` the temporary file is gone.
    CommitResult commit(Placement placement, AudioError* error = nullptr);
    /// Closes and removes the writer's own file (temporary or direct); nothing else is touched.
    void discard();

    std::int64_t framesWritten() const { return written_; }
    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporaryPath() const { return temp_; }

private:
    AudioFileWriter() = default;
    bool open(int fd, AudioFileKind kind, double sampleRate, AudioError* error);

    std::filesystem::path target_;
    std::filesystem::path temp_;
    TemporaryHold hold_;
    sf_private_tag* file_ = nullptr;
    int channels_ = 0;
    std::int64_t written_ = 0;
    bool placed_ = false;
    bool direct_ = false;
};

/// The folder `target` goes into: its parent, or "." for a bare file name.
std::filesystem::path folderOf(const std::filesystem::path& target);


/// Moves a finished temporary file to `target` as `placement` says; the temporary file never stays.
CommitResult placeFinishedFile(const std::filesystem::path& temp, const std::filesystem::path& target,
                               Placement placement, AudioError* error = nullptr);

} // namespace qv::audio
