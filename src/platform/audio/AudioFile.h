#pragma once
// An audio file opened for reading: its processing format (float, the file's rate and channels),
// its length in frames, a read position and reads into PCM buffers. libsndfile reads WAV, AIFF and
// FLAC; FFmpeg everything else (M4A/AAC, MP3, Ogg Vorbis and Opus, ALAC, WebM, ...), sample-accurately:
// a frame reads the same whether it is reached from the start, after a seek or after a read to the end,
// and as the codec's own library decodes it. Channels come in one order whichever library decodes:
// FL FR FC LFE BL BR SL SR. The file is opened once; every read goes through the descriptor that was checked.
//
// Threads: any non-audio thread. Calls are serialised by an internal mutex, so a player's stream
// reader and the main thread may share one file; `readFrames` names its position explicitly and
// leaves the read position alone. Every call may block on disk I/O: never from the render thread.
#include <atomic>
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
    /// inside its header included), a path that is not a regular file, a file no audio frame can be
    /// decoded from, 0 or more than 64 channels, or a sample rate outside AudioFormat's limits. A file cut
    /// inside its audio opens, with the frames it holds.
    static std::shared_ptr<AudioFile> openForReading(const std::filesystem::path& path, AudioError* error = nullptr);
    /// A file read through `decoder` (AudioDecoder.h): a stand-in source, such as a test's slow reader.
    static std::shared_ptr<AudioFile> withDecoder(std::filesystem::path path, std::unique_ptr<AudioDecoder> decoder);
    ~AudioFile();

    const std::filesystem::path& path() const { return path_; }
    /// Float, non-interleaved, the file's sample rate and channel count.
    const AudioFormat& processingFormat() const { return format_; }
    /// Frames in the file as far as they are known: what the file states until a read meets the real
    /// end, which then corrects it (a file cut short states more than it holds). Any thread.
    std::int64_t length() const { return length_.load(std::memory_order_acquire); }
    /// True while the length is an estimate (from the bitrate, or a container that rounds its durations,
    /// or a header a read has shown to overstate the file): reads then go on past it to the real end,
    /// and the length follows what they find. False once a read has met the end.
    bool lengthIsEstimate() const { return estimate_.load(std::memory_order_acquire); }
    /// "sndfile" or "ffmpeg".
    const char* decoderName() const;

    /// The length as a read shows it, for sizing memory or laying out frames by a length a header may
    /// overstate: one positioned read of the last frame the file states. The length when the file holds
    /// that frame, the real end when the read meets it first (the length is corrected to it); nothing when
    /// the read can tell neither or fails. Leaves the read position alone.
    std::optional<std::int64_t> confirmedLength();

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
    /// The same frames come back whatever was read before.
    std::int64_t readFrames(std::int64_t start, float* const* dest, std::int64_t frames, AudioError* error = nullptr);

private:
    AudioFile(std::filesystem::path path, std::unique_ptr<AudioDecoder> decoder);
    /// With mutex_ held: the frames a read may ask for from `start`, and what its result says of the end.
    std::int64_t readable(std::int64_t start, std::int64_t frames) const;
    void learnFromRead(std::int64_t start, std::int64_t got);

    std::filesystem::path path_;
    std::unique_ptr<AudioDecoder> decoder_;
    AudioFormat format_;
    std::atomic<std::int64_t> length_{0};
    std::atomic<bool> estimate_{false};
    mutable std::mutex mutex_;
    std::int64_t position_ = 0;
};

/// The checks that need no decoder: the path names a readable, non-empty regular file, with the error
/// every opening path gives ("<path>: not a regular file" for a folder, a FIFO or a device, which would
/// block or fail inside the decoders). Any thread; touches only the file's metadata.
bool checkMediaFile(const std::filesystem::path& path, AudioError* error = nullptr);

/// Why the file at `path` gives no sound, in the operator's words ("the file is empty", "it is a folder,
/// not a file"), from the error checking or opening it gave; a path that is not a regular file is told by
/// what it is. Looks at the path's status only; any non-audio thread.
std::string unplayableReason(const std::filesystem::path& path, const AudioError& error);

/// Whether the first bytes of the file can begin the media its name says: a name of a format whose files
/// always open with a signature (WAV, AIFF, FLAC, Ogg, CAF, MP4/M4A/MOV, Matroska/WebM, WMA) needs that
/// or another media format's signature; any other name is not judged. A cheap first look, never a
/// verdict on playing: a damaged file can pass. False for what is not a regular file (a pipe or a device
/// is never waited on). Reads 64 bytes at most; any non-audio thread.
bool startsLikeMedia(const std::filesystem::path& path);

/// Seconds of a media file from its header (container metadata, no full decode): the exact length
/// for what libsndfile reads, the container's stated duration otherwise. Nothing when unknown or
/// when the path is not a regular media file (`error` then says why when the file checks fail). The
/// file is opened once and only its header read: a plain WAV or AIFF from its first bytes, anything
/// else by libsndfile or, for what libsndfile does not read, FFmpeg on the same descriptor. Any
/// non-audio thread; blocking I/O.
std::optional<double> probeMediaDuration(const std::filesystem::path& path, AudioError* error = nullptr);
/// The same for a regular file of `size` bytes the caller has open for reading as `fd` (read with pread
/// only, left open; the path is not opened again, only its name helps FFmpeg tell the format).
std::optional<double> probeOpenMediaDuration(int fd, std::int64_t size, const std::filesystem::path& path);

} // namespace qv::audio
