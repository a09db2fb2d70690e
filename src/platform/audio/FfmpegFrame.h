#pragma once
// Turns a decoded FFmpeg frame into float planes in the stream's layout, whatever the frame holds: any
// sample format, any channel count (a damaged MPEG stream can switch between mono and stereo from one
// frame to the next) and any rate. Internal to this folder; one per decoder, any non-audio thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioConverter.h"
#include "platform/audio/AudioFormat.h"

struct AVFrame;

namespace qv::audio {

class FfmpegFrame {
public:
    explicit FfmpegFrame(const AudioFormat& stream) : stream_(stream) {}

    /// Converts `frame`; returns the frames now in `planes()` (0 for a frame that holds nothing usable).
    std::int64_t fit(const AVFrame* frame);
    float* const* planes() const { return result_; }

private:
    float* const* resample(std::int64_t& frames, float* const* in, int rate);

    AudioFormat stream_;
    std::vector<float> raw_, mixed_, out_;
    std::vector<float*> rawPlanes_, mixedPlanes_, outPlanes_;
    std::unique_ptr<AudioConverter> resampler_;
    float* const* result_ = nullptr;
};

} // namespace qv::audio
