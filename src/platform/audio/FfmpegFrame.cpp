/*
 * Brings each decoded frame to one float plane per stream channel at the stream's rate. fit()
 * unpacks the samples in the frame's own channel count, mixes them if that count differs from the
 * stream's, then resamples if the rate differs. Each stage writes to its own buffers and hands on
 * its table of plane pointers, so a stage that is not needed costs no copy. The buffers are reused
 * from frame to frame, so what planes() returns holds only until the next fit().
 */
#include "platform/audio/FfmpegFrame.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>

#include "platform/audio/ChannelMix.h"

namespace qv::audio {

namespace {

void pointPlanes(std::vector<float>& storage, std::vector<float*>& planes, int channels, std::int64_t frames) {
    // The storage only grows, so a smaller frame reuses it. Planes are packed by the current frame
    // count (with 1152 frames, channel 1 starts at float 1152), so the pointers have to be set
    // again for each frame.
    if (storage.size() < std::size_t(channels) * std::size_t(frames))
        storage.resize(std::size_t(channels) * std::size_t(frames));
    planes.resize(std::size_t(channels));
    for (int c = 0; c < channels; ++c)
        planes[std::size_t(c)] = storage.data() + std::size_t(c) * std::size_t(frames);
}

/// Converts the frame's samples into one float plane per channel of the frame.
void copySamples(const AVFrame* frame, int channels, int count, float* const* dest) {
    const auto fmt = AVSampleFormat(frame->format);
    const bool planar = av_sample_fmt_is_planar(fmt);
    for (int c = 0; c < channels; ++c) {
        float* out = dest[c];
        // Packed formats interleave all channels in plane 0: for channel 1 of a stereo frame,
        // first is 1 and step is 2, which picks samples 1, 3, 5. Planar formats have a plane per
        // channel, read straight through.
        const int step = planar ? 1 : channels;
        const std::uint8_t* data = frame->extended_data[planar ? c : 0];
        const int first = planar ? 0 : c;
        switch (av_get_packed_sample_fmt(fmt)) {
        case AV_SAMPLE_FMT_FLT: {
            auto* s = reinterpret_cast<const float*>(data) + first;
            for (int i = 0; i < count; ++i)
                out[i] = s[i * step];
            break;
        }
        case AV_SAMPLE_FMT_DBL: {
            auto* s = reinterpret_cast<const double*>(data) + first;
            for (int i = 0; i < count; ++i)
                out[i] = float(s[i * step]);
            break;
        }
        case AV_SAMPLE_FMT_S16: {
            // Dividing by 32768 puts -32768 at -1.0 and 16384 at 0.5; the wider integer formats
            // scale the same way by their own range.
            auto* s = reinterpret_cast<const std::int16_t*>(data) + first;
            for (int i = 0; i < count; ++i)
                out[i] = float(s[i * step]) * (1.0f / 32768.0f);
            break;
        }
        case AV_SAMPLE_FMT_S32: {
            auto* s = reinterpret_cast<const std::int32_t*>(data) + first;
            for (int i = 0; i < count; ++i)
                out[i] = float(double(s[i * step]) * (1.0 / 2147483648.0));
            break;
        }
        case AV_SAMPLE_FMT_S64: {
            auto* s = reinterpret_cast<const std::int64_t*>(data) + first;
            for (int i = 0; i < count; ++i)
                out[i] = float(double(s[i * step]) * (1.0 / 9223372036854775808.0));
            break;
        }
        case AV_SAMPLE_FMT_U8: {
            // Unsigned bytes rest at 128, which is taken off before scaling: 0 gives -1.0 and 128
            // gives 0.0.
            auto* s = data + first;
            for (int i = 0; i < count; ++i)
                out[i] = (float(s[i * step]) - 128.0f) * (1.0f / 128.0f);
            break;
        }
        // A format without a case above becomes silence of the same length.
        default: std::fill(out, out + count, 0.0f);
        }
    }
}

} // namespace

std::int64_t FfmpegFrame::fit(const AVFrame* frame) {
    const int channels = stream_.channelCount();
    const int frameChannels = frame->ch_layout.nb_channels;
    const std::int64_t count = frame->nb_samples;
    // Returning 0 here leaves result_ as it was, so planes() belongs to this frame only when the
    // count is above 0.
    if (count <= 0 || frameChannels < 1 || frameChannels > AudioFormat::kMaxChannels || !frame->extended_data) return 0;
    const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame->format));
    for (int p = 0; p < (planar ? frameChannels : 1); ++p)
        if (!frame->extended_data[p]) return 0;

    // The frame's own channels first: the stream's layout is only what the first frames said.
    pointPlanes(raw_, rawPlanes_, frameChannels, count);
    copySamples(frame, frameChannels, int(count), rawPlanes_.data());
    float* const* planes = rawPlanes_.data();
    if (frameChannels != channels) {
        pointPlanes(mixed_, mixedPlanes_, channels, count);
        // Routes add into their target, since several source channels may feed one, so the planes
        // must start at zero. Only the part this frame uses is cleared.
        std::fill(mixed_.begin(), mixed_.begin() + std::ptrdiff_t(channels * count), 0.0f);
        forEachChannelRoute(frameChannels, channels, [&](ChannelRoute r) {
            for (std::int64_t i = 0; i < count; ++i)
                mixedPlanes_[std::size_t(r.to)][i] += r.gain * rawPlanes_[std::size_t(r.from)][i];
        });
        planes = mixedPlanes_.data();
    }
    std::int64_t frames = count;
    if (frame->sample_rate > 0 && frame->sample_rate != int(stream_.sampleRate())) {
        planes = resample(frames, planes, frame->sample_rate);
    }
    result_ = planes;
    return frames;
}

float* const* FfmpegFrame::resample(std::int64_t& frames, float* const* in, int rate) {
    const int channels = stream_.channelCount();
    // The converter is kept while the input rate stays the same. It is dropped before a new one is
    // made, so a failure leaves none, yields 0 frames and is tried again on the next frame.
    if (!resampler_ || resampler_->inputFormat().sampleRate() != rate) {
        resampler_.reset();
        if (auto from = AudioFormat::make(rate, channels)) resampler_ = AudioConverter::make(*from, stream_);
    }
    if (!resampler_) {
        frames = 0;
        return in;
    }
    // Each frame is converted as a piece of its own: start afresh, feed it, then drain the rest
    // with null input below.
    resampler_->reset();
    const std::int64_t capacity = std::int64_t(resampler_->outputCapacityFor(std::uint32_t(frames)));
    pointPlanes(out_, outPlanes_, channels, capacity);
    // A copy, because these pointers move on as output arrives while outPlanes_ must keep the
    // plane starts that are returned. With 1000 of 1200 frames written, the next call writes at
    // 1000 with room for 200.
    std::vector<float*> at(outPlanes_);
    std::int64_t written = resampler_->process(in, frames, at.data(), capacity);
    for (std::int64_t got = written; got > 0 && written < capacity;) {
        for (int c = 0; c < channels; ++c)
            at[std::size_t(c)] = outPlanes_[std::size_t(c)] + written;
        got = resampler_->process(nullptr, 0, at.data(), capacity - written);
        if (got > 0) written += got;
    }
    frames = std::max<std::int64_t>(written, 0);
    return outPlanes_.data();
}

} // namespace qv::audio
