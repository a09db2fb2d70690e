/*
 * Renders a whole buffer at another rate and pitch with Rubber Band's offline mode, in steps the
 * caller can spread out. The input is the source followed by a silent tail that lets the sound
 * decay; all of it is studied first, then all of it is processed, with retrieve moving finished
 * frames into out_. The last step pads and trims the output, frees the stretcher and sets done_,
 * which makes the result available. Input the constructor refuses is done at once, with a null
 * result.
 */
#include "platform/audio/OfflineStretch.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/Stretcher.h"

namespace qv::audio {

namespace {

using RubberBand::RubberBandStretcher;

// Frames handed to the library per call.
constexpr std::int64_t kBlock = 4096;


} // namespace

OfflineStretch::OfflineStretch(std::shared_ptr<const PcmBuffer> source, float rate, float cents)
    : source_(std::move(source)), rate_(std::isfinite(rate) && rate > 0 ? rate : 1.0f),
      cents_(std::isfinite(cents) ? cents : 0.0f) {
    const std::int64_t frames = source_ && source_->floatChannelData() ? source_->frameLength() : 0;
    const double sampleRate = frames > 0 ? source_->format().sampleRate() : 0;
    tail_ = std::int64_t(kTailSeconds * sampleRate);
    // nominal_ is the length the rate gives the source alone, expected_ the length with the tail.
    // 48000 frames at rate 0.5 have a nominal length of 96000.
    nominal_ = std::llround(double(frames) / double(rate_));
    expected_ = std::llround(double(frames + tail_) / double(rate_));
    // Written as a negated comparison so that a NaN sample rate is refused too. The upper limit
    // exists because a buffer's length is a 32-bit count.
    if (frames <= 0 || !(sampleRate >= 8000) || nominal_ <= 0 || expected_ > std::int64_t(UINT32_MAX)) {
        done_ = true;
        return;
    }
    out_ = PcmBuffer::make(AudioFormat::standard(sampleRate, source_->channelCount()), std::uint32_t(expected_));
    if (!out_) {
        done_ = true;
        return;
    }
    const RubberBandStretcher::Options options = RubberBandStretcher::OptionProcessOffline |
                                                 RubberBandStretcher::OptionEngineFiner |
                                                 RubberBandStretcher::OptionWindowStandard |
                                                 RubberBandStretcher::OptionPitchHighQuality |
                                                 RubberBandStretcher::OptionThreadingNever;
    // The library takes a time ratio, the inverse of the rate, and a frequency ratio: rate 2
    // becomes 0.5, and 1200 cents become 2.
    stretcher_ = std::make_unique<RubberBandStretcher>(
        std::size_t(std::lround(sampleRate)), std::size_t(source_->channelCount()), SilentStretcherLogger::make(),
        options, 1.0 / double(rate_), std::exp2(double(cents_) / 1200.0));
    stretcher_->setMaxProcessSize(std::size_t(kBlock));
    stretcher_->setExpectedInputDuration(std::size_t(frames + tail_));
}

OfflineStretch::~OfflineStretch() = default;

void OfflineStretch::retrieve() {
    const int channels = out_->channelCount();
    std::vector<float*> planes(static_cast<std::size_t>(channels));
    for (;;) {
        const int available = stretcher_->available();
        if (available <= 0) {
            if (available < 0) done_ = true; // everything has come out
            return;
        }
        // Room is measured against the allocated length, so the library never writes past the end
        // of out_. Surplus frames still have to be taken out, as the loop ends only when nothing
        // is available.
        const std::int64_t room = expected_ - retrieved_;
        if (room <= 0) {
            // The library gives what it gives; anything beyond the length the rate makes is dropped.
            std::vector<float> sink(std::size_t(available) * std::size_t(channels));
            for (int c = 0; c < channels; ++c)
                planes[std::size_t(c)] = sink.data() + std::size_t(c) * std::size_t(available);
            stretcher_->retrieve(planes.data(), std::size_t(available));
            continue;
        }
        const auto n = std::size_t(std::min<std::int64_t>(available, room));
        for (int c = 0; c < channels; ++c)
            planes[std::size_t(c)] = out_->floatChannelData()[c] + retrieved_;
        retrieved_ += std::int64_t(stretcher_->retrieve(planes.data(), n));
    }
}

bool OfflineStretch::step(std::int64_t inputFrames) {
    if (done_) return true;
    const std::int64_t frames = source_->frameLength();
    const std::int64_t total = frames + tail_;
    const int channels = source_->channelCount();
    std::vector<const float*> planes(static_cast<std::size_t>(channels));
    const std::vector<float> silence(std::size_t(kBlock), 0.0f);
    // The source's frames from `frame` on, then silence; `n` is cut where the source ends.
    auto at = [&](std::int64_t frame, std::int64_t& n) {
        // A block never mixes audio and silence: a source of 5000 frames goes in as 4096, then
        // 904, then blocks of the tail. One silent plane serves all channels, since n is at most
        // kBlock.
        const bool audio = frame < frames;
        if (audio) n = std::min(n, frames - frame);
        for (int c = 0; c < channels; ++c)
            planes[std::size_t(c)] = audio ? source_->floatChannelData()[c] + frame : silence.data();
        return planes.data();
    };
    // The study pass reads the audio once more cheaply than the stretch: it counts for a quarter.
    std::int64_t budget = std::max<std::int64_t>(inputFrames, kBlock);
    // The budget is at least one block, so every call moves on even when asked for none. A full
    // block costs 1024 here, so a budget of 4096 studies four blocks.
    while (budget > 0 && studied_ < total) {
        std::int64_t n = std::min(kBlock, total - studied_);
        const float* const* in = at(studied_, n);
        stretcher_->study(in, std::size_t(n), studied_ + n >= total);
        studied_ += n;
        budget -= n / 4;
    }
    // Reached with budget left only once the study is complete, which offline mode needs before
    // the first process call. The final flag goes with the block that reaches total, tail
    // included.
    while (budget > 0 && processed_ < total) {
        std::int64_t n = std::min(kBlock, total - processed_);
        const float* const* in = at(processed_, n);
        stretcher_->process(in, std::size_t(n), processed_ + n >= total);
        processed_ += n;
        budget -= n;
        retrieve();
    }
    if (processed_ >= total) {
        retrieve();
        done_ = true; // without threads the library has given all it will once the last block is in
    }
    if (done_) {
        // Short by a few frames at most: the end is silence. The decay is kept while it is heard.
        std::int64_t length = nominal_;
        for (int c = 0; c < out_->channelCount(); ++c) {
            float* d = out_->floatChannelData()[c];
            std::fill(d + retrieved_, d + expected_, 0.0f);
            // Searches each channel backwards for its last sample above the floor, stopping at the
            // length found so far, so the channel that decays longest decides and the result is
            // never shorter than nominal_. With a nominal length of 96000 and a last audible
            // sample at 100000, the length becomes 100001.
            for (std::int64_t i = expected_ - 1; i >= length; --i)
                if (std::fabs(d[i]) > kStretchDecayFloor) {
                    length = i + 1;
                    break;
                }
        }
        out_->setFrameLength(std::uint32_t(length));
        stretcher_.reset();
    }
    return done_;
}

// Null while work remains, so a half-filled buffer is never handed out.
std::shared_ptr<PcmBuffer> OfflineStretch::result() const { return done_ ? out_ : nullptr; }

std::shared_ptr<PcmBuffer> OfflineStretch::render(std::shared_ptr<const PcmBuffer> source, float rate, float cents) {
    OfflineStretch stretch(std::move(source), rate, cents);
    // Each step consumes some input, so the loop ends; refused input returns true on the first
    // call.
    while (!stretch.step(std::int64_t(1) << 20)) {
    }
    return stretch.result();
}

} // namespace qv::audio
