/*
 * Runs a fixed chain of effects over a whole buffer and, separately, judges a buffer's stereo
 * content. processInPlace rewrites the caller's samples directly for routing, delay and filters,
 * and goes through a scratch pair only when gain, width or dynamics call for it. Normalising and
 * resampling come last, because resampling may shorten the buffer while the earlier stages count
 * its original frames. processStereoArrays feeds two arrays through the same chain with gate,
 * compressor and limiter off. No filter, gate or compressor state survives a call, so each buffer
 * must be whole.
 */
#include "engine/dsp/ChannelDSP.h"

#include "engine/dsp/DynamicsMath.h"
#include "engine/dsp/ImagingMath.h"
#include "engine/dsp/ProDynamicsDSP.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace qv::ChannelDSP {

namespace {

// Longer buffers keep their speed, which bounds the scratch arrays of the resampling; at 48 kHz
// the limit is about 45.8 s.
constexpr std::uint32_t kMaxVarispeedFrames = 2'200'000;

void routeInPlace(ChannelMode mode, float* l, float* r, std::uint32_t n) {
    if (mode == ChannelMode::stereo) return;
    for (std::uint32_t i = 0; i < n; ++i)
        std::tie(l[i], r[i]) = dsp::routeChannels(mode, l[i], r[i]);
}

// The mean is estimated from every step-th sample to bound the cost of the sum, then subtracted
// from all samples. With 120,000 frames the step is 2 and 60,000 samples are summed.
void removeDC(float* x, std::uint32_t n) {
    const std::uint32_t step = n < 50'000 ? 1 : n / 50'000;
    double sum = 0;
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < n; i += step, ++count)
        sum += x[i];
    const auto mean = static_cast<float>(sum / count);
    for (std::uint32_t i = 0; i < n; ++i)
        x[i] -= mean;
}

// The filter is created per call, so its history starts fresh and the left channel's never leaks
// into the right's.
template <class Filter> void filterChannel(float* x, std::uint32_t n, float coefficient) {
    Filter f;
    for (std::uint32_t i = 0; i < n; ++i)
        x[i] = f.run(x[i], coefficient);
}

void scale(std::vector<float>& x, float factor) {
    for (float& v : x)
        v *= factor;
}

/// Gate, compressor, output gain and limiter over the scratch pair (channel gain already applied).
void runDynamics(std::vector<float>& l, std::vector<float>& r, const CueEffects& fx, double sampleRate) {
    const double srp = std::max(sampleRate, 1.0);
    const std::size_t n = l.size();
    const DynamicsParams p = fx.dynamics().clamped();
    const auto s = dsp::DynamicsSettings::make(p, srp);
    if (s.gateOn) {
        // The gate starts closed at its floor gain, so even a loud first sample rises through the
        // attack.
        dsp::GateState gate{s.gate.floorGain, false, 0};
        for (std::size_t i = 0; i < n; ++i) {
            // The louder channel drives the detector and both get the same gain, so gating does
            // not shift the stereo balance. The compressor below is linked the same way.
            const float g = gate.step(std::max(std::abs(l[i]), std::abs(r[i])), s.gate);
            l[i] *= g;
            r[i] *= g;
        }
    }
    if (s.compOn) {
        float envelope = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const float reduction = s.comp.step(envelope, std::max(std::abs(l[i]), std::abs(r[i])));
            if (reduction > 1e-4f) {
                const float g = dsp::CompressorSettings::gainOf(reduction);
                l[i] *= g;
                r[i] *= g;
            }
        }
    }
    // Makeup comes before the limiter, so peaks it raises are still limited.
    if (s.useMakeup) {
        scale(l, s.makeup);
        scale(r, s.makeup);
    }
    // The offline limiter looks ahead in the arrays instead of delaying the signal, and keeps its release
    // to a pad's range.
    if (s.limiterOn) {
        const double releaseMs =
            DynamicsRange::cueLimiterReleaseMs.clamp(p.limiterReleaseMs, DynamicsParams::cueDefault().limiterReleaseMs);
        ProDynamicsDSP::applyL1Limiter(l, r, srp, static_cast<float>(p.limiterThreshold),
                                       static_cast<float>(p.limiterCeiling), static_cast<float>(releaseMs), 1.5);
    }
}

} // namespace

// Copies from the end backwards because source and destination overlap; going forwards would
// repeat the first samples. With n = 5 and shift = 2, a b c d e becomes 0 0 a b c. The early
// return also keeps the unsigned loop finite, since i >= 0 would hold for ever, and leaves the
// channel untouched when the shift reaches its length.
void delayChannel(float* samples, std::uint32_t n, std::uint32_t shift) {
    if (shift == 0 || shift >= n) return;
    for (std::uint32_t i = n - 1; i >= shift; --i)
        samples[i] = samples[i - shift];
    std::fill(samples, samples + shift, 0.0f);
}

// Writes to separate arrays first, as a slowed rate reads source frames that in-place output would
// already have overwritten. With n = 1000, rate 2 keeps 500 frames, sets frameLength to 500 and
// zeroes the rest; rate 0.5 would give 2000 but keeps 1000. A NaN rate fails the comparison and
// changes nothing.
void resampleInPlace(dsp::PcmView& buffer, float* left, float* right, std::uint32_t n, bool hasStereo, double rate) {
    if (n <= 4 || !(rate > 0.01)) return;
    const double outFrames = std::max(std::floor(static_cast<double>(n) / rate), 1.0);
    // Only the first n output frames are ever kept (a slowed cue stops after n frames).
    const auto kept = static_cast<std::uint32_t>(std::min(outFrames, static_cast<double>(n)));
    std::vector<float> outL(kept), outR(hasStereo ? kept : 0);
    for (std::uint32_t j = 0; j < kept; ++j) {
        const double p = static_cast<double>(j) * rate;
        const auto i0 = static_cast<std::int64_t>(std::floor(p));
        const auto a = static_cast<std::uint32_t>(std::clamp<std::int64_t>(i0, 0, n - 1));
        // The upper neighbour is held at the last frame, so interpolation never reads past the
        // end. At rate 1.5, output 3 sits at 4.5 and takes half each of frames 4 and 5.
        const auto b = static_cast<std::uint32_t>(std::min<std::int64_t>(i0 + 1, n - 1));
        const auto t = static_cast<float>(p - static_cast<double>(i0));
        outL[j] = left[b] * t + left[a] * (1 - t);
        if (hasStereo) outR[j] = right[b] * t + right[a] * (1 - t);
    }
    std::copy(outL.begin(), outL.end(), left);
    if (hasStereo) std::copy(outR.begin(), outR.end(), right);
    if (kept < n) {
        buffer.frameLength = kept;
        std::fill(left + kept, left + n, 0.0f);
        if (hasStereo) std::fill(right + kept, right + n, 0.0f);
    }
}

void processInPlace(dsp::PcmView& buffer, const CueEffects& fx, double sampleRate) {
    if (!buffer.hasAudio() || !(sampleRate > 0) || !buffer.channels[0]) return;
    const bool stereo = buffer.channelCount > 1 && buffer.channels[1];
    float* left = buffer.channels[0];
    float* right = stereo ? buffer.channels[1] : nullptr;
    const std::uint32_t n = buffer.frameLength;
    const double dt = 1.0 / sampleRate;
    std::array<float*, 2> perChannel{left, right};
    const int channels = stereo ? 2 : 1;
    const BasicImagingParams<float> imaging = fx.imaging().clamped();

    if (stereo) {
        routeInPlace(imaging.channelMode, left, right, n);
        if (dsp::delayActive(imaging.delayMs)) {
            // The delay is cut to whole frames: 5 ms at 44,100 Hz is 220.5, so 220. The sign picks
            // the channel, positive delaying the right and negative the left.
            const double d = std::floor(std::abs(imaging.delayMs) / 1000.0 * sampleRate);
            if (d > 0 && d < n) delayChannel(imaging.delayMs > 0 ? right : left, n, static_cast<std::uint32_t>(d));
        }
    }
    if (imaging.dcRemove)
        for (int c = 0; c < channels; ++c)
            removeDC(perChannel[c], n);
    if (dsp::highPassActive(imaging.hpfHz)) {
        const float a = dsp::highPassCoefficient(imaging.hpfHz, dt);
        for (int c = 0; c < channels; ++c)
            filterChannel<dsp::OnePoleHighPass>(perChannel[c], n, a);
    }
    if (dsp::lowPassActive(imaging.lpfHz)) {
        const float a = dsp::lowPassCoefficient(imaging.lpfHz, dt);
        for (int c = 0; c < channels; ++c)
            filterChannel<dsp::OnePoleLowPass>(perChannel[c], n, a);
    }

    // The channel gain only boosts, by at most 12 dB.
    const float channelGain =
        static_cast<float>(std::pow(10.0, DynamicsRange::channelGainDB.clamp(fx.channelGainDB, 0.0f) / 20.0));
    const bool dynamics = fx.dynamicsActive();
    const auto gains = dsp::ChannelGains::make(imaging);
    const bool widthOn = dsp::widthActive(imaging.width);
    const float width = imaging.width;
    const bool unity = gains.nearUnity && std::abs(channelGain - 1.0f) <= 0.001f;

    if (!unity || widthOn || dynamics) {
        std::vector<float> l(left, left + n);
        // A one-channel buffer gets a duplicate as its right side so the paired stages work
        // unchanged; only the left is written back.
        std::vector<float> r = stereo ? std::vector<float>(right, right + n) : l;
        scale(l, channelGain);
        scale(r, channelGain);
        if (dynamics) runDynamics(l, r, fx, sampleRate);
        for (std::uint32_t i = 0; i < n; ++i) {
            float a = l[i], b = r[i];
            if (widthOn) dsp::applyWidth(a, b, width);
            if (!unity) {
                a *= gains.left;
                b *= gains.right;
            }
            left[i] = a;
            if (stereo) right[i] = b;
        }
    }

    // One peak over both channels gives one gain, which keeps their balance: a peak of 0.47 is
    // doubled to 0.94, and a louder one is lowered. Near-silence is left alone rather than blown
    // up. Resampling afterwards cannot exceed this peak, since it only interpolates between
    // neighbours.
    if (fx.normalize) {
        float peak = 0;
        for (int c = 0; c < channels; ++c)
            for (std::uint32_t i = 0; i < n; ++i)
                peak = std::max(peak, std::abs(perChannel[c][i]));
        if (peak > 1e-4f) {
            const float g = 0.94f / peak;
            for (int c = 0; c < channels; ++c)
                for (std::uint32_t i = 0; i < n; ++i)
                    perChannel[c][i] *= g;
        }
    }

    if (fx.varispeedOn && std::abs(fx.tempo - 1.0f) > 0.01f && n <= kMaxVarispeedFrames)
        resampleInPlace(buffer, left, right, n, stereo, std::clamp(fx.tempo, 0.5f, 2.0f));
}

void processStereoArrays(std::span<float> left, std::span<float> right, const CueEffects& effects, double sampleRate) {
    if (left.empty() || left.size() != right.size() || !(sampleRate > 0)) return;
    // The view counts frames in 32 bits, so a longer span is refused instead of being truncated.
    if (left.size() > std::numeric_limits<std::uint32_t>::max()) return;
    CueEffects fx = effects;
    fx.channelGainDB = 0;
    fx.gateOn = false;
    fx.compOn = false;
    fx.limiterOn = false;
    // Asked only after the switches above are cleared, so that the answer reflects the copy that
    // will be run.
    if (!fx.needsChannelProcess()) return;
    // The strip works in place and zeroes what varispeed leaves past the new end, so the arrays serve as
    // the buffer directly and keep their length.
    std::array<float*, 2> channels{left.data(), right.data()};
    dsp::PcmView view{channels.data(), 2, static_cast<std::uint32_t>(left.size())};
    processInPlace(view, fx, sampleRate);
}

ImagingPreset imagingSlice(const CueEffects& fx) { return imagingPresetOf(fx); }

StereoAnalysis analyzeBuffer(const dsp::PcmView& buffer) {
    if (!buffer.hasAudio() || !buffer.channels[0] || buffer.frameLength <= 16)
        return StereoAnalysis{0, 0, 0, 0, 1, ChannelMode::stereo, "No audio"};
    const bool oneChannel = buffer.channelCount < 2 || !buffer.channels[1];
    const float* l = buffer.channels[0];
    const float* r = oneChannel ? l : buffer.channels[1];
    const std::uint32_t frames = buffer.frameLength;
    // Long buffers are sampled sparsely: 120,000 frames give step 15 and 8000 reads. Peaks come
    // from the visited frames only, so a spike between them goes unseen.
    const std::uint32_t step = frames < 8000 ? 1 : frames / 8000;

    float peakL = 0, peakR = 0;
    double sumL = 0, sumR = 0, sumLR = 0;
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < frames; i += step, ++n) {
        peakL = std::max(peakL, std::abs(l[i]));
        peakR = std::max(peakR, std::abs(r[i]));
        sumL += double(l[i]) * l[i];
        sumR += double(r[i]) * r[i];
        sumLR += double(l[i]) * r[i];
    }
    const double count = std::max<double>(n, 1);
    const double rmsL = std::sqrt(sumL / count), rmsR = std::sqrt(sumR / count);
    // The floor under the divisor makes digital silence come out as 0 instead of NaN; rounding
    // past either end is clamped.
    const double correlation = std::clamp((sumLR / count) / std::max(rmsL * rmsR, 1e-9), -1.0, 1.0);

    StereoAnalysis a{peakL, peakR, float(rmsL), float(rmsR), float(correlation), ChannelMode::stereo, {}};
    const float pL = std::max(peakL, 1e-6f), pR = std::max(peakR, 1e-6f);
    // Two silent channels count as equal, and the floors avoid dividing by zero when just one is
    // silent.
    const float ratio = (peakL <= 1e-6f && peakR <= 1e-6f) ? 1.0f : std::max(pL, pR) / std::min(pL, pR);

    // The first match wins, so a nearly silent side is settled by its peak before correlation is
    // consulted. Peaks of 0.8 and 0.05 pass the first two tests, give a ratio of 16 and, if
    // correlation exceeds 0.85, suggest the left channel. The last two cases change only the note
    // and leave the mode at stereo.
    if (oneChannel || (peakR < 0.02f && peakL > 0.05f)) {
        a.suggestedMode = ChannelMode::monoLeft;
        a.note = "Energy mostly on Left — use Mono from L or Center mono";
    } else if (peakL < 0.02f && peakR > 0.05f) {
        a.suggestedMode = ChannelMode::monoRight;
        a.note = "Energy mostly on Right — use Mono from R or Center mono";
    } else if (ratio > 8 && a.correlation > 0.85f) {
        a.suggestedMode = peakL >= peakR ? ChannelMode::monoLeft : ChannelMode::monoRight;
        a.note = "Hard-panned mono (corr high, one side hot)";
    } else if (a.correlation > 0.98f && std::abs(a.rmsL - a.rmsR) < 0.02f) {
        a.suggestedMode = ChannelMode::monoSum;
        a.note = "Nearly identical L/R — true mono; Mono Sum is safe";
    } else if (a.correlation < -0.3f) {
        a.note = "Out-of-phase stereo — check ∅ Phase L or R";
    } else {
        a.note = "Stereo looks balanced";
    }
    return a;
}

// At 48,000 Hz a long file gives 120,000 frames and a file of 1000 frames gives 1000. The smaller
// value is chosen in double, before narrowing, so a huge file length cannot wrap.
std::optional<std::uint32_t> analysisFrameCount(std::int64_t fileLength, double sampleRate) {
    if (!(sampleRate > 0) || fileLength <= 0) return std::nullopt;
    const double frames = std::min(static_cast<double>(fileLength), std::floor(sampleRate * 2.5));
    if (frames < 257) return std::nullopt;
    return static_cast<std::uint32_t>(frames);
}

} // namespace qv::ChannelDSP
