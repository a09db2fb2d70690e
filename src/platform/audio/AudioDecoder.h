#pragma once
// The decoding back-ends behind AudioFile (libsndfile, FFmpeg). Internal to this folder.
// One decoder is used by one thread at a time (AudioFile serialises access); blocking I/O.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/MediaFile.h"

namespace qv::audio {

class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;
    /// Float, the file's rate and channel count.
    virtual const AudioFormat& format() const = 0;
    /// Frames the file states it holds (FFmpeg: from the container, with encoder delay and padding
    /// removed). A file cut short states more than it holds; reads find the real end.
    virtual std::int64_t length() const = 0;
    /// True when the stated length is only an estimate (from the bitrate, or from a container whose
    /// durations are rounded) that reads may pass or fall short of.
    virtual bool lengthIsEstimate() const { return false; }
    /// The real end of the stream, once a read has met it.
    virtual std::optional<std::int64_t> knownEnd() const { return std::nullopt; }
    /// Decodes frames [start, start + frames) into `dest[c]` for every channel of the format, the same
    /// samples whatever was read before. Returns the frames written, fewer only at the real end of the
    /// stream; -1 on a decode error.
    virtual std::int64_t read(std::int64_t start, float* const* dest, std::int64_t frames, AudioError* error) = 0;
    virtual const char* backendName() const = 0;
};

/// libsndfile: WAV, AIFF, FLAC and the other formats it reads with exact lengths and seeks; the encodings
/// it does not (MPEG audio, Vorbis, Opus, ALAC, float W64, the block codecs of WAV) are left to FFmpeg.
/// Null with `error` set when sndfile cannot take the file; `handOver` is set when another back-end
/// should try it (with `error` left alone when sndfile could read it but leaves it by choice, which
/// `keepEveryEncoding` overrides).
/// Both read `media` only (MediaFile.h).
std::unique_ptr<AudioDecoder> openSndfileDecoder(const MediaFilePtr& media, AudioError* error, bool* handOver,
                                                 bool keepEveryEncoding = false);
/// FFmpeg (libavformat/libavcodec): everything else.
std::unique_ptr<AudioDecoder> openFfmpegDecoder(const MediaFilePtr& media, AudioError* error);

/// Seconds of the file from its container header (or, for ADTS AAC, a scan of its frame headers), without
/// decoding, except a small file that FFmpeg's reader measures at open, and FLAC, whose reader places it by
/// its frame numbers: its length as the reader has it at open; nothing when unknown. The path only helps
/// name the format.
std::optional<double> ffmpegContainerDuration(const MediaFile& media);

/// Seconds of the file from libsndfile's reading of its header (`head` holds its first `got` bytes), for
/// the files libsndfile decodes; nothing otherwise.
std::optional<double> sndfileHeaderDuration(const MediaFile& media, const unsigned char* head, std::size_t got);

/// Checks a decoder's format against the limits of the graph, with a message naming the file.
bool checkDecodedFormat(const std::filesystem::path& path, double rate, int channels, AudioError* error);

} // namespace qv::audio
