/*
 * Filters planar float audio in place through a series of second-order sections and a final gain.
 * A render call reads the atomic parameters into targets_, while runs_ holds how far the bands
 * have got towards them. When the two agree and the global gain has arrived, the whole block goes
 * through runCascade at once; otherwise it is cut into sub-blocks, in which moving bands go
 * through runBand and the steady ones follow in the cascade. Both routes keep their filter memory
 * in z_, so a band can change route without a break.
 */
#include "platform/audio/ParametricEQ.h"

#include "platform/audio/BiquadCascade.h"
#include "platform/audio/BypassCrossfade.h"
#include "platform/audio/DenormalGuard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace qv::audio {

namespace {

// runCascade may pass all bands to one runStereoCascade call, so the band limit has to fit the
// cascade's section limit.
static_assert(ParametricEQ::kMaxBands <= kMaxCascadeSections);
constexpr int kSubBlock = 16;          // frames between coefficient updates while gliding
constexpr double kGlideSeconds = 0.01; // one-pole time constant of parameter glides
constexpr double kFadeSeconds = 0.01;  // band cross-fade on bypass or shape change

// 0 dB gives exactly 1.0, which the unity tests on the gain rely on to skip the multiplication; 20
// dB gives 10.
double dbToGain(double dB) { return std::pow(10.0, dB / 20.0); }

// std::clamp lets a NaN through, since comparisons with it are false, so values pass here first.
// An infinity also takes the fallback, not the nearer end of the range.
double finiteOr(float v, double fallback) { return std::isfinite(v) ? double(v) : fallback; }

} // namespace

// The bands' filter memory and glides, everything the audio thread renders with, for one format.
class ParametricEQ::State {
public:
    State(const ParametricEQ& eq, double sampleRate, int maxFrames, int channels);
    void reset();
    void process(float* const* channels, int channelCount, int frames, bool bypass) noexcept;

private:
    struct Target {
        EQFilterType type;
        // In log2 a glide moves by ratio: halfway from 100 Hz to 400 Hz is 200 Hz, not 250.
        double logFrequency; // log2(Hz)
        double bandwidth;
        double gain;
        bool bypass;
    };
    // A band's parameters as last read, and the target made of them: read again, unchanged parameters
    // (every block of a steady show) cost no logarithm.
    struct Read {
        EQFilterType type;
        float frequency, bandwidth, gain;
        bool bypass;
        // A NaN compares unequal to itself, so a band holding one is worked out afresh in each
        // call and still ends at the fallback.
        bool operator==(const Read&) const = default;
    };
    struct BandRun {
        EQFilterType type = EQFilterType::parametric;
        double logFrequency = 0, bandwidth = 1, gain = 0;
        double mix = 0; // 0 = band out of the path, 1 = fully in
        BiquadCoefficients coeffs;
    };

    void processActive(float* const* channels, int channelCount, int frames) noexcept;
    Target readTarget(int band) noexcept;
    void snapToTargets() noexcept;
    bool glide(BandRun& run, const Target& target, int frames) noexcept;
    void runBand(int band, const BiquadCoefficients& from, const BiquadCoefficients& to, double mix0, double mix1,
                 float* const* channels, int channelCount, int offset, int frames) noexcept;
    void runCascade(const int* bands, int count, double gain, float* const* channels, int channelCount, int offset,
                    int frames) noexcept;
    void clearState(int band) noexcept;

    const ParametricEQ& eq_; // the parameters; outlives every render of this state
    int bandCount_;
    double sampleRate_ = 48000;
    int channels_ = 0;
    std::vector<BandRun> runs_;
    std::vector<Target> targets_;
    std::vector<std::optional<Read>> reads_;
    std::optional<float> globalRead_;
    double globalTarget_ = 1;
    std::vector<double> z_; // band-major, then channel, two TDF-II states each
    // Indexed by frame count, 0 to kSubBlock, hence 17 entries; the last sub-block of a call may
    // be shorter than 16 frames.
    std::array<double, 17> glideCoef_{};
    double mixStep_ = 0;
    double gainNow_ = 1;
    // Set at construction, by reset and when the bypass lifts: the next render takes the targets
    // over at once instead of gliding from outdated values.
    bool needSnap_ = true;
    BypassCrossfade bypassFade_;
};

// bandCount_ is declared ahead of bands_, so the clamped count is ready when the array is sized: 0
// gives 1 band, 100 gives 64.
ParametricEQ::ParametricEQ(int numberOfBands)
    : bandCount_(std::clamp(numberOfBands, 1, kMaxBands)), bands_(std::make_unique<EQBand[]>(bandCount_)) {}

ParametricEQ::~ParametricEQ() = default;

// The new State is built in full before the swap, so its allocations and table set-up stay off the
// audio thread. What swap hands back goes to the caller.
RetiredState ParametricEQ::prepare(double sampleRate, int maxFrames, int channels) {
    return state_.swap(std::make_unique<State>(*this, sampleRate, maxFrames, channels));
}

void ParametricEQ::reset() {
    if (State* s = state_.owned()) s->reset();
}

void ParametricEQ::process(float* const* channels, int channelCount, int frames) noexcept {
    if (State* s = state_.live()) s->process(channels, channelCount, frames, bypass());
}

ParametricEQ::State::State(const ParametricEQ& eq, double sampleRate, int maxFrames, int channels)
    : eq_(eq), bandCount_(eq.bandCount_) {
    sampleRate_ = sampleRate > 0 ? sampleRate : 48000;
    channels_ = std::clamp(channels, 1, kMaxChannels);
    bypassFade_.prepare(maxFrames, channels_);
    runs_.assign(static_cast<std::size_t>(bandCount_), BandRun{});
    targets_.assign(static_cast<std::size_t>(bandCount_), Target{});
    reads_.assign(static_cast<std::size_t>(bandCount_), std::nullopt);
    z_.assign(static_cast<std::size_t>(bandCount_ * channels_ * 2), 0.0);
    // One-pole step for n frames at once. At 48000 Hz, 16 frames cover 1 - exp(-16/480), about 3.3
    // % of the remaining distance, and two steps of 8 land where one of 16 does.
    for (int n = 0; n <= kSubBlock; ++n) {
        glideCoef_[static_cast<std::size_t>(n)] = 1.0 - std::exp(-double(n) / (kGlideSeconds * sampleRate_));
    }
    // The fade takes 480 frames at 48000 Hz, so a sub-block of 16 moves mix by 1/30.
    mixStep_ = 1.0 / (kFadeSeconds * sampleRate_);
}

void ParametricEQ::State::reset() {
    std::fill(z_.begin(), z_.end(), 0.0);
    needSnap_ = true;
    bypassFade_.restart();
}

// Relies on the caller storing the result in targets_ at the same index: that entry is what an
// unchanged read returns.
ParametricEQ::State::Target ParametricEQ::State::readTarget(int index) noexcept {
    const EQBand& b = eq_.band(index);
    const Read read{b.filterType(), b.frequency(), b.bandwidth(), b.gain(), b.bypass()};
    auto& last = reads_[static_cast<std::size_t>(index)];
    if (last && *last == read) return targets_[static_cast<std::size_t>(index)];
    last = read;
    const double maxHz = kMaxFrequencyFraction * sampleRate_;
    Target t;
    t.type = read.type;
    t.logFrequency = std::log2(std::clamp(finiteOr(read.frequency, 1000.0), kMinFrequency, maxHz));
    t.bandwidth = std::clamp(finiteOr(read.bandwidth, 1.0), kMinBandwidth, kMaxBandwidth);
    // Shapes without a gain get 0, so turning their gain setting starts no glide.
    t.gain = filterTypeUsesGain(t.type) ? std::clamp(finiteOr(read.gain, 0.0), kMinGainDB, kMaxGainDB) : 0.0;
    t.bypass = read.bypass;
    return t;
}

void ParametricEQ::State::clearState(int index) noexcept {
    std::fill_n(z_.begin() + index * channels_ * 2, channels_ * 2, 0.0);
}

// Needs targets_ and globalTarget_ up to date, so processActive calls it after reading both.
// Clearing the memory along with the jump keeps old filter state from meeting new coefficients.
void ParametricEQ::State::snapToTargets() noexcept {
    for (int i = 0; i < bandCount_; ++i) {
        const Target& t = targets_[static_cast<std::size_t>(i)];
        BandRun& r = runs_[static_cast<std::size_t>(i)];
        r.type = t.type;
        r.logFrequency = t.logFrequency;
        r.bandwidth = t.bandwidth;
        r.gain = t.gain;
        r.mix = t.bypass ? 0.0 : 1.0;
        r.coeffs = designBiquad(r.type, sampleRate_, std::exp2(r.logFrequency), r.bandwidth, r.gain);
        clearState(i);
    }
    gainNow_ = globalTarget_;
}

// Moves one band's parameters `frames` samples towards its target; true when the coefficients changed.
bool ParametricEQ::State::glide(BandRun& r, const Target& t, int frames) noexcept {
    const double k = glideCoef_[static_cast<std::size_t>(frames)];
    bool changed = false;
    auto approach = [&](double& v, double target, double snap) {
        if (v == target) return;
        v += (target - v) * k;
        // A one-pole approach closes in without a definite end; the snap makes the value equal to
        // the target, which the exact comparisons for the settled path wait for.
        if (std::abs(target - v) < snap) v = target;
        changed = true;
    };
    approach(r.logFrequency, t.logFrequency, 1e-5);
    approach(r.bandwidth, t.bandwidth, 1e-5);
    approach(r.gain, t.gain, 1e-4);
    return changed;
}

// Runs one moving band over `frames` frames: its coefficients go linearly from `from` to `to` and its wet
// share from mix0 to mix1 across them. Steady bands go through runCascade instead.
void ParametricEQ::State::runBand(int index, const BiquadCoefficients& from, const BiquadCoefficients& to, double mix0,
                                  double mix1, float* const* channels, int channelCount, int offset,
                                  int frames) noexcept {
    const double inv = 1.0 / frames;
    const BiquadCoefficients step{(to.b0 - from.b0) * inv, (to.b1 - from.b1) * inv, (to.b2 - from.b2) * inv,
                                  (to.a1 - from.a1) * inv, (to.a2 - from.a2) * inv};
    const double mixStep = (mix1 - mix0) * inv;
    for (int ch = 0; ch < channelCount; ++ch) {
        float* x = channels[ch] + offset;
        double* z = &z_[static_cast<std::size_t>((index * channels_ + ch) * 2)];
        double s1 = z[0], s2 = z[1];
        BiquadCoefficients c = from;
        double p = mix0;
        for (int n = 0; n < frames; ++n) {
            // Stepping before use puts the last frame at `to`, apart from rounding, which is where
            // the next sub-block sets out.
            c.b0 += step.b0;
            c.b1 += step.b1;
            c.b2 += step.b2;
            c.a1 += step.a1;
            c.a2 += step.a2;
            p += mixStep;
            const double m = p * p * (3.0 - 2.0 * p); // S-shaped: the fade starts and ends without a kink
            const double in = x[n];
            const double y = c.b0 * in + s1;
            s1 = c.b1 * in - c.a1 * y + s2;
            s2 = c.b2 * in - c.a2 * y;
            // The filter is fed the full input whatever its share. m = 0 leaves the input and m =
            // 1 gives the filtered sample; p = 0.25 makes m = 0.0625 * 2.5, about 0.16.
            x[n] = static_cast<float>(in + m * (y - in));
        }
        z[0] = s1;
        z[1] = s2;
    }
}

void ParametricEQ::State::process(float* const* channels, int channelCount, int frames, bool bypass) noexcept {
    if (frames <= 0) return;
    const BypassCrossfade::Step step = bypassFade_.next(bypass);
    if (step == BypassCrossfade::Step::skip) return;
    // Filter memory decaying into silence would otherwise reach denormal numbers, which are slow
    // on many processors.
    ScopedFlushDenormals ftz;
    channelCount = std::min(channelCount, channels_);
    if (step == BypassCrossfade::Step::run) {
        processActive(channels, channelCount, frames);
        return;
    }
    if (step == BypassCrossfade::Step::fadeIn) needSnap_ = true; // resume from silence with the current settings
    bypassFade_.fade(channels, channelCount, frames, step == BypassCrossfade::Step::fadeOut,
                     [this](float* const* part, int count, int n) { processActive(part, count, n); });
}

void ParametricEQ::State::processActive(float* const* channels, int channelCount, int frames) noexcept {
    for (int i = 0; i < bandCount_; ++i)
        targets_[static_cast<std::size_t>(i)] = readTarget(i);
    if (const float global = eq_.globalGain(); globalRead_ != global) {
        globalRead_ = global;
        globalTarget_ = dbToGain(std::clamp(finiteOr(global, 0.0), kMinGainDB, kMaxGainDB));
    }
    const double gainTarget = globalTarget_;
    if (needSnap_) {
        snapToTargets();
        needSnap_ = false;
    }

    // Settled (the usual case): one pass over the whole block. Otherwise 16-frame steps, each with its
    // own coefficients.
    bool settled = gainNow_ == gainTarget;
    for (int i = 0; i < bandCount_ && settled; ++i) {
        const BandRun& r = runs_[static_cast<std::size_t>(i)];
        const Target& t = targets_[static_cast<std::size_t>(i)];
        settled = r.type == t.type && r.logFrequency == t.logFrequency && r.bandwidth == t.bandwidth &&
                  r.gain == t.gain && r.mix == (t.bypass ? 0.0 : 1.0);
    }
    // A settled call does not index glideCoef_, which is why its step may exceed kSubBlock. For 40
    // unsettled frames the steps are 16, 16 and 8.
    const int step = settled ? frames : kSubBlock;

    std::array<int, kMaxBands> steady{};
    for (int offset = 0; offset < frames; offset += step) {
        const int n = std::min(step, frames - offset);
        int steadyCount = 0;
        for (int i = 0; i < bandCount_; ++i) {
            BandRun& r = runs_[static_cast<std::size_t>(i)];
            const Target& t = targets_[static_cast<std::size_t>(i)];
            // Judged on the current gain, not the target, since a band still gliding towards 0 dB
            // must go on filtering.
            const bool identity = filterTypeUsesGain(r.type) && r.gain == 0.0;
            if (settled) {
                if (r.mix == 1.0 && !identity) steady[static_cast<std::size_t>(steadyCount++)] = i;
                continue;
            }
            // A new shape fades the band out first, then starts it from silence with its new settings.
            const bool swapShape = r.type != t.type;
            const double mixTarget = (t.bypass || swapShape) ? 0.0 : 1.0;
            // Copied before glide or a shape swap replaces r.coeffs: runBand needs the
            // coefficients of the previous sub-block as its starting point.
            BiquadCoefficients from = r.coeffs;
            bool identityBefore = identity;
            // The band is inaudible now, so its parameters jump at once. mixTarget was fixed at 0
            // above, so the band stays out during this sub-block and the fade-in begins with the
            // next.
            if (swapShape && r.mix == 0.0) {
                r.type = t.type;
                r.logFrequency = t.logFrequency;
                r.bandwidth = t.bandwidth;
                r.gain = t.gain;
                r.coeffs = designBiquad(r.type, sampleRate_, std::exp2(r.logFrequency), r.bandwidth, r.gain);
                clearState(i);
                from = r.coeffs;
                identityBefore = false;
            } else if (glide(r, t, n)) {
                r.coeffs = designBiquad(r.type, sampleRate_, std::exp2(r.logFrequency), r.bandwidth, r.gain);
            }
            // From 0.98 at 48000 Hz, 16 frames would reach 1.013, so the limit holds the mix at
            // exactly 1.0, the value the steady test looks for.
            const double mix0 = r.mix;
            const double mix1 =
                mixTarget > mix0 ? std::min(1.0, mix0 + mixStep_ * n) : std::max(mixTarget, mix0 - mixStep_ * n);
            r.mix = mix1;
            if (mix0 == 0.0 && mix1 == 0.0) continue;
            // Both ends of the sub-block must be 0 dB; a band that leaves or reaches it has a ramp
            // to run.
            if (identityBefore && filterTypeUsesGain(r.type) && r.gain == 0.0) {
                clearState(i); // the identity: skipping it is exact
                continue;
            }
            if (from == r.coeffs && mix0 == 1.0 && mix1 == 1.0) {
                steady[static_cast<std::size_t>(steadyCount++)] = i;
                continue;
            }
            runBand(i, from, r.coeffs, mix0, mix1, channels, channelCount, offset, n);
            // Once out, the band forgets its memory, so a later fade-in starts from silence rather
            // than from an old tail.
            if (mix1 == 0.0) clearState(i);
        }
        // Bands in series commute, so the steady ones run together after the moving ones. Settled, the
        // global gain (steady too) goes on as the cascade puts its output down.
        runCascade(steady.data(), steadyCount, settled ? gainNow_ : 1.0, channels, channelCount, offset, n);
        if (settled) continue;
        const double g0 = gainNow_;
        double g1 = gainTarget;
        if (!settled) {
            // The glide runs on the linear gain, not on dB: from 1 to 2 the first 16 frames at
            // 48000 Hz reach about 1.033.
            g1 = g0 + (gainTarget - g0) * glideCoef_[static_cast<std::size_t>(n)];
            // The tolerance scales with the target, with a floor for small gains: 1e-6 at a gain
            // of 1, 1e-9 at -96 dB.
            if (std::abs(gainTarget - g1) < 1e-6 * std::max(1e-3, gainTarget)) g1 = gainTarget;
        }
        gainNow_ = g1;
        if (g0 == 1.0 && g1 == 1.0) continue;
        if (g0 == g1) {
            // A steady gain: one product a sample, with no running sum to wait on.
            for (int ch = 0; ch < channelCount; ++ch) {
                float* x = channels[ch] + offset;
                for (int k = 0; k < n; ++k)
                    x[k] = static_cast<float>(x[k] * g0);
            }
            continue;
        }
        const double gainStep = (g1 - g0) / n;
        for (int ch = 0; ch < channelCount; ++ch) {
            float* x = channels[ch] + offset;
            double g = g0;
            for (int k = 0; k < n; ++k) {
                g += gainStep;
                x[k] = static_cast<float>(x[k] * g);
            }
        }
    }
}

// The fixed bands in series, then `gain`: two channels at a time in one vector with the bands staggered
// (BiquadCascade.h); a channel left over alone runs them one after the other per sample.
void ParametricEQ::State::runCascade(const int* bands, int count, double gain, float* const* channels, int channelCount,
                                     int offset, int frames) noexcept {
    // With no band to run the gain still has to be applied, as a settled caller leaves it to this
    // method.
    if (count == 0) {
        if (gain != 1.0)
            for (int ch = 0; ch < channelCount; ++ch) {
                float* x = channels[ch] + offset;
                for (int k = 0; k < frames; ++k)
                    x[k] = static_cast<float>(x[k] * gain);
            }
        return;
    }
    auto state = [this, bands](int k, int ch) {
        return &z_[static_cast<std::size_t>((bands[k] * channels_ + ch) * 2)];
    };
    int ch = 0;
    // Five channels make the pairs 0-1 and 2-3 and leave 4 for the loop below.
    for (; ch + 1 < channelCount; ch += 2) {
        std::array<StereoSection, kMaxBands> sections;
        for (int k = 0; k < count; ++k)
            sections[static_cast<std::size_t>(k)] = {&runs_[static_cast<std::size_t>(bands[k])].coeffs, state(k, ch),
                                                     state(k, ch + 1)};
        runStereoCascade(sections.data(), count, channels[ch] + offset, channels[ch + 1] + offset, frames, gain);
    }
    if (ch < channelCount) {
        std::array<BiquadCoefficients, kMaxBands> c;
        for (int k = 0; k < count; ++k)
            c[static_cast<std::size_t>(k)] = runs_[static_cast<std::size_t>(bands[k])].coeffs;
        std::array<std::array<double, 2>, kMaxBands> s;
        for (int k = 0; k < count; ++k) {
            const double* z = state(k, ch);
            s[static_cast<std::size_t>(k)] = {z[0], z[1]};
        }
        float* x = channels[ch] + offset;
        for (int n = 0; n < frames; ++n) {
            // Stays in double from band to band and is rounded to float once, after the gain.
            double v = x[n];
            for (int k = 0; k < count; ++k) {
                const BiquadCoefficients& q = c[static_cast<std::size_t>(k)];
                auto& st = s[static_cast<std::size_t>(k)];
                const double y = q.b0 * v + st[0];
                st[0] = q.b1 * v - q.a1 * y + st[1];
                st[1] = q.b2 * v - q.a2 * y;
                v = y;
            }
            x[n] = static_cast<float>(v * gain);
        }
        // Puts the local memory back; otherwise the next block would start from the state before
        // this one.
        for (int k = 0; k < count; ++k) {
            double* z = state(k, ch);
            z[0] = s[static_cast<std::size_t>(k)][0];
            z[1] = s[static_cast<std::size_t>(k)][1];
        }
    }
}

} // namespace qv::audio
