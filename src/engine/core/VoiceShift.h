#pragma once
// A voice's rate and pitch as its cue sets them, and where its player time is in its range once the rate
// has changed while it played. Pure; any thread.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/CueEffects.h"

namespace qv::engine {

struct VoiceShift {
    float rate = 1;  // 2 plays twice as fast
    float cents = 0; // pitch
    bool identity() const { return rate == 1.0f && cents == 0.0f; }
    friend bool operator==(const VoiceShift&, const VoiceShift&) = default;
};

/// The time-pitch stage of a cue: active when its tempo is on and away from 1 by more than 0.01, or its
/// pitch is on and away from 0 by more than 0.01 semitones, never with varispeed (rendered offline
/// instead). An active stage takes the tempo (0.5 to 2) when the tempo is on and the pitch (-2400 to
/// +2400 cents) when the pitch is on; an inactive one shifts nothing.
inline VoiceShift shiftFor(const CueEffects& fx) {
    if (fx.varispeedOn) return {};
    const bool tempoActive = fx.tempoOn && std::fabs(fx.tempo - 1) > 0.01f;
    const bool pitchActive = fx.pitchOn && std::fabs(fx.pitchSemitones) > 0.01f;
    if (!tempoActive && !pitchActive) return {};
    // A value that is not a number takes the lower bound.
    const auto clampf = [](float v, float lo, float hi) { return v >= lo ? std::min(v, hi) : lo; };
    return {fx.tempoOn ? clampf(fx.tempo, 0.5f, 2.0f) : 1.0f,
            fx.pitchOn ? clampf(fx.pitchSemitones * 100.0f, -2400, 2400) : 0.0f};
}

/// The frames of a rendering at `shift` (`shiftedLength` frames, the whole of `sourceLength` frames of
/// audio and the stretcher's decay after it) that play the source's range [first, first + count): frame
/// t of the rendering is source frame t x rate. A range to the source's end takes the decay with it.
inline std::pair<std::uint32_t, std::uint32_t> shiftedRange(std::uint32_t first, std::uint32_t count,
                                                            std::uint32_t sourceLength, VoiceShift shift,
                                                            std::uint32_t shiftedLength) {
    if (shiftedLength == 0) return {0, 0};
    const auto at = std::uint32_t(std::min<double>(std::floor(double(first) / shift.rate), shiftedLength - 1));
    const std::uint32_t left = shiftedLength - at;
    if (std::uint64_t(first) + count >= sourceLength) return {at, left};
    return {at, std::uint32_t(std::clamp<double>(std::llround(double(count) / shift.rate), 1, left))};
}

/// Where a voice's rate changed: from player frame `playerFrame` on, the range is read from
/// `inputFrame` at `rate` input frames per player frame (frames of the voice's audio at the engine's
/// rate, counted from the range's start and not wrapped round a loop).
struct ShiftPoint {
    std::int64_t playerFrame = 0;
    double inputFrame = 0;
    double rate = 1;
};

/// The input frame heard at `playerFrame`, by the last point at or before it (the first point when
/// none is). 0 without points.
inline double inputFrameAt(const std::vector<ShiftPoint>& timeline, std::int64_t playerFrame) {
    if (timeline.empty()) return 0;
    const ShiftPoint* at = &timeline.front();
    for (const ShiftPoint& p : timeline)
        if (p.playerFrame <= playerFrame) at = &p;
    return at->inputFrame + double(playerFrame - at->playerFrame) * at->rate;
}

} // namespace qv::engine
