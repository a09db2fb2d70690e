#pragma once
// File-level operations of the playback engine: a cheap length probe, the whole-file decode into the
// engine's format, copying a frame range out of a decoded buffer, and the peak at the start of a range
// of a file. Stateless; each works on its arguments and the file system.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/decode/CachedAudio.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/PcmBuffer.h"

namespace qv {

class AudioFileDecoder {
public:
    /// Main thread (any non-audio thread). Seconds of the file without reading its audio: frames /
    /// rate when it opens as an audio file (an estimate where the file states one), else the
    /// container's stated duration; 0 when no length can be found (missing, not a regular file, not
    /// media, a negative or non-finite duration).
    static double probeAudioDuration(const std::string& path);

    /// Cache queue (any non-audio thread; touches no engine state; blocking I/O, allocates). The
    /// whole file decoded to its real end and converted to `target` (float, non-interleaved), with its
    /// duration in seconds, the target rate and the file's identity taken before the read, so a file
    /// rewritten during the decode reads as changed afterwards. Memory grows with the frames that
    /// decode, not with what a header claims; a file shorter than the resampler's filter still converts. Nothing, with
    /// `error` saying why (code and a message naming the file) for a missing, unreadable, empty or non-audio file, 0 or
    /// more than 64 channels, an absurd sample rate, more frames than a 32-bit count holds, a read
    /// error, or no memory. A conversion that fails or yields no frames also prints
    /// "Quorvales convert failed: <why> status=<n>" to standard output.
    static std::optional<CachedAudio> loadAndConvert(const std::string& path, const audio::AudioFormat& target,
                                                     audio::AudioError* error = nullptr);

    /// Main thread (any non-audio thread; allocates). A new buffer in the source's format holding
    /// `count` frames from `start`; `start` is limited to 0 … frameLength − 1 and the count to what
    /// remains after it (at least 1). Nothing for an empty source, a count of 0 or no memory.
    static std::shared_ptr<audio::PcmBuffer> sliceBuffer(const audio::PcmBuffer& source, std::int64_t start,
                                                         std::uint32_t count);

    /// Any non-audio thread (allocates). Frames [first, first + count) of `source` (as sliceBuffer takes
    /// them) in a new buffer at `sampleRate` Hz, its channels kept: a voice's audio for an output that
    /// changed rate. Nothing when the conversion cannot be made.
    static std::shared_ptr<audio::PcmBuffer> resampleRange(const audio::PcmBuffer& source, std::int64_t first,
                                                           std::uint32_t count, double sampleRate);

    /// Main thread (any non-audio thread; reads the file). The largest absolute sample value over
    /// every channel of up to `maxFrames` frames from `startFrame` (at most to the file's end),
    /// looking at every frame below 4000 frames, else at every (frames / 4000)-th. Nothing when no
    /// frame is left from `startFrame` (or it is negative) or the read fails. Leaves the file's read
    /// position alone.
    static std::optional<float> spotPeak(audio::AudioFile& file, std::int64_t startFrame, std::uint32_t maxFrames);
};

} // namespace qv
