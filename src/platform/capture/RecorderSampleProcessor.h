#pragma once
// Metering and gain of captured sample buffers: native float32 (full scale ±1) and signed 16-bit
// integers (x / 32768 in, c × 32767 truncated out); any other format measures as silence and is not
// scaled. Buffers come as a list: two or more are planar (0 left, 1 right, the rest untouched), one
// holds interleaved stereo or mono. No state between calls; any thread. measure() and the in-place
// routines neither allocate nor block, so a capture callback may call them.
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qv::capture {

/// One buffer of a list: raw samples, the channels it holds and its size in bytes.
struct SampleBuffer {
    void* data = nullptr;
    std::uint32_t numberChannels = 0;
    std::uint32_t byteSize = 0;
};

/// What the routines need of the stream's format.
struct FormatInfo {
    bool isFloat = true;
    int bitsPerChannel = 32;
    int channelsPerFrame = 2;
};

/// Levels 0…1 per side; peaks after gain (measure() may report more than 1); clipped when a sample
/// exceeded full scale after gain.
struct Analysis {
    float levelL = 0, levelR = 0;
    float peakL = 0, peakR = 0;
    bool clipped = false;
    friend bool operator==(const Analysis&, const Analysis&) = default;
};

/// A list's own copy of the samples for writing, reused from one buffer to the next so a steady
/// stream of same-sized buffers allocates nothing after the first.
struct SampleBufferCopy {
    std::vector<std::vector<std::byte>> storage;
    std::vector<SampleBuffer> buffers;
};

/// What to write: the source list or the scaled copy, and its analysis.
struct WriteChoice {
    std::span<const SampleBuffer> buffers;
    Analysis analysis;
    bool isSource = false;
};

namespace RecorderSampleProcessor {

/// At most this many samples per side are visited by measure(), whatever the buffer size.
inline constexpr std::size_t kMaxVisitsPerSide = 2048;

/// Measures as if `linearGain` were applied (level = min(1, max(peak, 2.5 × rms))). Nothing for an
/// empty list; an all-zero analysis for an unsupported format.
std::optional<Analysis> measure(std::span<const SampleBuffer> buffers, FormatInfo format, float linearGain);

/// Scales in place and clips to full scale; levels are the peaks. An all-zero analysis for an empty
/// list, nothing for an unsupported format.
std::optional<Analysis> applyGainInPlace(std::span<SampleBuffer> buffers, FormatInfo format, float linearGain);

/// One interleaved stereo buffer, scaled in place pairwise; a trailing odd sample is left alone.
Analysis scaleFloatInterleaved(SampleBuffer& buffer, float gain);
Analysis scaleInt16Interleaved(SampleBuffer& buffer, float gain);

/// A gain within 0.001 of 1, which leaves samples as they are.
inline bool isUnityGain(float linearGain) { return std::fabs(linearGain - 1.0f) < 0.001f; }

/// The buffers to write at `linearGain`: the source itself (measured at unity) when isUnityGain(),
/// otherwise a scaled copy in `copy`. Nothing for an empty list, a buffer of no bytes or an unsupported
/// format at a gain other than unity.
std::optional<WriteChoice> processForWrite(std::span<const SampleBuffer> buffers, FormatInfo format,
                                           float linearGain, SampleBufferCopy& copy);

} // namespace RecorderSampleProcessor

} // namespace qv::capture
