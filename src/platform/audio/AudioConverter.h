#pragma once
// Rate, channel and sample-format conversion between two formats (libswresample), either of a whole
// buffer in one call or of a stream in chunks. Channels follow ChannelMix's rules; surround layouts
// of 3 to 8 channels fold to stereo with the standard downmix.
// Threads: any non-audio thread; one converter is used by one thread at a time. Allocates.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/PcmBuffer.h"

struct SwrContext;

namespace qv::audio {

class AudioConverter {
public:
    /// Nothing (with `error`) when libswresample refuses the pair.
    static std::unique_ptr<AudioConverter> make(const AudioFormat& from, const AudioFormat& to,
                                                AudioError* error = nullptr);
    ~AudioConverter();

    const AudioFormat& inputFormat() const { return from_; }
    const AudioFormat& outputFormat() const { return to_; }

    /// Output frames a whole-buffer conversion of `inputFrames` needs at most.
    std::uint32_t outputCapacityFor(std::uint32_t inputFrames) const;

    /// Converts all of `input` (its frame length; format `inputFormat()`) into `output` (format
    /// `outputFormat()`), sets the output's frame length and leaves the converter ready for the next
    /// whole buffer. False when the formats do not match or the output is too small for everything.
    bool convert(const PcmBuffer& input, PcmBuffer& output, AudioError* error = nullptr);
    /// The same into a new buffer of the right capacity.
    std::shared_ptr<PcmBuffer> convert(const PcmBuffer& input, AudioError* error = nullptr);

    /// Streaming, float to float only: converts `inputFrames` of `input` (planes of the input format)
    /// and writes what is ready into `output` (planes of the output format, room for `outputCapacity`).
    /// Returns the frames written, or -1. Call with `inputFrames` 0 and `input` null to drain the tail at
    /// the end of the stream, until it returns 0: the stream then has its input's length at the output
    /// rate (rounded), however short it was (even shorter than the resampler's filter).
    std::int64_t process(const float* const* input, std::int64_t inputFrames, float* const* output,
                         std::int64_t outputCapacity);
    /// Forgets buffered input, for a new stream.
    void reset();

private:
    AudioConverter(const AudioFormat& from, const AudioFormat& to) : from_(from), to_(to) {}
    bool open(AudioError* error);

    std::int64_t drain(float* const* output, std::int64_t outputCapacity);
    /// Feeds a block of silence; the frames it lets out into `output`, or a negative error.
    int pushSilence(std::uint8_t** output, int room);

    AudioFormat from_;
    AudioFormat to_;
    SwrContext* swr_ = nullptr;
    std::int64_t inputTotal_ = 0; // frames since the last reset
    std::int64_t outputTotal_ = 0;
    std::vector<std::uint8_t> silence_;
};

} // namespace qv::audio
