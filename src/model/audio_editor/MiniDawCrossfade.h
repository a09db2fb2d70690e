#pragma once
// Crossfades of the Audio Editor as the session holds them: no object of their own, only two clips of one
// channel that overlap while the earlier fades out and the later fades in. Everything here derives them
// from the clips again on each call, resizes one from either edge and keeps one alive after a slide.
// Times are seconds on the session timeline.
#include "model/audio_editor/MiniDawClip.h"
#include "model/audio_editor/MiniDawClipEdit.h"
#include "model/audio_editor/MiniDawSession.h"
#include "platform/core/Uuid.h"

#include <optional>
#include <vector>

namespace qv {

/// Where a crossfade lies and how its two fades run (absolute times on the session timeline).
struct CrossfadeSpan {
    double overlapStart = 0;
    double overlapEnd = 0;
    double fadeOutSeconds = 0;
    double fadeInSeconds = 0;
    double outFadeStartAbs = 0;
    double outFadeEndAbs = 0;
    double inFadeStartAbs = 0;
    double inFadeEndAbs = 0;
    MiniDawFadeShape shape = MiniDawFadeShape::linear;
    friend bool operator==(const CrossfadeSpan&, const CrossfadeSpan&) = default;
};

/// A crossfade with the two clips it joins.
struct CrossfadeLink : CrossfadeSpan {
    int outTrack = 0;
    int inTrack = 0;
    Uuid outClipId;
    Uuid inClipId;
    friend bool operator==(const CrossfadeLink&, const CrossfadeLink&) = default;
};

/// One clip's part in a crossfade, as its block draws it.
struct ClipCrossfadeRole : CrossfadeSpan {
    bool isOutgoing = false;
    friend bool operator==(const ClipCrossfadeRole&, const ClipCrossfadeRole&) = default;
};

struct MiniDawCrossfade {
    MiniDawCrossfade() = delete;

    /// Every crossfade of the channels, channel by channel, pairs in start order.
    static std::vector<CrossfadeLink> detect(const std::vector<MiniDawTrack>& tracks);
    /// The first link naming the clip on that channel decides (outgoing side tested first).
    static std::optional<ClipCrossfadeRole> role(const std::vector<CrossfadeLink>& links, const Uuid& clipId,
                                                 int trackIndex);
    /// The crossfade length the clip carries now: its link's longer fade, else its own longer fade above
    /// 20 ms.
    static std::optional<double> intendedLength(const std::vector<MiniDawTrack>& tracks, const Uuid& clipId,
                                                int trackIndex);

    /// Moves one edge of the crossfade of `outClip` into `inClip` so it lasts `newLength` (0.02…43200 s).
    /// Source durations that are not finite limit nothing; looping clips are not limited either.
    static void resize(MiniDawClip& outClip, MiniDawClip& inClip, double newLength, MiniDawClipEdit::CrossfadeEdge edge,
                       double outSourceDuration, double inSourceDuration);

    /// After `movedId` was placed on `clips`: the first other clip it overlaps by more than 20 ms with a
    /// facing fade gets a crossfade of the preferred (or carried) length, fitted to the overlap. Returns
    /// whether anything changed.
    static bool maintainAfterSlide(std::vector<MiniDawClip>& clips, const Uuid& movedId,
                                   std::optional<double> preferredLength);
};

} // namespace qv
