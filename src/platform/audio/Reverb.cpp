#include "platform/audio/Reverb.h"

#include "platform/audio/BypassCrossfade.h"
#include "platform/audio/DenormalGuard.h"
#include "platform/audio/Floats4.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace qv::audio {

namespace {

// Delay lengths of the network at 44.1 kHz (combs spread over 25 to 37 ms so their echoes rarely meet),
// scaled by the sample rate and the preset's size. Odd channels add kStereoSpread.
constexpr float kTuningRate = 44100.0f;
constexpr int kCombLength[Reverb::kCombs] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassLength[Reverb::kAllpasses] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;

struct PresetTuning {
    float rt60;       // seconds for the low end of the tail to fall by 60 dB
    float damping;    // 0..1: how much faster the highs die than the lows
    float preDelayMs; // gap before the tail starts
    float size;       // delay length scale: smaller = denser, more coloured early tail
    float diffusion;  // all-pass feedback: echo density
    float levelDB;    // tail level relative to an equal-energy tail
};

// A hall: long, fairly warm, with a clear gap before the tail. A plate: bright, dense, no gap, medium
// decay. A room: short and dark with a small gap.
constexpr PresetTuning kPresets[] = {
    /* mediumHall */ {1.9f, 0.30f, 20.0f, 1.00f, 0.60f, -2.0f},
    /* plate      */ {1.3f, 0.10f, 0.0f, 0.45f, 0.75f, -2.0f},
    /* mediumRoom */ {0.7f, 0.50f, 6.0f, 0.60f, 0.50f, -3.0f},
};
constexpr float kMaxPreDelayMs = 20.0f;
constexpr float kMaxSize = 1.0f;

constexpr double kMixGlideSeconds = 0.02;
constexpr double kPresetFadeSeconds = 0.01;

const PresetTuning& tuning(ReverbPreset p) {
    const auto i = static_cast<std::size_t>(p);
    return kPresets[i < std::size(kPresets) ? i : 0];
}

std::uint32_t scaledLength(int base, double sampleRate, double size, bool odd) {
    const double r = sampleRate / kTuningRate;
    const double len = std::round(base * size * r) + (odd ? std::round(kStereoSpread * r) : 0.0);
    return static_cast<std::uint32_t>(std::max(1.0, len));
}

} // namespace

// The tanks and everything else the audio thread renders with, built for one format.
class Reverb::State {
public:
    State(double sampleRate, int maxFrames, int channels);
    void restart() noexcept;
    void process(float* const* channels, int channelCount, int frames, bool bypass, ReverbPreset preset,
                 double mixTarget) noexcept;

private:
    struct Line {             // a delay line inside the arena
        std::uint32_t offset; // start in the arena
        std::uint32_t length; // current length (frames), at most its capacity
        std::uint32_t pos;
        bool stale; // frames from pos to the end hold an old tail: zero them before reading
    };
    struct Tank {
        Line preDelay;
        Line comb[kCombs];
        float combFilter[kCombs];
        Line allpass[kAllpasses];
    };
    // A preset at this rate: its gains, and its line lengths for even and odd channels.
    struct Tuning {
        float combFeedback[kCombs];
        float damping;
        float allpassFeedback;
        float inputGain;
        std::uint32_t preDelay;
        std::uint32_t comb[2][kCombs];
        std::uint32_t allpass[2][kAllpasses];
    };

    static Tuning tune(ReverbPreset preset, double sampleRate);
    void processActive(float* const* channels, int channelCount, int frames, ReverbPreset wanted,
                       double mixTarget) noexcept;
    void startTail(ReverbPreset preset) noexcept;
    void runTank(Tank& tank, const float* in, float* wet, int frames) noexcept;

    double sampleRate_ = 48000;
    int channels_ = 0;
    int maxFrames_ = 0;
    std::vector<float> arena_; // every delay line of every channel
    std::vector<Tank> tanks_;
    std::vector<float> wet_;                // maxFrames_ frames of one channel's tail, then its pre-delayed input
    std::vector<float> combScratch_;        // maxFrames_ frames of each comb's filter
    std::vector<double> dryGain_, wetGain_; // per frame of a piece, while the mix or the tail moves
    std::array<Tuning, 3> tunings_{};
    const Tuning* tuning_ = nullptr;
    ReverbPreset applied_ = ReverbPreset::mediumHall;
    double tankGain_ = 1; // fade of the tail around a preset change
    double mixNow_ = 0;
    double mixCoef_ = 0;  // one-pole coefficient per frame of the mix glide
    double fadeStep_ = 0; // tail fade per frame
    BypassCrossfade bypassFade_;
    bool fresh_ = true; // next process starts from an empty tail with the current settings
};

Reverb::Reverb() = default;
Reverb::~Reverb() = default;

void Reverb::setWetDryMix(float percent) {
    mix_.store(std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f), std::memory_order_relaxed);
}

RetiredState Reverb::prepare(double sampleRate, int maxFrames, int channels) {
    return state_.swap(std::make_unique<State>(sampleRate, maxFrames, channels));
}

void Reverb::reset() {
    if (State* s = state_.owned()) s->restart();
}

void Reverb::process(float* const* channels, int channelCount, int frames) noexcept {
    if (State* s = state_.live()) s->process(channels, channelCount, frames, bypass(), preset(), wetDryMix() / 100.0);
}

Reverb::State::State(double sampleRate, int maxFrames, int channels) {
    sampleRate_ = sampleRate > 0 ? sampleRate : 48000;
    channels_ = std::clamp(channels, 1, kMaxChannels);
    maxFrames_ = std::max(maxFrames, 1);
    bypassFade_.prepare(maxFrames_, channels_);
    wet_.assign(static_cast<std::size_t>(maxFrames_) * 2, 0.0f);
    combScratch_.assign(static_cast<std::size_t>(maxFrames_) * kCombs, 0.0f);
    dryGain_.assign(static_cast<std::size_t>(maxFrames_), 0.0);
    wetGain_.assign(static_cast<std::size_t>(maxFrames_), 0.0);

    // Every line gets the capacity of the largest preset; presets only shorten them.
    tanks_.assign(static_cast<std::size_t>(channels_), Tank{});
    std::uint32_t used = 0;
    auto place = [&used](Line& line, std::uint32_t capacity) {
        line = Line{used, capacity, 0, false};
        used += capacity;
    };
    for (int c = 0; c < channels_; ++c) {
        Tank& t = tanks_[static_cast<std::size_t>(c)];
        const bool odd = c % 2 == 1;
        place(t.preDelay, static_cast<std::uint32_t>(std::ceil(kMaxPreDelayMs * 0.001 * sampleRate_)) + 1);
        for (int i = 0; i < kCombs; ++i)
            place(t.comb[i], scaledLength(kCombLength[i], sampleRate_, kMaxSize, odd));
        for (int i = 0; i < kAllpasses; ++i) {
            place(t.allpass[i], scaledLength(kAllpassLength[i], sampleRate_, kMaxSize, odd));
        }
    }
    arena_.assign(used, 0.0f);
    for (std::size_t i = 0; i < tunings_.size(); ++i)
        tunings_[i] = tune(static_cast<ReverbPreset>(i), sampleRate_);
    tuning_ = &tunings_[0];
    mixCoef_ = 1.0 - std::exp(-1.0 / (kMixGlideSeconds * sampleRate_));
    fadeStep_ = 1.0 / (kPresetFadeSeconds * sampleRate_);
}

void Reverb::State::restart() noexcept {
    fresh_ = true;
    bypassFade_.restart();
}

// The gains and line lengths of `preset`. Comb gain for the decay time: a loop of L frames loses 60 dB in
// rt60 seconds. The energy a comb gives white noise is the mean over frequency of 1 / (1 - |loop gain|^2),
// the loop gain being the feedback times the damping low-pass.
Reverb::State::Tuning Reverb::State::tune(ReverbPreset preset, double sampleRate) {
    const PresetTuning& s = tuning(preset);
    Tuning t{};
    t.preDelay = static_cast<std::uint32_t>(std::lround(s.preDelayMs * 0.001 * sampleRate));
    for (int odd = 0; odd < 2; ++odd) {
        for (int i = 0; i < kCombs; ++i)
            t.comb[odd][i] = scaledLength(kCombLength[i], sampleRate, s.size, odd == 1);
        for (int i = 0; i < kAllpasses; ++i)
            t.allpass[odd][i] = scaledLength(kAllpassLength[i], sampleRate, s.size, odd == 1);
    }
    constexpr int kProbes = 64;
    const double d = s.damping;
    double energy = 0;
    for (int i = 0; i < kCombs; ++i) {
        const double len = t.comb[0][i];
        const double g = std::pow(10.0, -3.0 * len / (sampleRate * s.rt60));
        t.combFeedback[i] = static_cast<float>(g);
        for (int k = 0; k < kProbes; ++k) {
            const double w = std::numbers::pi * (k + 0.5) / kProbes;
            const double lowPass = (1 - d) * (1 - d) / (1 - 2 * d * std::cos(w) + d * d);
            energy += 1.0 / (1.0 - g * g * lowPass) / kProbes;
        }
    }
    t.damping = s.damping;
    t.allpassFeedback = s.diffusion;
    // White noise in gives a tail of about the input's energy, trimmed by the preset's level.
    t.inputGain = static_cast<float>(std::pow(10.0, s.levelDB / 20.0) / std::sqrt(energy));
    return t;
}

// An empty tail for `preset`: every line restarts at its beginning, stale, at the preset's length.
void Reverb::State::startTail(ReverbPreset preset) noexcept {
    const auto index = static_cast<std::size_t>(preset);
    tuning_ = &tunings_[index < tunings_.size() ? index : 0];
    applied_ = preset;
    auto restartLine = [](Line& l, std::uint32_t length) {
        l.length = length;
        l.pos = 0;
        l.stale = true;
    };
    for (std::size_t c = 0; c < tanks_.size(); ++c) {
        Tank& t = tanks_[c];
        const std::size_t odd = c % 2;
        restartLine(t.preDelay, tuning_->preDelay);
        for (int i = 0; i < kCombs; ++i)
            restartLine(t.comb[i], tuning_->comb[odd][i]);
        for (int i = 0; i < kAllpasses; ++i)
            restartLine(t.allpass[i], tuning_->allpass[odd][i]);
        std::fill(std::begin(t.combFilter), std::end(t.combFilter), 0.0f);
    }
}

namespace {
// Moves a line on by `run` frames; its first pass ends when it wraps.
template <class Line> void advance(Line& l, int run) {
    l.pos += static_cast<std::uint32_t>(run);
    if (l.pos == l.length) {
        l.pos = 0;
        l.stale = false;
    }
}
} // namespace

void Reverb::State::runTank(Tank& t, const float* in, float* wet, int frames) noexcept {
    float* pre = wet_.data() + maxFrames_;
    float* a = arena_.data();
    const float gain = tuning_->inputGain;
    if (t.preDelay.length == 0) {
        for (int n = 0; n < frames; ++n)
            pre[n] = in[n] * gain;
    } else {
        Line& l = t.preDelay;
        for (int n = 0; n < frames;) {
            const int run = std::min(frames - n, static_cast<int>(l.length - l.pos));
            float* b = a + l.offset + l.pos;
            if (l.stale) std::memset(b, 0, sizeof(float) * static_cast<std::size_t>(run));
            for (int j = 0; j < run; ++j) {
                pre[n + j] = b[j];
                b[j] = in[n + j] * gain;
            }
            advance(l, run);
            n += run;
        }
    }
    // Each comb's damping filter is a serial chain from sample to sample, so a comb alone waits on its
    // own latency: all eight chains run interleaved in one pass (two four-lane registers' worth), which
    // keeps the core busy. What feeds back into the lines and the tail's sum (in comb order) go four
    // frames at a time after them, as a frame reads and writes only its own place in a line. Runs are
    // cut where a line wraps, so the inner loops have no branch.
    const float damp = tuning_->damping;
    const float undamp = 1.0f - damp;
    static_assert(kCombs == 8);
    Line* l = t.comb;
    const float* fb = tuning_->combFeedback;
    v4 fbv[kCombs];
    for (int k = 0; k < kCombs; ++k)
        fbv[k] = v4{fb[k], fb[k], fb[k], fb[k]};
    float f0 = t.combFilter[0], f1 = t.combFilter[1], f2 = t.combFilter[2], f3 = t.combFilter[3];
    float f4 = t.combFilter[4], f5 = t.combFilter[5], f6 = t.combFilter[6], f7 = t.combFilter[7];
    float* o[kCombs]; // each filter's outputs of a run
    for (int k = 0; k < kCombs; ++k)
        o[k] = combScratch_.data() + static_cast<std::ptrdiff_t>(k) * maxFrames_;
    float *o0 = o[0], *o1 = o[1], *o2 = o[2], *o3 = o[3], *o4 = o[4], *o5 = o[5], *o6 = o[6], *o7 = o[7];
    for (int n = 0; n < frames;) {
        int run = frames - n;
        for (int k = 0; k < kCombs; ++k)
            run = std::min(run, static_cast<int>(l[k].length - l[k].pos));
        float* b[kCombs];
        for (int k = 0; k < kCombs; ++k) {
            b[k] = a + l[k].offset + l[k].pos;
            if (l[k].stale) std::memset(b[k], 0, sizeof(float) * static_cast<std::size_t>(run));
        }
        float *b0 = b[0], *b1 = b[1], *b2 = b[2], *b3 = b[3], *b4 = b[4], *b5 = b[5], *b6 = b[6], *b7 = b[7];
        for (int j = 0; j < run; ++j) {
            f0 = b0[j] * undamp + f0 * damp;
            f1 = b1[j] * undamp + f1 * damp;
            f2 = b2[j] * undamp + f2 * damp;
            f3 = b3[j] * undamp + f3 * damp;
            f4 = b4[j] * undamp + f4 * damp;
            f5 = b5[j] * undamp + f5 * damp;
            f6 = b6[j] * undamp + f6 * damp;
            f7 = b7[j] * undamp + f7 * damp;
            o0[j] = f0;
            o1[j] = f1;
            o2[j] = f2;
            o3[j] = f3;
            o4[j] = f4;
            o5[j] = f5;
            o6[j] = f6;
            o7[j] = f7;
        }
        const float* x = pre + n;
        float* w = wet + n;
        int j = 0;
        for (; j + 4 <= run; j += 4) {
            const v4 in = load4(x + j);
            v4 sum = load4(b0 + j);
            store4(b0 + j, in + load4(o0 + j) * fbv[0]);
            for (int k = 1; k < kCombs; ++k) {
                sum += load4(b[k] + j);
                store4(b[k] + j, in + load4(o[k] + j) * fbv[k]);
            }
            store4(w + j, sum);
        }
        for (; j < run; ++j) {
            const float in = x[j];
            float sum = b0[j];
            b0[j] = in + o0[j] * fb[0];
            for (int k = 1; k < kCombs; ++k) {
                sum += b[k][j];
                b[k][j] = in + o[k][j] * fb[k];
            }
            w[j] = sum;
        }
        for (int k = 0; k < kCombs; ++k)
            advance(l[k], run);
        n += run;
    }
    t.combFilter[0] = f0;
    t.combFilter[1] = f1;
    t.combFilter[2] = f2;
    t.combFilter[3] = f3;
    t.combFilter[4] = f4;
    t.combFilter[5] = f5;
    t.combFilter[6] = f6;
    t.combFilter[7] = f7;
    const float g = tuning_->allpassFeedback;
    const v4 gv = {g, g, g, g};
    for (int i = 0; i < kAllpasses; ++i) {
        Line& l = t.allpass[i];
        for (int n = 0; n < frames;) {
            const int run = std::min(frames - n, static_cast<int>(l.length - l.pos));
            float* b = a + l.offset + l.pos;
            if (l.stale) std::memset(b, 0, sizeof(float) * static_cast<std::size_t>(run));
            float* w = wet + n;
            // A frame reads and writes only its own place in the line and the tail: four at a time,
            // each the same arithmetic as one alone.
            int j = 0;
            for (; j + 4 <= run; j += 4) {
                const v4 d = load4(b + j);
                const v4 v = load4(w + j) + gv * d;
                store4(w + j, d - gv * v);
                store4(b + j, v);
            }
            for (; j < run; ++j) {
                const float d = b[j];
                const float v = w[j] + g * d;
                w[j] = d - g * v;
                b[j] = v;
            }
            advance(l, run);
            n += run;
        }
    }
}

void Reverb::State::process(float* const* channels, int channelCount, int frames, bool bypass, ReverbPreset preset,
                            double mixTarget) noexcept {
    if (frames <= 0) return;
    const BypassCrossfade::Step step = bypassFade_.next(bypass);
    if (step == BypassCrossfade::Step::skip) return;
    ScopedFlushDenormals ftz;
    channelCount = std::min(channelCount, channels_);
    if (step == BypassCrossfade::Step::run) {
        processActive(channels, channelCount, frames, preset, mixTarget);
        return;
    }
    bypassFade_.fade(channels, channelCount, frames, step == BypassCrossfade::Step::fadeOut,
                     [&](float* const* part, int count, int n) { processActive(part, count, n, preset, mixTarget); });
    if (step == BypassCrossfade::Step::fadeOut) fresh_ = true; // the tail is stale from here on
}

void Reverb::State::processActive(float* const* channels, int channelCount, int frames, ReverbPreset wanted,
                                  double mixTarget) noexcept {
    if (fresh_) {
        startTail(wanted);
        tankGain_ = 1;
        mixNow_ = mixTarget;
        fresh_ = false;
    }

    float* wet = wet_.data();
    for (int offset = 0; offset < frames; offset += maxFrames_) {
        const int n = std::min(maxFrames_, frames - offset);
        if (wanted != applied_ && tankGain_ == 0.0) startTail(wanted);
        const double fadeTarget = wanted != applied_ ? 0.0 : 1.0;
        // While the mix glides or the tail fades, the gains move the same way on every channel: worked
        // out once per piece.
        const bool settled = mixNow_ == mixTarget && tankGain_ == fadeTarget;
        if (!settled) {
            double m = mixNow_, f = tankGain_;
            for (int k = 0; k < n; ++k) {
                m += (mixTarget - m) * mixCoef_;
                f = fadeTarget > f ? std::min(1.0, f + fadeStep_) : std::max(fadeTarget, f - fadeStep_);
                dryGain_[static_cast<std::size_t>(k)] = 1.0 - m;
                wetGain_[static_cast<std::size_t>(k)] = m * f;
            }
            mixNow_ = std::abs(mixTarget - m) < 1e-6 ? mixTarget : m;
            tankGain_ = f;
        }
        const double m = mixNow_, f = tankGain_;
        for (int c = 0; c < channelCount; ++c) {
            float* x = channels[c] + offset;
            runTank(tanks_[static_cast<std::size_t>(c)], x, wet, n);
            if (settled) {
                for (int k = 0; k < n; ++k)
                    x[k] = static_cast<float>((1.0 - m) * x[k] + m * f * wet[k]);
            } else {
                for (int k = 0; k < n; ++k)
                    x[k] = static_cast<float>(dryGain_[static_cast<std::size_t>(k)] * x[k] +
                                              wetGain_[static_cast<std::size_t>(k)] * wet[k]);
            }
        }
    }
}

} // namespace qv::audio
