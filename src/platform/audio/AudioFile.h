#pragma once
// An audio file opened for reading: its processing format (float, the file's rate and channels),
// its length in frames, a read position and reads into PCM buffers. libsndfile reads WAV, AIFF,
// FLAC and Ogg; FFmpeg everything else (M4A/AAC, MP3, ...), sample-accurately.
//
// Threads: any non-audio thread. Calls are serialised by an internal mutex, so a player's stream
// reader and the main thread may share one file; `readFrames` names its position explicitly and
// leaves the read position alone. Every call may block on disk I/O: never from the render thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/PcmBuffer.h"

namespace qv::audio {

class AudioDecoder;

class AudioFile {
public:
    /// Nothing, with `error` saying why, for a missing, unreadable, zero-length or non-audio file (one cut
    /// inside its header included), 0 or more than 64 channels, or a sample rate outside AudioFormat's
    /// limits. A file cut inside its audio opens with the frames it holds.
    static std::shared_ptr<AudioFile> openForReading(const std::filesystem::path& path, AudioError* error = nullptr);
    /// A file read through `decoder` (AudioDecoder.h): a stand-in source, such as a test's slow reader.
    static std::shared_ptr<AudioFile> withDecoder(std::filesystem::path path, std::unique_ptr<AudioDecoder> decoder);
    ~AudioFile();

    const std::filesystem::path& path() const { return path_; }
    /// Float, non-interleaved, the file's sample rate and channel count.
    const AudioFormat& processingFormat() const { return format_; }
    /// Frames in the file.
    std::int64_t length() const { return length_; }
    /// "sndfile" or "ffmpeg".
    const char* decoderName() const;

    /// The frame the next `read` starts at; 0 after opening.
    std::int64_t framePosition() const;
    void setFramePosition(std::int64_t frame);

    /// Reads up to `frames` (or the buffer's capacity when not given) from the read position into
    /// `buffer`, sets its frame length to the frames read and advances the position. At the end of
    /// the file it succeeds with a frame length of 0. False on a buffer that is not float with the
    /// file's channel count, or a decode error.
    bool read(PcmBuffer& buffer, AudioError* error = nullptr);
    bool read(PcmBuffer& buffer, std::uint32_t frames, AudioError* error = nullptr);

    /// Reads frames [start, start + frames) into `dest[c]` (one plane per channel of the processing
    /// format) without moving the read position. Returns the frames read (fewer at the end), or -1.
    std::int64_t readFrames(std::int64_t start, float* const* dest, std::int64_t frames, AudioError* error = nullptr);

private:
    AudioFile(std::filesystem::path path, std::unique_ptr<AudioDecoder> decoder);

    std::filesystem::path path_;
    std::unique_ptr<AudioDecoder> decoder_;
    AudioFormat format_;
    std::int64_t length_ = 0;
    mutable std::mutex mutex_;
    std::int64_t position_ = 0;
};

/// Seconds of a media file from its header (container metadata, no full decode): the exact length
/// for what libsndfile reads, the container's stated duration otherwise. Nothing when unknown or
/// when the file is not media. Any non-audio thread; blocking I/O.
std::optional<double> probeMediaDuration(const std::filesystem::path& path);

} // namespace qv::audio
