/*
 * Converts PCM through one libswresample context that works on planar samples, one plane per
 * channel. `open` must finish before anything else can run: it sets formats and rates, then the
 * mix matrix if channel counts differ, then initialises. Whole-buffer `convert` resets the context
 * before and after its work, while `process` and `drain` carry it from chunk to chunk. Both paths
 * aim at the input length times the rate ratio, rounded, and push silence through the resampler to
 * get the last frames out.
 */
#include "platform/audio/AudioConverter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <vector>

#include "platform/audio/ChannelMix.h"
#include "platform/audio/FfmpegText.h"

namespace qv::audio {

namespace {

// Planar in both cases, so a plane pointer per channel can be passed straight to `swr_convert`.
// Whatever is not float is treated as signed 16-bit.
AVSampleFormat planarFormat(const AudioFormat& f) { return f.isFloat() ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16P; }

// Returns one row of `in` coefficients per output channel, so input i feeds output o through
// element i + in * o. With 6 channels in and 2 out, input 3 to output 1 is element 3 + 6 * 1 = 9.
std::vector<double> mixMatrix(int in, int out) {
    std::vector<double> matrix(std::size_t(in * out), 0.0);
    if (in > 2 && in <= 8 && out == 2) {
        AVChannelLayout inLayout{}, outLayout{};
        av_channel_layout_default(&inLayout, in);
        av_channel_layout_default(&outLayout, out);
        // libswresample writes 64 coefficients per output row whatever the stride: give it full rows.
        std::vector<double> full(64 * 64, 0.0);
        // Centre and surrounds enter at 0.7071, LFE at 0, and the 1.0 limit scales the rows down
        // when their sum would exceed it. For 5.1 the left row 1 + 0.7071 + 0.7071 = 2.414 becomes
        // about 0.414, 0.293 and 0.293, so full-scale input cannot clip.
        const int rc = swr_build_matrix2(&inLayout, &outLayout, M_SQRT1_2, M_SQRT1_2, 0.0, 1.0, 1.0, full.data(), 64,
                                         AV_MATRIX_ENCODING_NONE, nullptr);
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        if (rc >= 0) {
            for (int o = 0; o < out; ++o)
                for (int i = 0; i < in; ++i)
                    matrix[std::size_t(i + in * o)] = full[std::size_t(i + 64 * o)];
            return matrix;
        }
    }
    // Reached for the other channel counts and when libswresample could not build a downmix. Pairs
    // without a route keep the gain 0.
    for (const ChannelRoute& r : channelRoutes(in, out))
        matrix[std::size_t(r.from + in * r.to)] = r.gain;
    return matrix;
}

} // namespace

std::unique_ptr<AudioConverter> AudioConverter::make(const AudioFormat& from, const AudioFormat& to,
                                                     AudioError* error) {
    std::unique_ptr<AudioConverter> converter(new AudioConverter(from, to));
    // A failed `open` drops the half-built converter here, and its destructor frees whatever
    // context was allocated.
    if (!converter->open(error)) return nullptr;
    return converter;
}

AudioConverter::~AudioConverter() { swr_free(&swr_); }

bool AudioConverter::open(AudioError* error) {
    AVChannelLayout inLayout{}, outLayout{};
    // Equal channel counts pass channel k to channel k; otherwise the matrix below decides the mix.
    av_channel_layout_default(&inLayout, from_.channelCount());
    av_channel_layout_default(&outLayout, to_.channelCount());
    // libswresample takes whole-number rates, hence the rounding.
    int rc = swr_alloc_set_opts2(&swr_, &outLayout, planarFormat(to_), int(std::lround(to_.sampleRate())), &inLayout,
                                 planarFormat(from_), int(std::lround(from_.sampleRate())), 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (rc >= 0 && from_.channelCount() != to_.channelCount()) {
        const auto matrix = mixMatrix(from_.channelCount(), to_.channelCount());
        // The matrix has to be in place before `swr_init`, which builds the mixing stage from it.
        // The stride is the input channel count, matching the rows of `mixMatrix`.
        rc = swr_set_matrix(swr_, matrix.data(), from_.channelCount());
    }
    if (rc >= 0) rc = swr_init(swr_);
    if (rc < 0) {
        return setAudioError(error, AudioError::Code::conversionFailed,
                             "cannot convert " + from_.description() + " to " + to_.description() + ": " +
                                 ffmpegErrorText(rc));
    }
    return true;
}

std::uint32_t AudioConverter::outputCapacityFor(std::uint32_t inputFrames) const {
    // The 64 extra frames are headroom over the exact ratio: 441 frames from 44100 to 48000 Hz
    // give 480 + 64 = 544. The sum is done in double so that a huge input is capped at the 32-bit
    // maximum below instead of wrapping.
    const double frames = std::ceil(double(inputFrames) * to_.sampleRate() / from_.sampleRate()) + 64;
    return frames >= 4294967295.0 ? 4294967295u : std::uint32_t(frames);
}

bool AudioConverter::convert(const PcmBuffer& input, PcmBuffer& output, AudioError* error) {
    if (input.format() != from_ || output.format() != to_)
        return setAudioError(error, AudioError::Code::badArgument,
                             "conversion buffers are not in the converter's formats");
    // Drops anything a stream left behind, so a whole-buffer conversion also ends a stream in
    // progress on the same converter.
    reset();
    std::vector<const std::uint8_t*> in(std::size_t(from_.channelCount()));
    std::vector<std::uint8_t*> out(std::size_t(to_.channelCount()));
    for (int c = 0; c < from_.channelCount(); ++c)
        in[std::size_t(c)] = static_cast<const std::uint8_t*>(input.channelBytes(c));
    std::uint32_t written = 0;
    // Output pointers must be recomputed after each write, because `swr_convert` starts at the
    // address it is given and knows nothing of `written`.
    auto pointOutput = [&] {
        for (int c = 0; c < to_.channelCount(); ++c)
            out[std::size_t(c)] = static_cast<std::uint8_t*>(output.channelBytes(c)) + written * output.bytesPerFrame();
    };
    pointOutput();
    inputTotal_ = input.frameLength();
    // The exact length owed: 1000 frames from 44100 to 48000 Hz are 1088.44, so 1088. Silence
    // added later does not count towards it.
    const std::int64_t target = std::llround(double(inputTotal_) * to_.sampleRate() / from_.sampleRate());
    int rc = swr_convert(swr_, out.data(), int(output.frameCapacity()), in.data(), int(input.frameLength()));
    if (rc > 0) written += std::uint32_t(rc);
    // The tail: what the resampler holds, then silence pushed through until the input's length is out.
    for (int silent = 0; rc >= 0 && written < target && silent < 64;) {
        pointOutput();
        // Limited by the target too, so pushed silence cannot lengthen the result.
        const int room = int(std::min<std::int64_t>(output.frameCapacity() - written, target - written));
        if (room <= 0) break;
        rc = swr_convert(swr_, out.data(), room, nullptr, 0);
        // A flush that yields nothing means the filter needs more input. Only these rounds count
        // towards the 64, which bounds the loop at 64 * 256 = 16384 silent frames.
        if (rc == 0) {
            rc = pushSilence(out.data(), room);
            ++silent;
        }
        if (rc > 0) written += std::uint32_t(rc);
    }
    written = std::uint32_t(std::min<std::int64_t>(written, target));
    // A full buffer is an error only while frames are still owed; one that fits exactly succeeds.
    const bool tooSmall = written < target && written == output.frameCapacity();
    output.setFrameLength(written);
    reset();
    if (rc < 0 || tooSmall)
        return setAudioError(error, AudioError::Code::conversionFailed,
                             rc < 0 ? "conversion failed" : "the output buffer is too small for the conversion");
    return true;
}

std::shared_ptr<PcmBuffer> AudioConverter::convert(const PcmBuffer& input, AudioError* error) {
    auto output = PcmBuffer::make(to_, outputCapacityFor(input.frameLength()));
    if (!output) {
        setAudioError(error, AudioError::Code::outOfMemory, "no memory for the converted audio");
        return nullptr;
    }
    if (!convert(input, *output, error)) return nullptr;
    return output;
}

std::int64_t AudioConverter::process(const float* const* input, std::int64_t inputFrames, float* const* output,
                                     std::int64_t outputCapacity) {
    if (!from_.isFloat() || !to_.isFloat()) return -1;
    if (!input) return drain(output, outputCapacity);
    const int rc =
        swr_convert(swr_, reinterpret_cast<std::uint8_t**>(const_cast<float**>(output)), int(outputCapacity),
                    reinterpret_cast<const std::uint8_t**>(const_cast<const float**>(input)), int(inputFrames));
    if (rc < 0) return -1;
    // Counted only after success, since `drain` derives the stream's final length from this total.
    inputTotal_ += inputFrames;
    outputTotal_ += rc;
    return rc;
}

std::int64_t AudioConverter::drain(float* const* output, std::int64_t outputCapacity) {
    const std::int64_t target = std::llround(double(inputTotal_) * to_.sampleRate() / from_.sampleRate());
    // What the stream still owes, at most the caller's capacity. If 100 frames went in from 44100
    // to 48000 Hz, the target is 109; with 50 already out, 59 remain. Once nothing is owed the
    // result is 0, which tells the caller to stop.
    const std::int64_t room = std::min(outputCapacity, target - outputTotal_);
    if (room <= 0) return 0;
    auto* out = reinterpret_cast<std::uint8_t**>(const_cast<float**>(output));
    int rc = swr_convert(swr_, out, int(room), nullptr, 0);
    // A stream shorter than the filter leaves nothing to flush: push silence through until it is out.
    for (int silent = 0; rc == 0 && silent < 64; ++silent)
        rc = pushSilence(out, int(room));
    if (rc < 0) return -1;
    outputTotal_ += rc;
    return rc;
}

int AudioConverter::pushSilence(std::uint8_t** output, int room) {
    constexpr int kSilentFrames = 256;
    // Zero bytes are silence in both float and signed 16-bit. One block serves all channels,
    // because the planes are only read. `inputTotal_` is left alone, so the padding never moves
    // the target length.
    silence_.assign(std::size_t(kSilentFrames) * from_.bytesPerSample(), 0);
    std::vector<const std::uint8_t*> in(std::size_t(from_.channelCount()), silence_.data());
    return swr_convert(swr_, output, room, in.data(), kSilentFrames);
}

void AudioConverter::reset() {
    // Closing and re-initialising is the documented way to drop swresample's buffered samples.
    swr_close(swr_);
    // The context keeps its options, so formats, rates and matrix need not be set again.
    swr_init(swr_);
    inputTotal_ = 0;
    outputTotal_ = 0;
}

} // namespace qv::audio
