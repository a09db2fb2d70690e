/*
 * Recognises crossfades from clip positions and fades, and edits those same values to change them.
 * Detection compares the clips of each channel pair by pair and yields links, which the role and
 * length queries search by clip id and channel. Resizing and the repair after a slide write only
 * to the clips, so links obtained earlier are stale afterwards and must be detected again. File
 * limits, head moves and fade caps come from MiniDawClipEdit.
 */
#include "model/audio_editor/MiniDawCrossfade.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr double kLinkFloor = 0.02;    // overlaps and fades must exceed this to link
constexpr double kShortestClip = 0.05;  // shortest clip a resize leaves
constexpr double kLongestCrossfade = 43200; // longest crossfade

// Takes a as the outgoing and b as the incoming clip. The shape is read from the outgoing clip
// alone, so a differing shape on the incoming one does not show in the link.
CrossfadeLink makeLink(int track, const MiniDawClip& a, const MiniDawClip& b, double overlapStart, double overlapEnd) {
    CrossfadeLink link;
    link.outTrack = link.inTrack = track;
    link.outClipId = a.id;
    link.inClipId = b.id;
    link.overlapStart = overlapStart;
    link.overlapEnd = overlapEnd;
    link.fadeOutSeconds = a.fadeOut;
    link.fadeInSeconds = b.fadeIn;
    link.outFadeStartAbs = a.end() - a.fadeOut;
    link.outFadeEndAbs = a.end();
    link.inFadeStartAbs = b.timelineStart;
    link.inFadeEndAbs = b.timelineStart + b.fadeIn;
    link.shape = a.fadeShape;
    return link;
}

// Writes the flag only on a match, so callers must not read it after a false result.
bool names(const CrossfadeLink& link, const Uuid& clipId, int trackIndex, bool* outgoing) {
    if (link.outClipId == clipId && link.outTrack == trackIndex) {
        *outgoing = true;
        return true;
    }
    if (link.inClipId == clipId && link.inTrack == trackIndex) {
        *outgoing = false;
        return true;
    }
    return false;
}

} // namespace

std::vector<CrossfadeLink> MiniDawCrossfade::detect(const std::vector<MiniDawTrack>& tracks) {
    std::vector<CrossfadeLink> links;
    for (int t = 0; t < int(tracks.size()); ++t) {
        // Sorting works on a copy, so the session's own clip order is left alone.
        std::vector<MiniDawClip> clips = tracks[std::size_t(t)].clips;
        if (clips.size() < 2) continue;
        std::stable_sort(clips.begin(), clips.end(),
                         [](const MiniDawClip& x, const MiniDawClip& y) { return x.timelineStart < y.timelineStart; });
        for (std::size_t i = 0; i < clips.size(); ++i) {
            // Compares all later clips, not just the next one: a long clip that overlaps two
            // others can give two links.
            for (std::size_t j = i + 1; j < clips.size(); ++j) {
                const MiniDawClip& a = clips[i];
                const MiniDawClip& b = clips[j];
                const double overlapStart = std::max(a.timelineStart, b.timelineStart);
                const double overlapEnd = std::min(a.end(), b.end());
                if (a.timelineStart > b.timelineStart + 0.001) continue;
                if (!(overlapEnd - overlapStart > kLinkFloor)) continue;
                // Both facing fades are required. The negated comparison also rejects a fade that
                // is not a number.
                if (!(a.fadeOut > kLinkFloor && b.fadeIn > kLinkFloor)) continue;
                const double outFadeStart = a.end() - a.fadeOut;
                const double inFadeEnd = b.timelineStart + b.fadeIn;
                // Rules out a clip lying wholly inside a longer one: with 0 to 20 fading from 18
                // and another at 5 to 9, the fade starts after the overlap has ended.
                if (!(outFadeStart < overlapEnd - 0.005)) continue;
                if (!(inFadeEnd > overlapStart + 0.005)) continue;
                // The fades must also run at the same time. With an overlap from 8 to 10, a
                // fade-out from 9.5 and a fade-in ending at 9 miss each other, and no link
                // results.
                if (!(std::min(inFadeEnd, overlapEnd) - std::max(overlapStart, outFadeStart) > 0.008)) continue;
                // Each pair is visited once, so this matters only if clip ids repeat within a
                // track.
                const bool known = std::any_of(links.begin(), links.end(), [&](const CrossfadeLink& l) {
                    return l.outClipId == a.id && l.inClipId == b.id && l.outTrack == t;
                });
                if (!known) links.push_back(makeLink(t, a, b, overlapStart, overlapEnd));
            }
        }
    }
    return links;
}

std::optional<ClipCrossfadeRole> MiniDawCrossfade::role(const std::vector<CrossfadeLink>& links, const Uuid& clipId,
                                                        int trackIndex) {
    for (const CrossfadeLink& link : links) {
        bool outgoing = false;
        if (!names(link, clipId, trackIndex, &outgoing)) continue;
        // Copies just the span part of the link. For a chain of A into B and B into C, B is
        // reported as incoming, because the link from A comes first.
        return ClipCrossfadeRole{static_cast<const CrossfadeSpan&>(link), outgoing};
    }
    return std::nullopt;
}

std::optional<double> MiniDawCrossfade::intendedLength(const std::vector<MiniDawTrack>& tracks, const Uuid& clipId,
                                                       int trackIndex) {
    for (const CrossfadeLink& link : detect(tracks)) {
        bool outgoing = false;
        if (names(link, clipId, trackIndex, &outgoing)) return std::max(link.fadeOutSeconds, link.fadeInSeconds);
    }
    // The index is checked only here because an invalid one matches no link above; it must hold
    // before the track is accessed.
    if (trackIndex < 0 || trackIndex >= int(tracks.size())) return std::nullopt;
    for (const MiniDawClip& clip : tracks[std::size_t(trackIndex)].clips) {
        if (clip.id != clipId) continue;
        const double own = std::max(clip.fadeIn, clip.fadeOut);
        return own > kLinkFloor ? std::optional<double>(own) : std::nullopt;
    }
    return std::nullopt;
}

void MiniDawCrossfade::resize(MiniDawClip& out, MiniDawClip& in, double newLength, MiniDawClipEdit::CrossfadeEdge edge,
                              double outSourceDuration, double inSourceDuration) {
    // Needed before the clamp, which would let a value that is not a number through.
    if (!std::isfinite(newLength)) return;
    const double L = std::clamp(newLength, kLinkFloor, kLongestCrossfade);
    double spanStart = std::max(out.timelineStart, in.timelineStart);
    double spanEnd = std::max(spanStart + kLinkFloor, std::min(out.end(), in.end()));
    if (spanEnd - spanStart < kLinkFloor) {
        spanStart = in.timelineStart;
        spanEnd = std::max(in.timelineStart + kLinkFloor, out.end());
    }
    double target = 0;
    if (edge == MiniDawClipEdit::CrossfadeEdge::end) {
        // The crossfade's start stays fixed and the outgoing clip's end moves. With a start at 8
        // and length 3, it is extended or cut to end at 11, or earlier if its file runs out.
        target = spanStart + L;
        out.duration = MiniDawClipEdit::limitToFile(std::max(target - out.timelineStart, kShortestClip), out,
                                                    outSourceDuration);
        MiniDawClipEdit::pinIncomingStart(in, spanStart, inSourceDuration);
    } else {
        // The crossfade's end stays fixed and the incoming clip's start moves: an end at 10 and
        // length 4 put it at 6. The start cannot go below 0, which shortens a crossfade near the
        // beginning of the timeline.
        const double newStart = std::max(spanEnd - L, 0.0);
        out.duration = MiniDawClipEdit::limitToFile(std::max(spanEnd - out.timelineStart, kShortestClip), out,
                                                    outSourceDuration);
        MiniDawClipEdit::pinIncomingStart(in, newStart, inSourceDuration);
        target = spanEnd;
    }
    // Must follow the pinning, which changes the start and source offset used here. It makes the
    // incoming clip reach the crossfade's end as far as its file allows.
    const double reach = MiniDawClipEdit::limitToFile(
        std::max(std::max(in.end(), target) - in.timelineStart, kShortestClip), in, inSourceDuration);
    // The maximum means that the file limit can hold back an extension but does not shorten the
    // clip.
    in.duration = std::max(in.duration, reach);

    // Both sides get one length, leaving 20 ms of each clip outside its fade where possible: 3 s
    // wanted on a 2.5 s clip gives 2.48.
    const double fade = std::max(kLinkFloor, std::min({L, out.duration - kLinkFloor, in.duration - kLinkFloor}));
    out.fadeOut = fade;
    in.fadeIn = fade;
    // An outer fade that would run into the crossfade is removed: a 5 s fade-in from 0 cannot stay
    // if the incoming clip starts at 4.
    if (out.fadeIn > kLinkFloor && out.timelineStart + out.fadeIn > in.timelineStart - 0.01) out.fadeIn = 0;
    if (in.fadeOut > kLinkFloor && out.end() + 0.01 > in.end() - in.fadeOut) in.fadeOut = 0;
}

bool MiniDawCrossfade::maintainAfterSlide(std::vector<MiniDawClip>& clips, const Uuid& movedId,
                                          std::optional<double> preferredLength) {
    const auto moved = std::find_if(clips.begin(), clips.end(), [&](const MiniDawClip& c) { return c.id == movedId; });
    if (moved == clips.end()) return false;
    MiniDawClip& m = *moved;
    // The references to both clips rely on the vector not being resized inside the loop.
    for (MiniDawClip& o : clips) {
        if (o.id == movedId) continue;
        const double overlap = std::min(m.end(), o.end()) - std::max(m.timelineStart, o.timelineStart);
        if (!(overlap > kLinkFloor)) continue;
        const bool mOutgoing = m.timelineStart <= o.timelineStart + 0.001;
        // Binds the two fades that face each other, so the code below is the same whichever clip
        // comes first. Starts within 1 ms count the moved clip as outgoing.
        double& mFade = mOutgoing ? m.fadeOut : m.fadeIn;
        double& oFade = mOutgoing ? o.fadeIn : o.fadeOut;
        // One facing fade is enough to carry the crossfade over; clips that merely overlap are
        // left without one.
        if (!(mFade > kLinkFloor || oFade > kLinkFloor)) continue;
        const double wanted = preferredLength.value_or(std::max(mFade, oFade));
        const double length = wanted > kLinkFloor ? wanted : overlap;
        // A wanted 3 s over an overlap of 1.2 s becomes 1.2. A preferred length of 20 ms or less
        // has already been replaced by the overlap.
        const double fade = std::max(kLinkFloor, std::min({length, overlap, m.duration - kLinkFloor, o.duration - kLinkFloor}));
        mFade = fade;
        oFade = fade;
        // Applied to each clip by itself, so the two fades can end up unequal: a 2 s clip keeps at
        // most 0.98 s.
        MiniDawClipEdit::capFades(m);
        MiniDawClipEdit::capFades(o);
        // Stops at the first match in stored order, so further overlaps of the moved clip keep
        // their fades.
        return true;
    }
    return false;
}

} // namespace qv
