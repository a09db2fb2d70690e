#include "platform/audio/TimePitch.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/RenderThread.h"
#include "platform/audio/SincResampler.h"
#include "platform/audio/Stretcher.h"

namespace qv::audio {

namespace {

using RubberBand::RubberBandStretcher;

constexpr double kMaxStretcherSampleRate = 192000;
const double kMaxPitchScale = std::exp2(TimePitch::kMaxPitchCents / 1200.0);
constexpr int kMaxLoopsPerRender = 100000; // never spin on a stretcher that stops producing

// Catmull-Rom through p0..p3, between p1 (t = 0) and p2 (t = 1).
inline float cubic(float p0, float p1, float p2, float p3, float t) {
    return p1 + 0.5f * t * (p2 - p0 + t * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 + t * (3.0f * (p1 - p2) + p3 - p0)));
}

} // namespace

// Everything the audio thread renders with, built for one format.
class TimePitch::State {
public:
    State(double sampleRate, int maxFrames, int channels);
    void reset();
    void render(float* const* out, int channelCount, int frames, PullSource& input, double rate, double cents,
                bool bypass, bool restart) noexcept;

private:
    enum class Path { none, bypass, stretcher, tape };

    void applyRatios(double timeRatio, double pitchScale) noexcept;
    void startStretcher(double timeRatio, double pitchScale) noexcept;
    void startTape() noexcept;
    int renderStretcher(float* const* out, int frames, PullSource& input, double timeRatio, double pitchScale) noexcept;
    void renderTape(float* const* out, int frames, PullSource& input, double rate) noexcept;
    void pullInput(PullSource& input, float* const* dest, int frames) noexcept;

    double sampleRate_ = 48000;
    int channels_ = 0;
    int chunk_ = 0; // frames per pull and per stretcher process call
    bool stretcherUsable_ = false;
    std::unique_ptr<RubberBandStretcher> stretcher_;
    SincResampler resampler_; // shifts the pitch ahead of the stretcher
    double appliedTimeRatio_ = 1, appliedPitchScale_ = 1;
    int discard_ = 0; // stretcher output frames still to drop after a start
    Path path_ = Path::none;

    std::vector<float> storage_;
    std::vector<float*> in_;      // chunk_ frames per channel: pulled input
    std::vector<float*> scratch_; // chunk_ frames per channel: the stretcher's discarded start
    std::vector<float*> outPtr_;  // per channel, offset into the caller's buffers
    std::vector<float*> sink_;    // pull targets for channels the caller did not pass

    // Tape path: per channel, a window of input with one frame of history before the read position.
    std::vector<float> tapeStorage_;
    std::vector<float*> tape_;
    std::vector<float*> tapeFill_;
    int tapeCapacity_ = 0;
    int tapeHave_ = 0;   // frames held in the window
    double tapePos_ = 1; // read position in the window (frames), always >= 1
};

TimePitch::TimePitch() = default;
TimePitch::~TimePitch() = default;

void TimePitch::warmUp() {
    static std::once_flag once;
    std::call_once(once, [] {
        TimePitch stage;
        const RetiredState unused = stage.prepare(48000, 512, 2);
        (void)unused;
    });
}

int TimePitch::liveStretcherOptions() {
    return RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFiner |
           RubberBandStretcher::OptionWindowShort | RubberBandStretcher::OptionThreadingNever;
}

void TimePitch::setRate(float rate) {
    rate_.store(std::isnan(rate) ? 1.0f : std::clamp(rate, kMinRate, kMaxRate), std::memory_order_relaxed);
}

void TimePitch::setPitch(float cents) {
    pitch_.store(std::isnan(cents) ? 0.0f : std::clamp(cents, kMinPitchCents, kMaxPitchCents),
                 std::memory_order_relaxed);
}

void TimePitch::setBypass(bool b) {
    if (b != bypass()) restart_.store(true, std::memory_order_release);
    VariableRateProcessor::setBypass(b);
}

RetiredState TimePitch::prepare(double sampleRate, int maxFrames, int channels) {
    return state_.swap(std::make_unique<State>(sampleRate, maxFrames, channels));
}

void TimePitch::reset() {
    if (State* s = state_.owned()) s->reset();
}

TimePitch::State::State(double sampleRate, int maxFrames, int channels) {
    sampleRate_ = sampleRate > 0 ? sampleRate : 48000;
    channels_ = std::clamp(channels, 1, kMaxChannels);
    chunk_ = std::max(maxFrames, 1);
    const auto ch = static_cast<std::size_t>(channels_);
    const auto chunk = static_cast<std::size_t>(chunk_);

    storage_.assign(ch * chunk * 3, 0.0f);
    in_.resize(ch);
    scratch_.resize(ch);
    sink_.resize(ch);
    outPtr_.resize(ch);
    for (std::size_t c = 0; c < ch; ++c) {
        in_[c] = storage_.data() + c * chunk;
        scratch_[c] = storage_.data() + (ch + c) * chunk;
        sink_[c] = storage_.data() + (2 * ch + c) * chunk;
    }

    tapeCapacity_ = 2 * chunk_ + 8;
    tapeStorage_.assign(ch * static_cast<std::size_t>(tapeCapacity_), 0.0f);
    tape_.resize(ch);
    tapeFill_.resize(ch);
    for (std::size_t c = 0; c < ch; ++c)
        tape_[c] = tapeStorage_.data() + c * static_cast<std::size_t>(tapeCapacity_);

    stretcherUsable_ = sampleRate_ >= 8000 && sampleRate_ <= kMaxStretcherSampleRate;
    if (stretcherUsable_) {
        // R3 in its single-window mode: the cheapest of the library's real-time forms (3 times less CPU
        // than R3's standard mode, a shorter start delay; R2 costs about the same and sounds a little
        // further from the offline best, bench/engine_stretch). The stretcher only changes durations: the
        // pitch is shifted ahead of it by our own
        // resampler, at about a tenth of the cost of the library's, so its pitch stays at 1 and the
        // consistency option (which would keep the library's resampler running) is not needed.
        const auto options = RubberBandStretcher::Options(liveStretcherOptions());
        // Built at the widest ratio it will serve, so buffers that depend on it are sized now.
        stretcher_ = std::make_unique<RubberBandStretcher>(static_cast<std::size_t>(std::lround(sampleRate_)), ch,
                                                           SilentStretcherLogger::make(), options,
                                                           kMaxPitchScale / kMinStretchRate, 1.0);
        stretcher_->setMaxProcessSize(chunk);
    }
    resampler_.prepare(channels_, chunk_, kMaxPitchScale);
}

void TimePitch::State::reset() {
    if (stretcher_) stretcher_->reset();
    path_ = Path::none;
    discard_ = 0;
}

// One frame of silent history; the read position sits on the first frame pulled next.
void TimePitch::State::startTape() noexcept {
    for (int c = 0; c < channels_; ++c)
        tape_[c][0] = 0.0f;
    tapeHave_ = 1;
    tapePos_ = 1.0;
}

void TimePitch::State::pullInput(PullSource& input, float* const* dest, int frames) noexcept {
    input.pull(dest, channels_, frames);
}

// The resampler takes `pitchScale` input frames per frame (shifting the pitch and shortening by that
// factor), and the stretcher lengthens by the same factor on top of the time ratio.
void TimePitch::State::applyRatios(double timeRatio, double pitchScale) noexcept {
    stretcher_->setTimeRatio(timeRatio * pitchScale);
    resampler_.setStep(pitchScale);
    appliedTimeRatio_ = timeRatio;
    appliedPitchScale_ = pitchScale;
}

void TimePitch::State::startStretcher(double timeRatio, double pitchScale) noexcept {
    stretcherStarts_.fetch_add(1, std::memory_order_relaxed);
    stretcher_->reset();
    resampler_.reset();
    applyRatios(timeRatio, pitchScale);
    for (int c = 0; c < channels_; ++c)
        std::memset(in_[c], 0, sizeof(float) * static_cast<std::size_t>(chunk_));
    int pad = static_cast<int>(stretcher_->getPreferredStartPad());
    while (pad > 0) {
        const int n = std::min(pad, chunk_);
        stretcher_->process(in_.data(), static_cast<std::size_t>(n), false);
        pad -= n;
    }
    discard_ = static_cast<int>(stretcher_->getStartDelay());
}

// Returns the frames written to out[0 .. frames).
int TimePitch::State::renderStretcher(float* const* out, int frames, PullSource& input, double timeRatio,
                                      double pitchScale) noexcept {
    if (timeRatio != appliedTimeRatio_ || pitchScale != appliedPitchScale_) applyRatios(timeRatio, pitchScale);
    int produced = 0;
    for (int loops = 0; produced < frames && loops < kMaxLoopsPerRender; ++loops) {
        const int available = stretcher_->available();
        if (available > 0) {
            if (discard_ > 0) {
                const int n = std::min({available, discard_, chunk_});
                stretcher_->retrieve(scratch_.data(), static_cast<std::size_t>(n));
                discard_ -= n;
                continue;
            }
            const int n = std::min({available, frames - produced, chunk_});
            for (int c = 0; c < channels_; ++c)
                outPtr_[c] = out[c] + produced;
            stretcher_->retrieve(outPtr_.data(), static_cast<std::size_t>(n));
            produced += n;
            continue;
        }
        const std::size_t required = stretcher_->getSamplesRequired();
        const int n = required > 0 ? static_cast<int>(std::min<std::size_t>(required, std::size_t(chunk_)))
                                   : std::min(chunk_, 64);
        resampler_.render(in_.data(), n, input);
        stretcher_->process(in_.data(), static_cast<std::size_t>(n), false);
    }
    return produced;
}

void TimePitch::State::renderTape(float* const* out, int frames, PullSource& input, double rate) noexcept {
    int produced = 0;
    while (produced < frames) {
        const int fit = static_cast<int>((tapeCapacity_ - 4 - tapePos_) / rate) + 1;
        const int m = std::clamp(fit, 1, frames - produced);
        const int need = static_cast<int>(std::floor(tapePos_ + (m - 1) * rate)) + 3;
        while (tapeHave_ < need) {
            const int n = std::min(need - tapeHave_, chunk_);
            for (int c = 0; c < channels_; ++c)
                tapeFill_[c] = tape_[c] + tapeHave_;
            pullInput(input, tapeFill_.data(), n);
            tapeHave_ += n;
        }
        for (int c = 0; c < channels_; ++c) {
            const float* s = tape_[c];
            float* o = out[c] + produced;
            double pos = tapePos_;
            for (int k = 0; k < m; ++k, pos += rate) {
                const int i = static_cast<int>(pos);
                const auto t = static_cast<float>(pos - i);
                o[k] = cubic(s[i - 1], s[i], s[i + 1], s[i + 2], t);
            }
        }
        tapePos_ += m * rate;
        const int keep = static_cast<int>(tapePos_) - 1; // drop all but one frame of history
        if (keep >= tapeHave_) {
            // Fast rates step past frames not pulled yet: pull and drop them, so the next pulled frame
            // is the history frame at the front of the window.
            for (int skip = keep - tapeHave_; skip > 0;) {
                const int n = std::min(skip, chunk_);
                pullInput(input, sink_.data(), n);
                skip -= n;
            }
            tapeHave_ = 0;
        } else if (keep > 0) {
            for (int c = 0; c < channels_; ++c) {
                std::memmove(tape_[c], tape_[c] + keep, sizeof(float) * static_cast<std::size_t>(tapeHave_ - keep));
            }
            tapeHave_ -= keep;
        }
        tapePos_ -= keep;
        produced += m;
    }
}

void TimePitch::render(float* const* out, int channelCount, int frames, PullSource& input) noexcept {
    if (frames <= 0) return;
    if (RenderThread::active()) renderThreadCalls_.fetch_add(1, std::memory_order_relaxed);
    State* state = state_.live();
    if (!state) {
        for (int c = 0; c < channelCount; ++c)
            std::memset(out[c], 0, sizeof(float) * static_cast<std::size_t>(frames));
        return;
    }
    const bool restart = restart_.exchange(false, std::memory_order_acquire);
    state->render(out, channelCount, frames, input, rate_.load(std::memory_order_relaxed),
                  pitch_.load(std::memory_order_relaxed), bypass(), restart);
}

void TimePitch::State::render(float* const* out, int channelCount, int frames, PullSource& input, double rate,
                              double cents, bool bypass, bool restart) noexcept {
    if (restart) path_ = Path::none;
    const bool neutral = rate == 1.0 && cents == 0.0;
    const Path want = bypass || neutral                                                        ? Path::bypass
                      : stretcherUsable_ && rate >= kMinStretchRate && rate <= kMaxStretchRate ? Path::stretcher
                                                                                               : Path::tape;

    // Work in our own channel set; caller channels we were not prepared for get silence, prepared
    // channels the caller did not pass go to a sink.
    float* dest[kMaxChannels];
    for (int c = 0; c < channels_; ++c)
        dest[c] = c < channelCount ? out[c] : sink_[c];
    for (int c = channels_; c < channelCount; ++c) {
        std::memset(out[c], 0, sizeof(float) * static_cast<std::size_t>(frames));
    }

    const double timeRatio = 1.0 / rate;
    const double pitchScale = std::exp2(cents / 1200.0);
    if (want != path_) {
        if (want == Path::stretcher) startStretcher(timeRatio, pitchScale);
        if (want == Path::tape) startTape();
        path_ = want;
    }

    // Pieces of at most chunk_ frames, so that pulls and sinks stay within what prepare sized.
    for (int offset = 0; offset < frames; offset += chunk_) {
        const int n = std::min(chunk_, frames - offset);
        float* piece[kMaxChannels];
        for (int c = 0; c < channels_; ++c)
            piece[c] = dest[c] == sink_[c] ? sink_[c] : dest[c] + offset;
        switch (path_) {
        case Path::bypass: pullInput(input, piece, n); break;
        case Path::tape: renderTape(piece, n, input, rate); break;
        case Path::stretcher: {
            const int got = renderStretcher(piece, n, input, timeRatio, pitchScale);
            for (int c = 0; c < channels_; ++c) {
                std::memset(piece[c] + got, 0, sizeof(float) * static_cast<std::size_t>(n - got));
            }
            break;
        }
        case Path::none: break;
        }
    }
}

} // namespace qv::audio
