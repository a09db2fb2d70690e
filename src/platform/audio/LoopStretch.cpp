#include "platform/audio/LoopStretch.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/OfflineStretch.h"

namespace qv::audio {

namespace {

// Input beyond the second pass's seam, so that the stretcher's window there still sees audio, not the end.
constexpr double kWindowSeconds = 0.2;

} // namespace

LoopStretch::LoopStretch(const std::shared_ptr<const PcmBuffer>& source, std::uint32_t first, std::uint32_t count,
                         float rate, float cents) {
    if (!source || !source->floatChannelData() || !(rate > 0) || first >= source->frameLength()) {
        done_ = true;
        return;
    }
    count = std::min(count, source->frameLength() - first);
    const double sampleRate = source->format().sampleRate();
    pass_ = std::uint32_t(std::llround(double(count) / double(rate)));
    seam_ = std::min(std::uint32_t(kSeamSeconds * sampleRate), pass_ / 4);
    if (count == 0 || seam_ == 0) {
        done_ = true;
        return;
    }
    // The range again and again, until the second pass's seam and a window after it.
    const double wanted = double(count) + double(seam_) * double(rate) + kWindowSeconds * sampleRate;
    if (wanted > double(UINT32_MAX / 2)) {
        done_ = true;
        return;
    }
    auto input = PcmBuffer::make(source->format(), std::uint32_t(std::ceil(wanted)));
    if (!input) {
        done_ = true;
        return;
    }
    input->setFrameLength(input->frameCapacity());
    for (int c = 0; c < source->channelCount(); ++c) {
        const float* from = source->floatChannelData()[c] + first;
        float* to = input->floatChannelData()[c];
        for (std::uint32_t done = 0; done < input->frameLength();) {
            const std::uint32_t n = std::min(count, input->frameLength() - done);
            std::copy(from, from + n, to + done);
            done += n;
        }
    }
    stretch_ = std::make_unique<OfflineStretch>(std::move(input), rate, cents);
}

LoopStretch::~LoopStretch() = default;

bool LoopStretch::step(std::int64_t inputFrames) {
    if (done_) return true;
    if (!stretch_->step(inputFrames)) return false;
    if (const auto stretched = stretch_->result(); stretched && stretched->frameLength() >= pass_ + seam_)
        makeSeam(*stretched);
    stretch_.reset();
    done_ = true;
    return true;
}

void LoopStretch::makeSeam(const PcmBuffer& stretched) {
    const int channels = stretched.channelCount();
    // a: the first pass's start, which what follows the seam goes on from; b: the second pass's start,
    // which goes on from the first pass's end.
    double ab = 0, aa = 0, bb = 0;
    for (int c = 0; c < channels; ++c) {
        const float* d = stretched.floatChannelData()[c];
        for (std::uint32_t j = 0; j < seam_; ++j) {
            const double a = d[j], b = d[pass_ + j];
            ab += a * b;
            aa += a * a;
            bb += b * b;
        }
    }
    // Silence on either side: any fade is smooth.
    const double correlation = aa > 1e-12 && bb > 1e-12 ? ab / std::sqrt(aa * bb) : 1.0;
    if (correlation < kMinSeamCorrelation) return;
    auto out = PcmBuffer::make(stretched.format(), pass_ + seam_);
    if (!out) return;
    out->setFrameLength(pass_ + seam_);
    for (int c = 0; c < channels; ++c) {
        const float* d = stretched.floatChannelData()[c];
        float* o = out->floatChannelData()[c];
        std::copy(d, d + pass_, o);
        for (std::uint32_t j = 0; j < seam_; ++j) {
            const double theta = M_PI / 2 * (double(j) + 0.5) / double(seam_);
            // The sum of two sides with this correlation keeps the level they share.
            const double k = 1.0 / std::sqrt(1.0 + correlation * std::sin(2 * theta));
            o[pass_ + j] = float(k * (std::sin(theta) * d[j] + std::cos(theta) * d[pass_ + j]));
        }
    }
    result_ = Result{std::move(out), seam_, pass_};
}

LoopStretch::Result LoopStretch::render(const std::shared_ptr<const PcmBuffer>& source, std::uint32_t first,
                                        std::uint32_t count, float rate, float cents) {
    LoopStretch stretch(source, first, count, rate, cents);
    while (!stretch.step(std::int64_t(1) << 20)) {
    }
    return stretch.result();
}

} // namespace qv::audio
