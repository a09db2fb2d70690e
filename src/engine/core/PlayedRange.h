#pragma once
// The part of a file a pad plays, from its marks. Pure; any thread.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace qv::engine {

struct PlayedRange {
    double start = 0; // seconds
    double end = 0;
};

/// The played region of a file of `duration` seconds: from the mark-in (0 when not finite) to the
/// mark-out (the end when absent, not finite or at most 0.05 s), at least 0.01 s long.
inline PlayedRange playedRange(double markIn, std::optional<double> markOut, double duration) {
    const double in = std::isfinite(markIn) ? markIn : 0.0;
    const double requestedEnd = (!markOut || !std::isfinite(*markOut) || *markOut <= 0.05) ? duration : *markOut;
    PlayedRange r;
    r.start = std::clamp(in, 0.0, std::max(duration - 0.01, 0.0));
    r.end = std::max(std::min(duration, requestedEnd), r.start + 0.01);
    return r;
}

/// The frames of `length` frames of audio at `sampleRate` that the marks play: the first and the count,
/// the first within the audio and the count at least 1 (0 only for empty audio).
inline std::pair<std::uint32_t, std::uint32_t> playedFrames(double markIn, std::optional<double> markOut,
                                                            double duration, double sampleRate, std::uint32_t length) {
    if (length == 0) return {0, 0};
    const PlayedRange range = playedRange(markIn, markOut, duration);
    const auto startFrame = std::int64_t(std::floor(sampleRate * range.start));
    const auto endFrame = std::int64_t(std::floor(sampleRate * range.end));
    const auto count = std::uint32_t(std::max<std::int64_t>(endFrame - startFrame, 1));
    const auto first = std::uint32_t(std::clamp<std::int64_t>(startFrame, 0, std::int64_t(length) - 1));
    return {first, std::min(count, length - first)};
}

} // namespace qv::engine
