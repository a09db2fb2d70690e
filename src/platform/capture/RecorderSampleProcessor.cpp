/*
 * Measures and scales sample buffers along two paths that share one classification: kindOf() picks
 * the sample type and layoutOf() how the sides are arranged. measure() only reads, visiting a
 * limited subset through scan() and gathering a Side for left and right. applyGainInPlace() goes
 * through the samples without skipping, since they are what gets written. processForWrite() joins
 * the two: it measures the source at unity gain, or scales a copy so that the source stays
 * unchanged.
 */
#include "platform/capture/RecorderSampleProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::capture::RecorderSampleProcessor {

namespace {

enum class SampleKind { float32, int16, unsupported };

SampleKind kindOf(FormatInfo f) {
    if (f.isFloat) return SampleKind::float32;
    if (f.bitsPerChannel == 16) return SampleKind::int16;
    return SampleKind::unsupported;
}

std::size_t sampleBytes(SampleKind k) { return k == SampleKind::int16 ? 2 : 4; }

enum class Layout { planar, interleaved, mono };

// Needs a non-empty list, which both callers check first. The number of buffers is looked at
// before the channel counts, so two one-channel buffers are planar even when the format says two
// channels per frame.
Layout layoutOf(std::span<const SampleBuffer> buffers, FormatInfo f) {
    if (buffers.size() >= 2) return Layout::planar;
    if (f.channelsPerFrame > 1 || buffers[0].numberChannels >= 2) return Layout::interleaved;
    return Layout::mono;
}

/// One side's running measurement.
struct Side {
    double sumSquares = 0;
    std::size_t count = 0;
    float peak = 0;
    bool clipped = false;

    void add(float v) {
        const float a = std::fabs(v);
        if (a > 1.0f) clipped = true;
        peak = std::max(peak, a);
        sumSquares += double(v) * double(v);
        ++count;
    }
    // The larger of the peak and 2.5 times the rms, capped at 1: peak 0.4 with rms 0.2 gives 0.5,
    // while a lone click of 0.9 in near silence still shows as 0.9. No samples gives 0 instead of
    // a division by zero.
    float level() const {
        const float rms = count ? float(std::sqrt(sumSquares / double(count))) : 0.0f;
        return std::min(1.0f, std::max(peak, 2.5f * rms));
    }
};

// Dividing by 32768 maps -32768 to exactly -1, so an integer sample at unity gain never counts as
// clipped.
float readSample(const void* data, std::size_t i, SampleKind k) {
    if (k == SampleKind::float32) return static_cast<const float*>(data)[i];
    return float(static_cast<const std::int16_t*>(data)[i]) / 32768.0f;
}

/// Visits indices start, start + stride, … below n, at most kMaxVisitsPerSide of them.
void scan(const SampleBuffer& b, std::size_t n, std::size_t start, std::size_t stride, SampleKind k, float gain,
          Side& side) {
    std::size_t visits = 0;
    for (std::size_t i = start; i < n && visits < kMaxVisitsPerSide; i += stride, ++visits)
        side.add(readSample(b.data, i, k) * gain);
}

std::size_t samplesIn(const SampleBuffer& b, SampleKind k) { return b.data ? b.byteSize / sampleBytes(k) : 0; }

// Spreads the visits over the buffer: 8192 samples give a stride of 4 and 2048 visits. Below 4096
// samples the stride is 1; at 0, scan() would read the same sample over and over.
std::size_t strideFor(std::size_t n) { return std::max<std::size_t>(1, n / kMaxVisitsPerSide); }

Analysis fromPeaks(float peakL, float peakR, bool clipped) {
    return {std::min(peakL, 1.0f), std::min(peakR, 1.0f), peakL, peakR, clipped};
}

/// Scales one unit-range sample in place, clipping to full scale; its magnitude after clipping.
float scaleSample(float& s, float gain, bool& clipped) {
    const float v = s * gain;
    if (std::fabs(v) > 1.0f) clipped = true;
    s = std::clamp(v, -1.0f, 1.0f);
    return std::fabs(s);
}

// A sample of 16384 at gain 1.5 becomes 0.75 and is stored as 24575; at gain 3 it reaches 1.5, is
// marked clipped and stored as 32767. The clamp has to come before the cast, because converting a
// float outside the int16 range is undefined.
float scaleSample(std::int16_t& s, float gain, bool& clipped) {
    const float v = float(s) / 32768.0f * gain;
    if (std::fabs(v) > 1.0f) clipped = true;
    const float c = std::clamp(v, -1.0f, 1.0f);
    s = static_cast<std::int16_t>(c * 32767.0f); // truncated toward zero; never beyond ±32767
    return std::fabs(c);
}

template <class T> float scaleSamples(SampleBuffer& b, float gain, bool& clipped) {
    const std::size_t n = b.data ? b.byteSize / sizeof(T) : 0;
    auto* s = static_cast<T*>(b.data);
    float peak = 0;
    for (std::size_t i = 0; i < n; ++i)
        peak = std::max(peak, scaleSample(s[i], gain, clipped));
    return peak;
}

/// Scales one buffer in place, clipping to full scale; its peak after clipping.
float scaleBuffer(SampleBuffer& b, SampleKind k, float gain, bool& clipped) {
    return k == SampleKind::float32 ? scaleSamples<float>(b, gain, clipped)
                                    : scaleSamples<std::int16_t>(b, gain, clipped);
}

template <class T> Analysis scaleInterleaved(SampleBuffer& b, float gain) {
    if (!b.data || b.byteSize < 2 * sizeof(T)) return {};
    auto* s = static_cast<T*>(b.data);
    // Whole pairs only: 14 bytes of int16 are 7 samples, so 3 frames are scaled.
    const std::size_t frames = b.byteSize / sizeof(T) / 2;
    float peakL = 0, peakR = 0;
    bool clipped = false;
    for (std::size_t f = 0; f < frames; ++f) {
        peakL = std::max(peakL, scaleSample(s[2 * f], gain, clipped));
        peakR = std::max(peakR, scaleSample(s[2 * f + 1], gain, clipped));
    }
    return fromPeaks(peakL, peakR, clipped);
}

} // namespace

std::optional<Analysis> measure(std::span<const SampleBuffer> buffers, FormatInfo format, float linearGain) {
    if (buffers.empty()) return std::nullopt;
    const SampleKind k = kindOf(format);
    if (k == SampleKind::unsupported) return Analysis{};
    Side left, right;
    switch (layoutOf(buffers, format)) {
    case Layout::planar: {
        const std::size_t nl = samplesIn(buffers[0], k), nr = samplesIn(buffers[1], k);
        scan(buffers[0], nl, 0, strideFor(nl), k, linearGain, left);
        scan(buffers[1], nr, 0, strideFor(nr), k, linearGain, right);
        break;
    }
    case Layout::interleaved: {
        const std::size_t n = samplesIn(buffers[0], k);
        // The per-side stride is doubled to stay on one side: 16384 samples are 8192 per side,
        // stride 4 becomes 8, and left reads 0, 8, 16 while right reads 1, 9, 17.
        scan(buffers[0], n, 0, 2 * strideFor((n + 1) / 2), k, linearGain, left);
        if (n >= 2) scan(buffers[0], n, 1, 2 * strideFor(n / 2), k, linearGain, right);
        break;
    }
    case Layout::mono: {
        const std::size_t n = samplesIn(buffers[0], k);
        scan(buffers[0], n, 0, strideFor(n), k, linearGain, left);
        return Analysis{left.level(), left.level(), left.peak, left.peak, left.clipped};
    }
    }
    return Analysis{left.level(), right.level(), left.peak, right.peak, left.clipped || right.clipped};
}

std::optional<Analysis> applyGainInPlace(std::span<SampleBuffer> buffers, FormatInfo format, float linearGain) {
    if (buffers.empty()) return Analysis{};
    const SampleKind k = kindOf(format);
    // Nothing was scaled, and an all-zero analysis would hide that from the caller.
    if (k == SampleKind::unsupported) return std::nullopt;
    bool clipped = false;
    switch (layoutOf(buffers, format)) {
    case Layout::planar: {
        const float l = scaleBuffer(buffers[0], k, linearGain, clipped);
        const float r = scaleBuffer(buffers[1], k, linearGain, clipped);
        return fromPeaks(l, r, clipped);
    }
    case Layout::interleaved:
        return k == SampleKind::float32 ? scaleFloatInterleaved(buffers[0], linearGain)
                                        : scaleInt16Interleaved(buffers[0], linearGain);
    case Layout::mono: {
        const float p = scaleBuffer(buffers[0], k, linearGain, clipped);
        return fromPeaks(p, p, clipped);
    }
    }
    return std::nullopt;
}

Analysis scaleFloatInterleaved(SampleBuffer& buffer, float gain) { return scaleInterleaved<float>(buffer, gain); }

Analysis scaleInt16Interleaved(SampleBuffer& buffer, float gain) {
    return scaleInterleaved<std::int16_t>(buffer, gain);
}

std::optional<WriteChoice> processForWrite(std::span<const SampleBuffer> buffers, FormatInfo format,
                                           float linearGain, SampleBufferCopy& copy) {
    // Comes before the checks below, so at unity an empty list or an unsupported format still
    // passes through with an all-zero analysis. measure() gets exactly 1 because the samples go
    // out unscaled.
    if (isUnityGain(linearGain))
        return WriteChoice{buffers, measure(buffers, format, 1.0f).value_or(Analysis{}), true};
    if (buffers.empty() || kindOf(format) == SampleKind::unsupported) return std::nullopt;
    copy.storage.resize(buffers.size());
    copy.buffers.resize(buffers.size());
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        const SampleBuffer& src = buffers[i];
        if (src.byteSize == 0) return std::nullopt;
        auto& bytes = copy.storage[i];
        bytes.resize(src.byteSize);
        // A buffer with a size but no data is written as silence of the same length.
        if (src.data) std::memcpy(bytes.data(), src.data, src.byteSize);
        else std::fill(bytes.begin(), bytes.end(), std::byte{0});
        // The channel count goes along so that layoutOf() sees the copy as it would the source.
        copy.buffers[i] = {bytes.data(), src.numberChannels, src.byteSize};
    }
    const auto analysis = applyGainInPlace(copy.buffers, format, linearGain);
    if (!analysis) return std::nullopt;
    // The span points into `copy`, so the choice holds only until `copy` is changed or destroyed.
    return WriteChoice{copy.buffers, *analysis, false};
}

} // namespace qv::capture::RecorderSampleProcessor
